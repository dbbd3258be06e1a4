#include "bytes/Encoding.h"

#include "bytes/ShiftJis.h"
#include "bytes/Utf8.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>

namespace zelvar {

namespace {

// Fewer UTF-16 units than this without a mark are read as Shift-JIS: too short to tell.
constexpr size_t kMinUtf16Units = 4;
// At least one in this many UTF-16 units without a mark must be ASCII or Japanese kana and
// punctuation.
constexpr size_t kUtf16TextShare = 3;
// A file that is both valid EUC-JP and valid Shift-JIS needs at least this many EUC-JP two-byte
// characters to be read as EUC-JP: one alone (a cut-off UTF-8 mark EF BB) tells nothing.
constexpr int kMinEucCharacters = 2;

// Whether the eight bytes at `p` are all ASCII: the whole file is read on every open, and most
// of a source file is ASCII.
bool eightAscii(const unsigned char *p)
{
    uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return (word & 0x8080808080808080u) == 0;
}

const unsigned char *begin(std::string_view bytes)
{
    return reinterpret_cast<const unsigned char *>(bytes.data());
}

// A character a text file holds: not NUL, not a control other than tab, line feed, form feed and
// carriage return, not one of the controls 0x7F-0x9F, not a noncharacter U+FFFE, U+FFFF.
bool isTextCharacter(unsigned u)
{
    if (u < 0x20)
        return u == '\t' || u == '\n' || u == '\f' || u == '\r';
    return !(u >= 0x7F && u <= 0x9F) && u != 0xFFFE && u != 0xFFFF;
}

// Kana, CJK punctuation and full-width forms: the units between the line breaks of Japanese text.
// U+3020-U+3040 are left out: in UTF-16LE, a digit before the digit 0 reads as one ("10" is 〱).
bool isKanaOrFullWidth(unsigned u)
{
    return (u >= 0x3000 && u <= 0x301F) || (u >= 0x3041 && u <= 0x30FF) || (u >= 0xFF01 && u <= 0xFFEF);
}

// What the file's bytes say as UTF-16 in one byte order.
struct Utf16Reading {
    bool text = true; // every unit a text character, every surrogate in a pair
    size_t ascii = 0; // units below 0x80
    size_t japanese = 0; // units that are ASCII, kana or full-width
};

Utf16Reading readUtf16(std::string_view bytes, bool bigEndian)
{
    Utf16Reading reading;
    const unsigned char *p = begin(bytes);
    const size_t units = bytes.size() / 2;
    const size_t high = bigEndian ? 0 : 1;
    const auto unit = [&](size_t i) { return p[2 * i + 1 - high] | unsigned(p[2 * i + high]) << 8; };
    for (size_t i = 0; i < units; ++i) {
        const unsigned u = unit(i);
        if (u >= 0xD800 && u <= 0xDFFF) {
            reading.text = u <= 0xDBFF && i + 1 < units && unit(i + 1) >= 0xDC00 && unit(i + 1) <= 0xDFFF;
            ++i;
        } else {
            reading.text = isTextCharacter(u);
        }
        if (!reading.text)
            return reading;
        reading.ascii += u < 0x80 ? 1 : 0;
        reading.japanese += u < 0x80 || isKanaOrFullWidth(u) ? 1 : 0;
    }
    return reading;
}

// Whether the file reads as UTF-16 in this byte order without a mark (see detectEncoding).
bool isUnmarkedUtf16(std::string_view bytes, bool bigEndian)
{
    const Utf16Reading reading = readUtf16(bytes, bigEndian);
    return reading.text && reading.ascii > 0 && reading.japanese * kUtf16TextShare >= bytes.size() / 2;
}

// How many of the file's bytes are zero at even and at odd offsets, eight bytes at a time.
void countZeroBytes(std::string_view bytes, size_t &even, size_t &odd)
{
    constexpr uint64_t lows = 0x7F7F7F7F7F7F7F7Fu;
    constexpr uint64_t ones = 0x0101010101010101u;
    // The bytes at even offsets, as a word loaded from memory holds them.
    constexpr uint64_t evenBytes = std::endian::native == std::endian::little ? 0x00FF00FF00FF00FFu : 0xFF00FF00FF00FF00u;
    // The sum of a word's bytes, each 0 or 1.
    const auto sum = [](uint64_t flags) { return size_t((flags * ones) >> 56); };
    const unsigned char *p = begin(bytes);
    const size_t size = bytes.size();
    even = odd = 0;
    size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        uint64_t word;
        std::memcpy(&word, p + i, sizeof word);
        const uint64_t zeros = (~(((word & lows) + lows) | word) >> 7) & ones; // 1 in each zero byte
        even += sum(zeros & evenBytes);
        odd += sum(zeros & ~evenBytes);
    }
    for (; i < size; ++i)
        ++(i % 2 == 0 ? even : odd);
}

// The UTF-16 byte order the file is unmistakably in without a mark, if any. The order whose high
// bytes hold more of the zero bytes is tried first: ASCII's side.
std::optional<Encoding> unmarkedUtf16(std::string_view bytes)
{
    if (bytes.size() % 2 != 0 || bytes.size() / 2 < kMinUtf16Units || !std::memchr(bytes.data(), 0, bytes.size()))
        return std::nullopt;
    size_t even;
    size_t odd;
    countZeroBytes(bytes, even, odd);
    const bool bigFirst = even > odd;
    for (const bool bigEndian : {bigFirst, !bigFirst}) {
        if (isUnmarkedUtf16(bytes, bigEndian))
            return bigEndian ? Encoding::Utf16Be : Encoding::Utf16Le;
    }
    return std::nullopt;
}

// Whether the file, all of whose bytes are below 0x80, switches to a Japanese character set.
bool hasIso2022JpDesignation(std::string_view bytes)
{
    for (size_t at = bytes.find('\x1b'); at != std::string_view::npos; at = bytes.find('\x1b', at + 1)) {
        const std::string_view sequence = bytes.substr(at + 1, 2);
        if (sequence == "$B" || sequence == "$@" || sequence == "(I" || sequence == "(J")
            return true;
    }
    return false;
}

// What the file's bytes say as UTF-8.
struct Utf8Reading {
    bool valid = true;
    bool ascii = true; // no byte of 0x80 or more
    bool multiByteOnly = false; // a character that Shift-JIS cannot read as two half-width katakana
    int score = 0; // of the characters it can, for UTF-8 above zero
};

bool isAsciiLetter(unsigned char b)
{
    return (b | 0x20) >= 'a' && (b | 0x20) <= 'z';
}

// The score of a two-byte UTF-8 character that Shift-JIS would read as two half-width katakana
// (see detectEncoding); `before` and `after` are the bytes around it, 0 at the file's ends.
int utf8PairScore(unsigned char lead, unsigned char before, unsigned char after)
{
    if (lead == 0xC2)
        return 1;
    if (lead <= 0xC5)
        return isAsciiLetter(before) || isAsciiLetter(after) ? 1 : 0;
    if (lead >= 0xCE && lead <= 0xD3)
        return 0;
    return -1;
}

Utf8Reading readUtf8(std::string_view bytes)
{
    Utf8Reading reading;
    const unsigned char *first = begin(bytes);
    const unsigned char *p = first;
    const unsigned char *end = p + bytes.size();
    while (p < end) {
        if (end - p >= 8 && eightAscii(p)) {
            p += 8;
            continue;
        }
        if (*p < 0x80) {
            ++p;
            continue;
        }
        reading.ascii = false;
        const int length = utf8::sequenceLength(p, end);
        if (length == 0) {
            reading.valid = false;
            return reading;
        }
        if (length > 2 || !shiftjis::isHalfWidthKatakana(p[1])) {
            reading.multiByteOnly = true;
        } else {
            const unsigned char before = p > first ? p[-1] : 0;
            const unsigned char after = end - p > 2 ? p[2] : 0;
            reading.score += utf8PairScore(p[0], before, after);
        }
        p += length;
    }
    return reading;
}

bool isEucByte(unsigned char b)
{
    return b >= 0xA1 && b <= 0xFE;
}

// What the file's bytes say as EUC-JP.
struct EucJpReading {
    bool valid = true;
    int characters = 0; // of more than one byte
    int evidence = 0; // punctuation, hiragana and katakana (see detectEncoding)
};

EucJpReading readEucJp(std::string_view bytes)
{
    EucJpReading reading;
    const unsigned char *p = begin(bytes);
    const unsigned char *end = p + bytes.size();
    while (p < end) {
        if (end - p >= 8 && eightAscii(p)) {
            p += 8;
            continue;
        }
        const unsigned char b = *p;
        const auto left = end - p;
        if (b < 0x80) {
            ++p;
            continue;
        }
        int length = 2;
        if (b == 0x8E) {
            reading.valid = left >= 2 && shiftjis::isHalfWidthKatakana(p[1]);
        } else if (b == 0x8F) {
            reading.valid = left >= 3 && isEucByte(p[1]) && isEucByte(p[2]);
            length = 3;
        } else {
            reading.valid = left >= 2 && isEucByte(b) && isEucByte(p[1]);
            reading.evidence += b == 0xA1 || b == 0xA4 || b == 0xA5 ? 1 : 0;
        }
        if (!reading.valid)
            return reading;
        ++reading.characters;
        p += length;
    }
    return reading;
}

// A Shift-JIS lead byte whose characters code page 932 leaves unassigned (EB, EC, EF) or to the
// user (F0-F9): rare in Shift-JIS text, common in EUC-JP's second bytes.
bool isRareShiftJisLead(unsigned char b)
{
    return b == 0xEB || b == 0xEC || (b >= 0xEF && b <= 0xF9);
}

// The file's Shift-JIS evidence less its EUC-JP evidence among Shift-JIS double-byte characters
// (see detectEncoding). False when the file is no Shift-JIS.
bool readShiftJis(std::string_view bytes, int &evidence)
{
    const unsigned char *p = begin(bytes);
    const unsigned char *end = p + bytes.size();
    evidence = 0;
    while (p < end) {
        if (end - p >= 8 && eightAscii(p)) {
            p += 8;
            continue;
        }
        const unsigned char b = *p;
        if (!shiftjis::isLeadByte(b)) {
            if (b > 0xDF) // FD-FF
                return false;
            ++p;
            continue;
        }
        if (end - p < 2 || !shiftjis::isTrailByte(p[1]))
            return false;
        if (b <= 0x9F)
            ++evidence;
        else if (isRareShiftJisLead(b))
            --evidence;
        p += 2;
    }
    return true;
}

} // namespace

