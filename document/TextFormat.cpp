#include "document/TextFormat.h"

#include "bytes/Lines.h"

#include <algorithm>

namespace textformat {

zelvar::Encoding fileEncoding(std::string_view file, std::optional<zelvar::Encoding> requested)
{
    using zelvar::Encoding;
    if (!requested) {
        const Encoding detected = zelvar::detectEncoding(file);
        // A text written with other escapes than this program writes is read byte for byte instead,
        // as ASCII: it comes back as it went in.
        return keepsEveryLine(file, detected) ? detected : Encoding::ShiftJis;
    }
    // The mark, where the file has it, is kept with the encoding asked for.
    const auto withMark = [&](Encoding plain, Encoding marked) {
        return file.starts_with(zelvar::fileMark(marked)) ? marked : plain;
    };
    switch (*requested) {
    case Encoding::Utf8:
    case Encoding::Utf8Bom:
        return withMark(Encoding::Utf8, Encoding::Utf8Bom);
    case Encoding::Utf16Le:
    case Encoding::Utf16LeBom:
        return withMark(Encoding::Utf16Le, Encoding::Utf16LeBom);
    case Encoding::Utf16Be:
    case Encoding::Utf16BeBom:
        return withMark(Encoding::Utf16Be, Encoding::Utf16BeBom);
    default:
        return *requested;
    }
}

bool keepsEveryLine(std::string_view file, zelvar::Encoding encoding)
{
    const DocumentCodec codec(encoding);
    if (codec.countsByUnit())
        return true;
    bool kept = true;
    textlines::forEachLine(textBytes(file, encoding), [&](std::string_view line) { kept = kept && codec.keepsLine(line); },
                           codec.units());
    return kept;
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
    textlines::forEachLineAndBreak(
        bytes,
        [&](std::string_view line, textlines::LineBreak lineBreak) {
            if (!result.lineBytes.empty())
                *end++ = u'\n';
            end = codec.decodeTo(line, end);
            result.lineBytes.push_back(int(line.size()));
            result.breaks.push_back(lineBreak);
        },
        codec.units());
    result.text.resize(end - begin);
    return result;
}

QByteArray encode(QStringView text, const DocumentCodec &codec, const BlockBreaks &breaks)
{
    // No character nor break takes more than the codec's most bytes: the bytes are written in
    // place rather than grown line by line.
    QByteArray out(codec.maxBytes(text.size()), Qt::Uninitialized);
    char *const begin = out.data();
    char *end = begin;
    const char16_t *chars = text.utf16();
    const qsizetype size = text.size();
    qsizetype lineStart = 0;
    const std::string_view documentBreak = textlines::breakBytes(breaks.documentBreak, codec.units());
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
        if (breaks.laterPieces && block < breaks.laterPieces->size() && (*breaks.laterPieces)[block])
            lineBreak = {};
        else if (breaks.own && block < breaks.own->size() && (*breaks.own)[block])
            lineBreak = textlines::breakBytes(textlines::LineBreak((*breaks.own)[block]), codec.units());
        end = std::copy(lineBreak.begin(), lineBreak.end(), end);
        lineStart = lineEnd + 1;
    }
    out.resize(end - begin);
    return out;
}

} // namespace textformat
