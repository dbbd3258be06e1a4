#include "document/TextFormat.h"

#include "bytes/Lines.h"

#include <algorithm>

namespace textformat {

zelvar::Encoding fileEncoding(std::string_view file, std::optional<zelvar::Encoding> requested)
{
    if (!requested)
        return zelvar::detectEncoding(file);
    if (*requested == zelvar::Encoding::ShiftJis)
        return *requested;
    return file.starts_with(DocumentCodec(zelvar::Encoding::Utf8Bom).mark()) ? zelvar::Encoding::Utf8Bom
                                                                           : zelvar::Encoding::Utf8;
}

std::string_view textBytes(std::string_view file, zelvar::Encoding encoding)
{
    return file.substr(DocumentCodec(encoding).mark().size());
}

DecodedText decode(std::string_view bytes, const DocumentCodec &codec)
{
    DecodedText result;
    // A line gives at most one character for each of its bytes, and a break of one or two bytes
    // gives one '\n': the text is written in place rather than grown line by line.
    result.text.resize(qsizetype(bytes.size()));
    char16_t *const begin = reinterpret_cast<char16_t *>(result.text.data());
    char16_t *end = begin;
    textlines::forEachLineAndBreak(bytes, [&](std::string_view line, textlines::LineBreak lineBreak) {
        if (!result.lineBytes.empty())
            *end++ = u'\n';
        end = codec.decodeTo(line, end);
        result.lineBytes.push_back(int(line.size()));
        result.breaks.push_back(lineBreak);
    });
    result.text.resize(end - begin);
    return result;
}

QByteArray encode(QStringView text, const DocumentCodec &codec, const BlockBreaks &breaks)
{
    // No character takes more than the codec's most bytes, and a break no more than two: the
    // bytes are written in place rather than grown line by line.
    QByteArray out(text.size() * codec.maxBytesPerUnit(), Qt::Uninitialized);
    char *const begin = out.data();
    char *end = begin;
    const char16_t *chars = text.utf16();
    const qsizetype size = text.size();
    qsizetype lineStart = 0;
    const std::string_view documentBreak = textlines::breakBytes(breaks.documentBreak);
    size_t block = size_t(breaks.firstBlock);
    for (;;) {
        qsizetype lineEnd = lineStart;
        while (lineEnd < size && chars[lineEnd] != u'\n' && chars[lineEnd] != u'\u2029')
            ++lineEnd;
        end = codec.encodeTo(text.sliced(lineStart, lineEnd - lineStart), end);
        if (lineEnd == size)
            break;
        ++block;
        std::string_view lineBreak = documentBreak;
        if (breaks.joined && block < breaks.joined->size() && (*breaks.joined)[block])
            lineBreak = {};
        else if (breaks.own && block < breaks.own->size() && (*breaks.own)[block])
            lineBreak = textlines::breakBytes(textlines::LineBreak((*breaks.own)[block]));
        end = std::copy(lineBreak.begin(), lineBreak.end(), end);
        lineStart = lineEnd + 1;
    }
    out.resize(end - begin);
    return out;
}

} // namespace textformat
