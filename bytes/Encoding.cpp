#include "bytes/Encoding.h"

#include "bytes/ShiftJis.h"
#include "bytes/Utf8.h"

#include <cstdint>
#include <cstring>

namespace zelvar {

namespace {

// Whether the eight bytes at `p` are all ASCII: the whole file is read on every open, and most
// of a source file is ASCII.
bool eightAscii(const unsigned char *p)
{
    uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return (word & 0x8080808080808080u) == 0;
}

} // namespace

Encoding detectEncoding(std::string_view bytes)
{
    if (bytes.starts_with("\xEF\xBB\xBF"))
        return Encoding::Utf8Bom;
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto *end = p + bytes.size();
    bool onlyUtf8 = false; // a character that Shift-JIS does not read as two half-width katakana
    while (p < end) {
        if (end - p >= 8 && eightAscii(p)) {
            p += 8;
            continue;
        }
        if (*p < 0x80) {
            ++p;
            continue;
        }
        const int length = utf8::sequenceLength(p, end);
        if (length == 0)
            return Encoding::ShiftJis;
        if (length > 2 || !shiftjis::isHalfWidthKatakana(p[0]) || !shiftjis::isHalfWidthKatakana(p[1]))
            onlyUtf8 = true;
        p += length;
    }
    return onlyUtf8 ? Encoding::Utf8 : Encoding::ShiftJis;
}

} // namespace zelvar
