#pragma once

#include "bytes/Encoding.h"

#include <string>
#include <string_view>

// The rule that turns "left = right;" into "right=left;", on the bytes of one line in the
// document's encoding.
namespace zelvar {

// A blank is any character of value 0x20 or less (a byte, or a UTF-16 unit); the full-width space
// is not one.
constexpr bool isBlank(char b) { return static_cast<unsigned char>(b) <= 0x20; }
constexpr bool isBlank(char16_t u) { return u <= 0x20; }

std::string_view trimBlanks(std::string_view s);

// Whether the last character of a non-empty string is the single byte ';'. In Shift-JIS, seen
// from the end, the last byte is the second half of a double-byte character exactly when an odd
// number of lead-byte values stands right before it; in UTF-8 and EUC-JP every byte below 0x80 is
// a whole character.
bool endsWithSemicolon(std::string_view s, Encoding encoding);

// Swaps the sides of the first '=' of the line. Appends the new line to `out` and returns true,
// or returns false, leaving `out` untouched, when the line cannot be swapped. The '=' and the
// blanks are single bytes in the eight-bit encodings, where only the final ';' needs to know which
// it is; UTF-16 is swapped by its units, ISO-2022-JP in its eight-bit form (bytes/Iso2022Jp.h), the
// swapped line written back with this program's escapes.
bool swapLineSides(std::string_view line, std::string &out, Encoding encoding = Encoding::ShiftJis);

} // namespace zelvar
