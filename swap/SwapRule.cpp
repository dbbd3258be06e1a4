/*
 * Splits a line at its first '=' and puts the trimmed sides back in the other order, setting a
 * final ';' aside first so that it stays at the end.
 */
#include "SwapRule.h"

#include "bytes/ShiftJis.h"

namespace zelvar {

std::string_view trimBlanks(std::string_view s)
{
    size_t begin = 0;
    size_t end = s.size();
    while (begin < end && isBlank(static_cast<unsigned char>(s[begin])))
        ++begin;
    while (end > begin && isBlank(static_cast<unsigned char>(s[end - 1])))
        --end;
    return s.substr(begin, end - begin);
}

bool endsWithSemicolon(std::string_view s, Encoding encoding)
{
    if (s.empty() || s.back() != ';')
        return false;
    if (encoding != Encoding::ShiftJis)
        return true;
    // Two lead-byte values before the ';' pair with each other and leave it alone; one or three
    // claim it as a second half.
    size_t leadRun = 0;
    for (size_t i = s.size() - 1; i > 0 && shiftjis::isLeadByte(static_cast<unsigned char>(s[i - 1])); --i)
        ++leadRun;
    return leadRun % 2 == 0;
}

bool swapLineSides(std::string_view line, std::string &out, Encoding encoding)
{
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos)
        return false;
    const std::string_view left = trimBlanks(line.substr(0, eq));
    std::string_view right = trimBlanks(line.substr(eq + 1));
    const bool semicolon = endsWithSemicolon(right, encoding);
    // The second trim turns "b ;" into "b"; for "a = ;" right becomes empty and the line is
    // refused below, before out is touched.
    if (semicolon)
        right = trimBlanks(right.substr(0, right.size() - 1));
    if (left.empty() || right.empty())
        return false;
    out.reserve(out.size() + right.size() + left.size() + 2);
    out.append(right);
    out.push_back('=');
    out.append(left);
    if (semicolon)
        out.push_back(';');
    return true;
}

} // namespace zelvar
