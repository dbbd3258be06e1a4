#pragma once

#include <string>
#include <string_view>

// ISO-2022-JP's line bytes in an eight-bit form of the same characters, and back: the form in
// which every byte below 0x80 is a character of its own, as in EUC-JP, so that byte rules such as
// the swap's apply. Two-byte characters (after ESC $ B or ESC $ @) become their two bytes with the
// high bit set, half-width katakana (after ESC ( I) 8E and the byte with the high bit set; ASCII
// and JIS Roman (after ESC ( B, ESC ( J) stay as they are. Back, each line is written as this
// program writes ISO-2022-JP: ESC $ B, ESC ( I and ESC ( B where the kind of character changes,
// and in ASCII at the line's end.
namespace iso2022jp {

// False, with `out` unspecified, for a line that holds a byte of 0x80 or more, an escape of
// another kind or a two-byte character cut short.
bool toEightBit(std::string_view line, std::string &out);
// Appends the line to `out`.
void fromEightBit(std::string_view line, std::string &out);

} // namespace iso2022jp
