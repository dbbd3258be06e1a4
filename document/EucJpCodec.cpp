#include "document/EucJpCodec.h"

#include "document/Cp932Codec.h"
#include "document/Iconv.h"
#include "document/StorableCharacters.h"

#include <QChar>

#include <algorithm>

namespace {

constexpr char16_t standInBase = Cp932Codec::standInBase;

constexpr bool isStandIn(char16_t c)
{
    return Cp932Codec::isStandIn(c);
}

constexpr bool isSelector(char16_t c)
{
    return Cp932Codec::isSelector(c);
}

// The bytes that make up a code, after its first: A1-FE.
constexpr bool isCodeByte(unsigned b)
{
    return b >= 0xA1 && b <= 0xFE;
}

constexpr int codeLength(uint32_t code)
{
    return code > 0xFFFF ? 3 : code > 0xFF ? 2 : 1;
}

std::string bytesOf(uint32_t code)
{
    std::string bytes;
    for (int shift = 8 * (codeLength(code) - 1); shift >= 0; shift -= 8)
        bytes.push_back(char(code >> shift & 0xFF));
    return bytes;
}

// The Shift-JIS code of the same row and cell as a two-byte code of rows 1-84, which both
// encodings lay out alike (NEC row 13 included).
uint16_t shiftJisCode(uint32_t code)
{
    const int row = int(code >> 8) - 0xA0;
    const int cell = int(code & 0xFF) - 0xA0;
    const int lead = (row + 1) / 2 + (row <= 62 ? 0x80 : 0xC0);
    const int trail = row % 2 ? cell + 0x3F + (cell >= 64 ? 1 : 0) : cell + 0x9E;
    return uint16_t(lead << 8 | trail);
}

// A Shift-JIS code that Cp932Codec reads as a character and a selector.
struct ShiftJisDuplicate {
    uint16_t code;
    char16_t base;
    char16_t selector;
};

std::vector<ShiftJisDuplicate> shiftJisDuplicates()
{
    std::vector<ShiftJisDuplicate> found;
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            const char pair[2] = {char(lead), char(trail)};
            char16_t text[2];
            const char16_t *end = Cp932Codec::instance().decodeTo(std::string_view(pair, 2), text);
            if (end - text == 2 && !isStandIn(text[0]) && isSelector(text[1]))
                found.push_back({uint16_t(lead << 8 | trail), text[0], text[1]});
        }
    }
    return found;
}

// Writes a code's text, or the stand-ins of its bytes where it is undefined.
char16_t *put(uint32_t text, const unsigned char *bytes, int length, char16_t *dst)
{
    if (text == 0) {
        for (int i = 0; i < length; ++i)
            *dst++ = char16_t(standInBase + bytes[i]);
        return dst;
    }
    *dst++ = char16_t(text);
    if (const char16_t selector = char16_t(text >> 16))
        *dst++ = selector;
    return dst;
}

} // namespace

const EucJpCodec &EucJpCodec::instance()
{
    static const EucJpCodec codec;
    return codec;
}

EucJpCodec::EucJpCodec() : m_double(0x10000, 0), m_triple(0x10000, 0), m_code(0x10000, 0), m_byteLength(0x10000, 1)
{
    buildTables();
}

