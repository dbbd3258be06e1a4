/*
 * Swaps the two sides of the first '=' in one line, whatever the encoding. swapLineSides picks the
 * path: UTF-16 is turned into units and ISO-2022-JP into its eight-bit form, while the other
 * encodings are worked on as bytes. Each path ends in swapUnits, which holds the rule itself, and
 * appends to the caller's string only once the swap is known to succeed.
 */
#include "swap/SwapRule.h"

#include "bytes/Iso2022Jp.h"
#include "bytes/ShiftJis.h"

namespace zelvar {

namespace {

// Both loops stop where `begin` meets `end`, so an empty or all-blank input gives an empty view.
template <typename Unit>
std::basic_string_view<Unit> trimmed(std::basic_string_view<Unit> s)
{
    size_t begin = 0;
    size_t end = s.size();
    while (begin < end && isBlank(s[begin]))
        ++begin;
    while (end > begin && isBlank(s[end - 1]))
        --end;
    return s.substr(begin, end - begin);
}

// The rule on a line's units: bytes, or UTF-16 units, where `endsWithOwnSemicolon` tells whether
// a final ';' is a character of its own.
template <typename Unit, typename Semicolon>
bool swapUnits(std::basic_string_view<Unit> line, std::basic_string<Unit> &out, Semicolon endsWithOwnSemicolon)
{
    const size_t eq = line.find(Unit('='));
    if (eq == std::basic_string_view<Unit>::npos)
        return false;
    // Only the first '=' splits the line: "a=b=c" becomes "b=c=a".
    const auto left = trimmed(line.substr(0, eq));
    auto right = trimmed(line.substr(eq + 1));
    const bool semicolon = endsWithOwnSemicolon(right);
    // Trimmed again, since "def ;" leaves a blank before the ';'. One ';' is taken off: "a=b;;"
    // becomes "b;=a;".
    if (semicolon)
        right = trimmed(right.substr(0, right.size() - 1));
    // Tested after the ';' is gone, so "a=;" is refused too, and before `out` is first touched.
    if (left.empty() || right.empty())
        return false;
    out.reserve(out.size() + right.size() + left.size() + 2);
    out.append(right);
    out.push_back(Unit('='));
    out.append(left);
    if (semicolon)
        out.push_back(Unit(';'));
    return true;
}

// UTF-16 units are swapped as units; a line of an odd number of bytes, cut inside a unit, is left
// as it is.
bool swapUtf16(std::string_view line, std::string &out, bool bigEndian)
{
    if (line.size() % 2 != 0)
        return false;
    std::u16string units(line.size() / 2, u'\0');
    const auto *p = reinterpret_cast<const unsigned char *>(line.data());
    const int high = bigEndian ? 0 : 1;
    // `high` is the offset of the high byte in each pair: 3D 00 in little-endian gives 0x003D,
    // '='.
    for (size_t i = 0; i < units.size(); ++i)
        units[i] = char16_t(p[2 * i + 1 - high] | p[2 * i + high] << 8);
    std::u16string swapped;
    const auto semicolon = [](std::u16string_view s) { return !s.empty() && s.back() == u';'; };
    if (!swapUnits(std::u16string_view(units), swapped, semicolon))
        return false;
    out.reserve(out.size() + 2 * swapped.size());
    for (const char16_t u : swapped) {
        out.push_back(char(bigEndian ? u >> 8 : u & 0xFF));
        out.push_back(char(bigEndian ? u & 0xFF : u >> 8));
    }
    return true;
}

// ISO-2022-JP is swapped in its eight-bit form and written back as this program writes it.
bool swapIso2022Jp(std::string_view line, std::string &out)
{
    std::string eightBit;
    std::string swapped;
    // The result goes to a local string first, so a failure in either step leaves `out` as it was.
    if (!iso2022jp::toEightBit(line, eightBit) || !swapLineSides(eightBit, swapped, Encoding::EucJp))
        return false;
    iso2022jp::fromEightBit(swapped, out);
    return true;
}

} // namespace

std::string_view trimBlanks(std::string_view s)
{
    return trimmed(s);
}

bool endsWithSemicolon(std::string_view s, Encoding encoding)
{
    if (s.empty() || s.back() != ';')
        return false;
    if (encoding != Encoding::ShiftJis)
        return true;
    // Lead-byte values pair up: 0x83 0x83 ';' gives a run of 2 and true, 0x83 ';' a run of 1 and
    // false.
    size_t leadRun = 0;
    for (size_t i = s.size() - 1; i > 0 && shiftjis::isLeadByte(static_cast<unsigned char>(s[i - 1])); --i)
        ++leadRun;
    return leadRun % 2 == 0;
}

bool swapLineSides(std::string_view line, std::string &out, Encoding encoding)
{
    switch (encoding) {
    case Encoding::Utf16Le:
    case Encoding::Utf16LeBom:
        return swapUtf16(line, out, false);
    case Encoding::Utf16Be:
    case Encoding::Utf16BeBom:
        return swapUtf16(line, out, true);
    case Encoding::Iso2022Jp:
        return swapIso2022Jp(line, out);
    default:
        break;
    }
    return swapUnits(line, out, [encoding](std::string_view s) { return endsWithSemicolon(s, encoding); });
}

} // namespace zelvar
