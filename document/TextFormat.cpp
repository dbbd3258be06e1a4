#include "document/TextFormat.h"

#include "bytes/Lines.h"
#include "document/Cp932Codec.h"

namespace textformat {

DecodedText decode(std::string_view bytes)
{
    const Cp932Codec &codec = Cp932Codec::instance();
    DecodedText result;
    // A line gives at most one character for each of its bytes, and a break of one or two bytes
    // gives one '\n': the text is written in place rather than grown line by line.
    result.text.resize(qsizetype(bytes.size()));
    char16_t *const begin = reinterpret_cast<char16_t *>(result.text.data());
    char16_t *end = begin;
    textlines::forEachLine(bytes, [&](std::string_view line) {
        if (!result.lineBytes.empty())
            *end++ = u'\n';
        end = codec.decodeTo(line, end);
        result.lineBytes.push_back(int(line.size()));
    });
    result.text.resize(end - begin);
    return result;
}

QByteArray encode(QStringView text)
{
    const Cp932Codec &codec = Cp932Codec::instance();
    // No character takes more than two bytes, nor does a break as CR LF: the bytes are written in
    // place rather than grown line by line.
    QByteArray out(text.size() * 2, Qt::Uninitialized);
    char *const begin = out.data();
    char *end = begin;
    const char16_t *chars = text.utf16();
    const qsizetype size = text.size();
    qsizetype lineStart = 0;
    for (;;) {
        qsizetype lineEnd = lineStart;
        while (lineEnd < size && chars[lineEnd] != u'\n' && chars[lineEnd] != u'\u2029')
            ++lineEnd;
        end = codec.encodeTo(text.sliced(lineStart, lineEnd - lineStart), end);
        if (lineEnd == size)
            break;
        *end++ = '\r';
        *end++ = '\n';
        lineStart = lineEnd + 1;
    }
    out.resize(end - begin);
    return out;
}

} // namespace textformat
