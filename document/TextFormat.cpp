#include "TextFormat.h"

#include "Cp932Codec.h"

namespace textformat {

DecodedText decode(std::string_view bytes)
{
    const Cp932Codec &codec = Cp932Codec::instance();
    DecodedText result;
    result.text.reserve(qsizetype(bytes.size()));
    forEachLine(bytes, [&](std::string_view line) {
        if (!result.lineBytes.empty())
            result.text += u'\n';
        codec.decodeAppend(line, result.text);
        result.lineBytes.push_back(int(line.size()));
    });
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
