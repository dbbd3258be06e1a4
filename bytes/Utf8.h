#pragma once

// What bytes are in UTF-8.
namespace utf8 {

constexpr bool isContinuationByte(unsigned char b) { return (b & 0xC0) == 0x80; }

// The length, 1 to 4, of the character that starts at `p` (with `end` the end of the bytes), or
// 0 when no whole character starts there: a continuation byte, a byte that never occurs in UTF-8,
// an overlong form, a surrogate, a code point above U+10FFFF or a sequence cut off.
inline int sequenceLength(const unsigned char *p, const unsigned char *end)
{
    const unsigned char b = p[0];
    if (b < 0x80)
        return 1;
    const auto left = end - p;
    if (b >= 0xC2 && b <= 0xDF)
        return left >= 2 && isContinuationByte(p[1]) ? 2 : 0;
    if (b >= 0xE0 && b <= 0xEF) {
        // E0 would be overlong below A0; ED would be a surrogate from A0 on.
        const unsigned char low = b == 0xE0 ? 0xA0 : 0x80;
        const unsigned char high = b == 0xED ? 0x9F : 0xBF;
        return left >= 3 && p[1] >= low && p[1] <= high && isContinuationByte(p[2]) ? 3 : 0;
    }
    if (b >= 0xF0 && b <= 0xF4) {
        // F0 would be overlong below 90; F4 would pass U+10FFFF from 90 on.
        const unsigned char low = b == 0xF0 ? 0x90 : 0x80;
        const unsigned char high = b == 0xF4 ? 0x8F : 0xBF;
        if (left < 4 || p[1] < low || p[1] > high)
            return 0;
        return isContinuationByte(p[2]) && isContinuationByte(p[3]) ? 4 : 0;
    }
    return 0;
}

} // namespace utf8