void EucJpCodec::buildTables()
{
    Iconv toUtf16("UTF-16LE", "EUC-JP-MS");
    Iconv fromUtf16("EUC-JP-MS", "UTF-16LE");
    const Cp932Codec &cp932 = Cp932Codec::instance();

    for (char16_t c = 1; c < 0x80; ++c)
        m_code[c] = c;

    // Every code iconv reads as one character, the character's own code (the one iconv writes
    // it as) first, so that each duplicate knows which character it repeats.
    std::vector<uint32_t> codes;
    for (uint32_t first : {0x8Eu, 0x8Fu}) {
        for (uint32_t second = 0xA1; second <= 0xFE; ++second) {
            if (first == 0x8E) {
                codes.push_back(first << 8 | second);
                continue;
            }
            for (uint32_t third = 0xA1; third <= 0xFE; ++third)
                codes.push_back(first << 16 | second << 8 | third);
        }
    }
    for (uint32_t first = 0xA1; first <= 0xFE; ++first)
        for (uint32_t second = 0xA1; second <= 0xFE; ++second)
            codes.push_back(first << 8 | second);

    auto textOf = [&](uint32_t code) -> uint32_t & {
        return code > 0xFFFF ? m_triple[code & 0xFFFF] : m_double[code];
    };
    std::vector<uint32_t> duplicates;
    for (uint32_t code : codes) {
        const std::string bytes = bytesOf(code);
        const char16_t c = toUtf16.convertToUnit(bytes);
        if (c == 0 || isStandIn(c) || isSelector(c))
            continue;
        textOf(code) = c;
        const char unit[2] = {char(c & 0xFF), char(c >> 8)};
        if (fromUtf16.convert(std::string_view(unit, 2)) == bytes)
            m_code[c] = code;
        else
            duplicates.push_back(code);
    }

    // A duplicate takes the selector of the Shift-JIS code of the same place: the same row and
    // cell in rows 1-84, the IBM extension of the character for rows 83-84 of the 8F plane,
    // where this form keeps the IBM extensions that neither JIS set has. A duplicate without
    // one takes the first selector that neither Shift-JIS nor an earlier duplicate uses for
    // its character.
    const std::vector<ShiftJisDuplicate> shiftJis = shiftJisDuplicates();
    const auto shiftJisSelector = [&](uint32_t code, char16_t base) -> char16_t {
        const bool ibmRows = code > 0xFFFF && (code >> 8 & 0xFF) >= 0xF3 && (code >> 8 & 0xFF) <= 0xF4;
        const bool jisRows = code <= 0xFFFF && (code >> 8) >= 0xA1 && (code >> 8) <= 0xF4;
        for (const ShiftJisDuplicate &d : shiftJis)
            if (d.base == base && ((jisRows && d.code == shiftJisCode(code)) || (ibmRows && d.code >= 0xFA40)))
                return d.selector;
        return 0;
    };
    const auto taken = [&](char16_t base, char16_t selector) {
        const uint32_t key = uint32_t(base) << 16 | selector;
        return std::any_of(shiftJis.begin(), shiftJis.end(),
                           [&](const ShiftJisDuplicate &d) { return d.base == base && d.selector == selector; })
            || std::any_of(m_variants.begin(), m_variants.end(), [&](const auto &v) { return v.first == key; });
    };
    for (uint32_t code : duplicates) {
        const char16_t base = char16_t(textOf(code));
        char16_t selector = shiftJisSelector(code, base);
        if (selector == 0) {
            selector = Cp932Codec::firstSelector;
            while (taken(base, selector))
                ++selector;
        }
        textOf(code) |= uint32_t(selector) << 16;
        m_variants.emplace_back(uint32_t(base) << 16 | selector, code);
    }
    std::sort(m_variants.begin(), m_variants.end());

    // Shift-JIS's customary substitutes, so that text from outside becomes the same characters in
    // both encodings.
    for (int c = 1; c < 0x10000; ++c) {
        const char16_t unit = char16_t(c);
        if (m_code[c] != 0 || QChar::isSurrogate(unit) || isStandIn(unit) || isSelector(unit) || !cp932.holds(unit))
            continue;
        const QString stored = cp932.storable(QStringView(&unit, 1));
        if (stored.size() == 1 && m_code[stored[0].unicode()] != 0)
            m_substitutes.emplace_back(unit, stored[0].unicode());
    }

    for (int c = 0; c < 0x10000; ++c) {
        if (m_code[c] != 0)
            m_byteLength[c] = uint8_t(codeLength(m_code[c]));
        else if (isSelector(char16_t(c)) || (c >= 0xDC00 && c <= 0xDFFF))
            m_byteLength[c] = 0; // a selector's bytes depend on its base; a low surrogate shares the '?' of its high one
        else
            m_byteLength[c] = 1; // a stand-in, or the '?' of a character without a code
    }
}

uint32_t EucJpCodec::variantCode(char16_t base, char16_t selector) const
{
    const uint32_t key = uint32_t(base) << 16 | selector;
    const auto it = std::lower_bound(m_variants.begin(), m_variants.end(), std::make_pair(key, uint32_t(0)));
    return it != m_variants.end() && it->first == key ? it->second : 0;
}

char16_t EucJpCodec::substitute(char16_t c) const
{
    const auto it = std::lower_bound(m_substitutes.begin(), m_substitutes.end(), std::make_pair(c, char16_t(0)));
    return it != m_substitutes.end() && it->first == c ? it->second : 0;
}

char16_t *EucJpCodec::decodeTo(std::string_view bytes, char16_t *dst) const
{
    const auto *src = reinterpret_cast<const unsigned char *>(bytes.data());
    const size_t n = bytes.size();
    for (size_t i = 0; i < n; ++i) {
        const unsigned char b = src[i];
        if (b < 0x80 && b != 0) {
            *dst++ = b;
        } else if ((isCodeByte(b) || b == 0x8E) && i + 1 < n && isCodeByte(src[i + 1])) {
            dst = put(m_double[b << 8 | src[i + 1]], src + i, 2, dst);
            i += 1;
        } else if (b == 0x8F && i + 2 < n && isCodeByte(src[i + 1]) && isCodeByte(src[i + 2])) {
            dst = put(m_triple[src[i + 1] << 8 | src[i + 2]], src + i, 3, dst);
            i += 2;
        } else {
            *dst++ = char16_t(standInBase + b);
        }
    }
    return dst;
}