Encoding detectEncoding(std::string_view bytes)
{
    for (const Encoding marked : {Encoding::Utf8Bom, Encoding::Utf16LeBom, Encoding::Utf16BeBom}) {
        if (bytes.starts_with(fileMark(marked)))
            return marked;
    }
    if (const std::optional<Encoding> utf16 = unmarkedUtf16(bytes))
        return *utf16;
    const Utf8Reading utf8 = readUtf8(bytes);
    if (utf8.ascii)
        return hasIso2022JpDesignation(bytes) ? Encoding::Iso2022Jp : Encoding::ShiftJis;
    if (utf8.valid && (utf8.multiByteOnly || utf8.score > 0))
        return Encoding::Utf8;
    const EucJpReading euc = readEucJp(bytes);
    if (!euc.valid)
        return Encoding::ShiftJis;
    int shiftJis;
    if (!readShiftJis(bytes, shiftJis))
        return Encoding::EucJp;
    return euc.characters >= kMinEucCharacters && euc.evidence > shiftJis ? Encoding::EucJp : Encoding::ShiftJis;
}

std::string_view fileMark(Encoding encoding)
{
    switch (encoding) {
    case Encoding::Utf8Bom:
        return "\xEF\xBB\xBF";
    case Encoding::Utf16LeBom:
        return "\xFF\xFE";
    case Encoding::Utf16BeBom:
        return "\xFE\xFF";
    default:
        return {};
    }
}

} // namespace zelvar
