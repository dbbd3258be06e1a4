#include "TextFormat.h"

#include "Cp932Codec.h"

namespace textformat {

DecodedText decode(std::string_view bytes)
{
    const Cp932Codec &codec = Cp932Codec::instance();
    DecodedText result;
    result.text.reserve(qsizetype(bytes.size()));
    size_t lineStart = 0;
    for (;;) {
        const size_t lineEnd = bytes.find_first_of("\r\n", lineStart);
        const std::string_view line = bytes.substr(lineStart, lineEnd == std::string_view::npos ? std::string_view::npos : lineEnd - lineStart);
        codec.decodeAppend(line, result.text);
        result.lineBytes.push_back(int(line.size()));
        if (lineEnd == std::string_view::npos)
            break;
        result.text += u'\n';
        lineStart = lineEnd + 1;
        if (bytes[lineEnd] == '\r' && lineStart < bytes.size() && bytes[lineStart] == '\n')
            ++lineStart;
    }
    return result;
}

QByteArray encode(QStringView text)
{
    const Cp932Codec &codec = Cp932Codec::instance();
    QByteArray out;
    out.reserve(text.size() + text.size() / 4);
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != u'\n' && text[i] != QChar::ParagraphSeparator)
            continue;
        codec.encodeAppend(text.mid(lineStart, i - lineStart), out);
        if (i < text.size())
            out.append("\r\n", 2);
        lineStart = i + 1;
    }
    return out;
}

} // namespace textformat
