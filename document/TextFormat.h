#pragma once

#include "document/DocumentCodec.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

// The document file format: the text's bytes in its encoding (Shift-JIS or UTF-8) with CR LF
// between lines, after the byte-order mark for UTF-8 with the mark; no header.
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
    // The next CR and the next LF are each found by memchr, and looked for again only once
    // passed: the bytes are read at memchr's speed rather than one by one.
    const size_t size = bytes.size();
    auto next = [&](char c, size_t from) { return std::min(bytes.find(c, from), size); };
    size_t nextCr = next('\r', 0);
    size_t nextLf = next('\n', 0);
    size_t lineStart = 0;
    for (;;) {
        if (nextCr < lineStart)
            nextCr = next('\r', lineStart);
        if (nextLf < lineStart)
            nextLf = next('\n', lineStart);
        const size_t lineEnd = std::min(nextCr, nextLf);
        if (lineEnd == size) {
            onLine(bytes.substr(lineStart));
            return;
        }
        onLine(bytes.substr(lineStart, lineEnd - lineStart));
        lineStart = lineEnd + 1;
        if (bytes[lineEnd] == '\r' && lineStart < size && bytes[lineStart] == '\n')
            ++lineStart;
    }
}

// The encoding a file is read in: `requested`, or the one its bytes are in (detectEncoding). A
// file that starts with the mark is UTF-8 with the mark when UTF-8 is asked for.
zelvar::Encoding fileEncoding(std::string_view file, std::optional<zelvar::Encoding> requested = std::nullopt);
// The file's text: its bytes after the mark of its encoding.
std::string_view textBytes(std::string_view file, zelvar::Encoding encoding);

// Reads CR LF, a lone LF and a lone CR alike as one line break; every other byte is kept.
DecodedText decode(std::string_view bytes, const DocumentCodec &codec = DocumentCodec());

// Encodes text whose lines are split by '\n' or U+2029, writing CR LF between lines.
QByteArray encode(QStringView text, const DocumentCodec &codec = DocumentCodec());

} // namespace textformat
