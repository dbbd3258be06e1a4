#pragma once

#include <string>
#include <string_view>

// The rule that turns "left = right;" into "right=left;", on the Shift-JIS bytes of one line.
namespace zelvar {

// A blank is any byte of value 0x20 or less; the full-width space is not one.
constexpr bool isBlank(unsigned char b) { return b <= 0x20; }

// A byte that starts a double-byte Shift-JIS character when a second byte follows.
constexpr bool isLeadByte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

std::string_view trimBlanks(std::string_view s);

// Whether the last character of a non-empty string is the single byte ';'. Seen from the end,
// the last byte is the second half of a double-byte character exactly when an odd number of
// lead-byte values stands right before it.
bool endsWithSemicolon(std::string_view s);

// Swaps the sides of the first '=' of the line. Appends the new line to `out` and returns true,
// or returns false, leaving `out` untouched, when the line cannot be swapped.
bool swapLineSides(std::string_view line, std::string &out);

} // namespace zelvar