QString EucJpCodec::decode(std::string_view bytes) const
{
    // No code gives more characters than it has bytes.
    QString out(qsizetype(bytes.size()), Qt::Uninitialized);
    char16_t *begin = reinterpret_cast<char16_t *>(out.data());
    out.resize(decodeTo(bytes, begin) - begin);
    return out;
}

char *EucJpCodec::encodeTo(QStringView text, char *dst) const
{
    const char16_t *src = text.utf16();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = src[i];
        if (c < 0x80 && c != 0) {
            *dst++ = char(c);
            continue;
        }
        uint32_t code = m_code[c];
        if (code != 0 && i + 1 < n && isSelector(src[i + 1])) {
            if (const uint32_t variant = variantCode(c, src[i + 1])) {
                code = variant;
                ++i;
            }
        }
        if (code > 0xFFFF)
            *dst++ = char(code >> 16);
        if (code != 0) {
            *dst++ = char(code >> 8 & 0xFF);
            *dst++ = char(code & 0xFF);
        } else if (isStandIn(c)) {
            *dst++ = char(c - standInBase);
        } else if (m_byteLength[c] != 0) {
            *dst++ = '?';
        }
    }
    return dst;
}

QByteArray EucJpCodec::encode(QStringView text) const
{
    QByteArray out(text.size() * 3, Qt::Uninitialized);
    char *begin = out.data();
    out.resize(encodeTo(text, begin) - begin);
    return out;
}

int EucJpCodec::byteLength(char16_t c, char16_t previous) const
{
    if (!isSelector(c))
        return m_byteLength[c];
    const uint32_t variant = variantCode(previous, c);
    return variant != 0 ? codeLength(variant) - codeLength(m_code[previous]) : 0;
}

bool EucJpCodec::holds(char16_t c) const
{
    return m_code[c] != 0 || isStandIn(c) || isSelector(c) || substitute(c) != 0;
}

std::array<int, 2> EucJpCodec::bytesFrom(QStringView text, qsizetype from, char16_t next) const
{
    // Four units give at least two bytes: a pair of surrogates gives one.
    QString following = text.sliced(from, std::min(text.size() - from, qsizetype(4))).toString();
    if (from + 4 >= text.size() && next != 0)
        following += QChar(next);
    const QByteArray bytes = encode(following);
    return {bytes.size() > 0 ? int(uchar(bytes[0])) : -1, bytes.size() > 1 ? int(uchar(bytes[1])) : -1};
}

QString EucJpCodec::storable(QStringView text, char16_t next) const
{
    QString out = storableCharacters(
        text, [this](char16_t c) { return m_code[c] != 0 || isStandIn(c); }, [this](char16_t c) { return substitute(c); },
        [this](char16_t base, char16_t selector) { return variantCode(base, selector) != 0; });

    // A stand-in is kept only where decoding its byte gives the stand-in back: an ASCII byte
    // would be read back as its character, and a byte that starts a code with the bytes after it
    // as that code, unless the code is undefined and its other bytes are the stand-ins after it.
    char16_t *chars = reinterpret_cast<char16_t *>(out.data());
    const qsizetype size = out.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = chars[i];
        if (!isStandIn(c))
            continue;
        const unsigned b = c - standInBase;
        if (b > 0 && b < 0x80) {
            chars[i] = u'?';
            continue;
        }
        if (!isCodeByte(b) && b != 0x8E && b != 0x8F)
            continue;
        const std::array<int, 2> after = bytesFrom(out, i + 1, next);
        const int width = b == 0x8F ? 2 : 1;
        if (!isCodeByte(unsigned(after[0])) || (width == 2 && !isCodeByte(unsigned(after[1]))))
            continue; // the decoder leaves the byte alone
        const bool defined = width == 2 ? m_triple[after[0] << 8 | after[1]] != 0 : m_double[b << 8 | after[0]] != 0;
        bool standInsFollow = !defined && i + width < size;
        for (int k = 0; standInsFollow && k < width; ++k)
            standInsFollow = chars[i + 1 + k] == standInBase + after[k];
        if (standInsFollow)
            i += width; // an undefined code: the decoder shows all its bytes as stand-ins
        else
            chars[i] = u'?';
    }
    return out;
}
