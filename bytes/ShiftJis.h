#pragma once

// What a byte is in Shift-JIS (code page 932).
namespace shiftjis {

// A byte that starts a double-byte character when a second byte follows.
constexpr bool isLeadByte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// A byte that can be the second byte of a double-byte character.
constexpr bool isTrailByte(unsigned char b) { return b >= 0x40 && b <= 0xFC && b != 0x7F; }

// A half-width katakana or half-width punctuation mark, one byte alone (｡ to ﾟ).
constexpr bool isHalfWidthKatakana(unsigned char b) { return b >= 0xA1 && b <= 0xDF; }

} // namespace shiftjis
