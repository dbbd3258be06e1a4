#pragma once

#include <algorithm>
#include <string_view>

// How a text's bytes split into lines, in Shift-JIS and in UTF-8 alike.
namespace textlines {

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

} // namespace textlines
