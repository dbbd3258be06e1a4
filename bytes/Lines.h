#pragma once

#include <algorithm>
#include <array>
#include <string_view>

// How a text's bytes split into lines, in Shift-JIS and in UTF-8 alike, and which break ends each.
namespace textlines {

// The break that ends a line: None for the last line of a text, which ends with no break.
enum class LineBreak : char { None, CrLf, Lf, Cr };

// The break's bytes: "\r\n", "\n", "\r" or none.
constexpr std::string_view breakBytes(LineBreak lineBreak)
{
    switch (lineBreak) {
    case LineBreak::CrLf:
        return "\r\n";
    case LineBreak::Lf:
        return "\n";
    case LineBreak::Cr:
        return "\r";
    case LineBreak::None:
        break;
    }
    return {};
}

// Calls `onLine(line, lineBreak)` with each line of the bytes, without its break, and the break
// that ends it: CR LF, a lone LF and a lone CR each end a line; a text always has at least one
// (possibly empty) line, the last with LineBreak::None.
template <typename OnLine>
void forEachLineAndBreak(std::string_view bytes, OnLine &&onLine)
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
            onLine(bytes.substr(lineStart), LineBreak::None);
            return;
        }
        LineBreak lineBreak = bytes[lineEnd] == '\n' ? LineBreak::Lf : LineBreak::Cr;
        if (lineBreak == LineBreak::Cr && lineEnd + 1 < size && bytes[lineEnd + 1] == '\n')
            lineBreak = LineBreak::CrLf;
        onLine(bytes.substr(lineStart, lineEnd - lineStart), lineBreak);
        lineStart = lineEnd + breakBytes(lineBreak).size();
    }
}

// Calls `onLine(line)` with each line of the bytes, without its break (see forEachLineAndBreak).
template <typename OnLine>
void forEachLine(std::string_view bytes, OnLine &&onLine)
{
    forEachLineAndBreak(bytes, [&](std::string_view line, LineBreak) { onLine(line); });
}

// The break most lines of the text end with; CR LF where there is none, and where CR LF ties.
inline LineBreak dominantBreak(std::string_view bytes)
{
    std::array<size_t, 4> counts{};
    forEachLineAndBreak(bytes, [&](std::string_view, LineBreak lineBreak) { ++counts[size_t(lineBreak)]; });
    LineBreak dominant = LineBreak::CrLf;
    for (const LineBreak candidate : {LineBreak::Lf, LineBreak::Cr}) {
        if (counts[size_t(candidate)] > counts[size_t(dominant)])
            dominant = candidate;
    }
    return dominant;
}

} // namespace textlines
