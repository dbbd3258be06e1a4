#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <string_view>
#include <vector>

// The document file format: Shift-JIS bytes with CR LF between lines, no header, no mark.
namespace textformat {

struct DecodedText {
    QString text;                // lines joined with '\n'
    std::vector<int> lineBytes;  // the byte length of each line, without its break
};

// Calls `onLine` with each line of the bytes, without its break: CR LF, a lone LF and a lone CR
// each end a line; a text always has at least one (possibly empty) line.
template <typename OnLine>
void forEachLine(std::string_view bytes, OnLine &&onLine)
{
    size_t lineStart = 0;
    for (;;) {
        const size_t lineEnd = bytes.find_first_of("\r\n", lineStart);
        if (lineEnd == std::string_view::npos) {
            onLine(bytes.substr(lineStart));
            return;
        }
        onLine(bytes.substr(lineStart, lineEnd - lineStart));
        lineStart = lineEnd + 1;
        if (bytes[lineEnd] == '\r' && lineStart < bytes.size() && bytes[lineStart] == '\n')
            ++lineStart;
    }
}

// Reads CR LF, a lone LF and a lone CR alike as one line break; every other byte is kept.
DecodedText decode(std::string_view bytes);

// Encodes text whose lines are split by '\n' or U+2029, writing CR LF between lines.
QByteArray encode(QStringView text);

} // namespace textformat
