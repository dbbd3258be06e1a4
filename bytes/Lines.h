#pragma once

#include "bytes/Encoding.h"

#include <algorithm>
#include <array>
#include <string_view>

// How a text's bytes split into lines, and which break ends each: in every encoding whose CR and
// LF are the bytes 0D and 0A (Shift-JIS, UTF-8, EUC-JP, ISO-2022-JP), and in UTF-16, whose breaks
// are two-byte units.
namespace textlines {

// The break that ends a line: None for the last line of a text, which ends with no break.
enum class LineBreak : char { None, CrLf, Lf, Cr };

// How the bytes are read for breaks: byte by byte, or as UTF-16 units of either byte order.
enum class Units : char { Bytes, Utf16Le, Utf16Be };

// How the bytes of an encoding are read for breaks.
constexpr Units unitsOf(zelvar::Encoding encoding)
{
    switch (encoding) {
    case zelvar::Encoding::Utf16Le:
    case zelvar::Encoding::Utf16LeBom:
        return Units::Utf16Le;
    case zelvar::Encoding::Utf16Be:
    case zelvar::Encoding::Utf16BeBom:
        return Units::Utf16Be;
    default:
        return Units::Bytes;
    }
}

// The break's bytes: "\r\n", "\n", "\r" or none; in UTF-16 each as two-byte units.
constexpr std::string_view breakBytes(LineBreak lineBreak, Units units = Units::Bytes)
{
    using namespace std::string_view_literals;
    constexpr std::string_view bytes[3][4] = {
        {""sv, "\r\n"sv, "\n"sv, "\r"sv},
        {""sv, "\r\0\n\0"sv, "\n\0"sv, "\r\0"sv},
        {""sv, "\0\r\0\n"sv, "\0\n"sv, "\0\r"sv},
    };
    return bytes[size_t(units)][size_t(lineBreak)];
}

namespace detail {

// Lines of UTF-16 text: CR and LF count only as whole units, never as a byte inside a character
// (」 is 0D 30 in UTF-16LE). An odd last byte belongs to the last line.
template <typename OnLine>
void forEachUtf16LineAndBreak(std::string_view bytes, Units units, OnLine &&onLine)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const size_t units16 = bytes.size() / 2;
    const size_t high = units == Units::Utf16Le ? 1 : 0;
    const auto unit = [&](size_t i) -> unsigned { return p[2 * i + 1 - high] | unsigned(p[2 * i + high]) << 8; };
    size_t lineStart = 0;
    for (size_t i = 0; i < units16; ++i) {
        const unsigned u = unit(i);
        if (u != '\r' && u != '\n')
            continue;
        LineBreak lineBreak = u == '\n' ? LineBreak::Lf : LineBreak::Cr;
        if (lineBreak == LineBreak::Cr && i + 1 < units16 && unit(i + 1) == '\n')
            lineBreak = LineBreak::CrLf;
        onLine(bytes.substr(2 * lineStart, 2 * (i - lineStart)), lineBreak);
        i += lineBreak == LineBreak::CrLf ? 1 : 0;
        lineStart = i + 1;
    }
    onLine(bytes.substr(2 * lineStart), LineBreak::None);
}

} // namespace detail

// Calls `onLine(line, lineBreak)` with each line of the bytes, without its break, and the break
// that ends it: CR LF, a lone LF and a lone CR each end a line; a text always has at least one
// (possibly empty) line, the last with LineBreak::None.
template <typename OnLine>
void forEachLineAndBreak(std::string_view bytes, OnLine &&onLine, Units units = Units::Bytes)
{
    if (units != Units::Bytes) {
        detail::forEachUtf16LineAndBreak(bytes, units, onLine);
        return;
    }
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
void forEachLine(std::string_view bytes, OnLine &&onLine, Units units = Units::Bytes)
{
    forEachLineAndBreak(bytes, [&](std::string_view line, LineBreak) { onLine(line); }, units);
}

// The break most lines of the text end with; CR LF where there is none, and where CR LF ties.
inline LineBreak dominantBreak(std::string_view bytes, Units units = Units::Bytes)
{
    std::array<size_t, 4> counts{};
    forEachLineAndBreak(bytes, [&](std::string_view, LineBreak lineBreak) { ++counts[size_t(lineBreak)]; }, units);
    LineBreak dominant = LineBreak::CrLf;
    for (const LineBreak candidate : {LineBreak::Lf, LineBreak::Cr}) {
        if (counts[size_t(candidate)] > counts[size_t(dominant)])
            dominant = candidate;
    }
    return dominant;
}

} // namespace textlines
