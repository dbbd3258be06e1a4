#include "document/Cp932Codec.h"

#include "bytes/ShiftJis.h"
#include "document/Iconv.h"
#include "document/StorableCharacters.h"

#include <algorithm>

namespace {

using shiftjis::isLeadByte;
using shiftjis::isTrailByte;

} // namespace

const Cp932Codec &Cp932Codec::instance()
{
    static const Cp932Codec codec;
    return codec;
}

Cp932Codec::Cp932Codec()
    : m_double(0x10000, 0), m_doubleSelector(0x10000, 0), m_code(0x10000, 0), m_byteLength(0x10000, 1)
{
    buildTables();
}

// Each step reads what earlier ones filled: duplicates need the canonical codes in m_code,
// substitutes need decode() and so the decoding tables, and the lengths need the final m_code.
void Cp932Codec::buildTables()
{
    Iconv toUtf16("UTF-16LE", "CP932");
    Iconv fromUtf16("CP932", "UTF-16LE");

    // Several codes can decode to one character, but iconv encodes it to one of them; this tells
    // whether the given bytes are that one. The unit is laid out low byte first for UTF-16LE.
    auto encodesBackTo = [&](char16_t c, std::string_view bytes) {
        const char unit[2] = {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
        return fromUtf16.convert(std::string_view(unit, 2)) == bytes;
    };

    for (int b = 1; b < 0x100; ++b) {
        if (isLeadByte(static_cast<unsigned char>(b)))
            continue;
        const char byte = static_cast<char>(b);
        const char16_t c = toUtf16.convertToUnit(std::string_view(&byte, 1));
        if (c == 0 || !encodesBackTo(c, std::string_view(&byte, 1)))
            continue;
        m_single[b] = c;
        m_code[c] = static_cast<uint16_t>(b);
    }

    // Canonical codes first, so that each duplicate knows which character it repeats.
    std::vector<uint16_t> duplicates;
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        if (!isLeadByte(static_cast<unsigned char>(lead)))
            continue;
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            if (!isTrailByte(static_cast<unsigned char>(trail)))
                continue;
            const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
            const char16_t c = toUtf16.convertToUnit(std::string_view(pair, 2));
            if (c == 0 || isStandIn(c) || isSelector(c))
                continue;
            const uint16_t code = static_cast<uint16_t>(lead << 8 | trail);
            m_double[code] = c;
            if (encodesBackTo(c, std::string_view(pair, 2)))
                m_code[c] = code;
            else
                duplicates.push_back(code);
        }
    }
    for (uint16_t code : duplicates) {
        const char16_t base = m_double[code];
        if (m_code[base] == 0) {
            // iconv gives this character no code of its own: it becomes the canonical one.
            m_code[base] = code;
            continue;
        }
        // Duplicates are numbered per base character in ascending code order: the first gets
        // U+FE00, the next U+FE01. Base U+2252 with the first selector makes the key 0x2252FE00.
        const auto taken = std::count_if(m_variants.begin(), m_variants.end(),
                                         [&](const auto &v) { return v.first >> 16 == base; });
        const char16_t selector = static_cast<char16_t>(firstSelector + taken);
        m_doubleSelector[code] = selector;
        m_variants.emplace_back(uint32_t(base) << 16 | selector, code);
    }
    std::sort(m_variants.begin(), m_variants.end());

    // What iconv encodes although no code decodes to it is stored through a substitute: the
    // user is given the character that those bytes read back as.
    for (int c = 1; c < 0x10000; ++c) {
        const char16_t unit = char16_t(c);
        if (m_code[c] != 0 || QChar::isSurrogate(unit) || isStandIn(unit) || isSelector(unit))
            continue;
        const char utf16[2] = {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
        const std::string code = fromUtf16.convertOne(std::string_view(utf16, 2));
        if (code.empty())
            continue;
        const QString readBack = decode(code);
        if (readBack.size() == 1 && m_code[readBack[0].unicode()] != 0)
            m_substitutes.emplace_back(unit, readBack[0].unicode());
    }

    // These lengths must agree with what encodeTo() writes. Code 0x41 takes one byte and code
    // 0x8160 two; a surrogate pair counts 1 + 0 for its one '?'.
    for (int c = 0; c < 0x10000; ++c) {
        if (m_code[c] != 0)
            m_byteLength[c] = m_code[c] < 0x100 ? 1 : 2;
        else if (isSelector(static_cast<char16_t>(c)) || (c >= 0xDC00 && c <= 0xDFFF))
            m_byteLength[c] = 0; // a selector adds nothing to its base; a low surrogate shares the '?' of its high one
        else
            m_byteLength[c] = 1; // a stand-in, or the '?' of a character without a code
    }
}

uint16_t Cp932Codec::variantCode(char16_t base, char16_t selector) const
{
    const uint32_t key = uint32_t(base) << 16 | selector;
    const auto it = std::lower_bound(m_variants.begin(), m_variants.end(), std::make_pair(key, uint16_t(0)));
    return it != m_variants.end() && it->first == key ? it->second : 0;
}

char16_t Cp932Codec::substitute(char16_t c) const
{
    const auto it = std::lower_bound(m_substitutes.begin(), m_substitutes.end(), std::make_pair(c, char16_t(0)));
    return it != m_substitutes.end() && it->first == c ? it->second : 0;
}

char16_t *Cp932Codec::decodeTo(std::string_view bytes, char16_t *dst) const
{
    const auto *src = reinterpret_cast<const unsigned char *>(bytes.data());
    const size_t n = bytes.size();
    for (size_t i = 0; i < n; ++i) {
        const unsigned char b = src[i];
        if (b < 0x80 && b != 0) {
            *dst++ = b;
        } else if (isLeadByte(b) && i + 1 < n && isTrailByte(src[i + 1])) {
            const uint16_t code = uint16_t(b << 8 | src[i + 1]);
            if (const char16_t c = m_double[code]) {
                *dst++ = c;
                if (const char16_t selector = m_doubleSelector[code])
                    *dst++ = selector;
            } else {
                *dst++ = standInBase + b;
                *dst++ = standInBase + src[i + 1];
            }
            // The second byte is used up even when the pair is undefined, so it is not read again
            // as a character or as the lead of another pair.
            ++i;
        } else if (const char16_t c = m_single[b]) {
            *dst++ = c;
        } else {
            *dst++ = standInBase + b;
        }
    }
    return dst;
}

QString Cp932Codec::decode(std::string_view bytes) const
{
    // No byte gives more than one character: a pair gives one or two.
    QString out(qsizetype(bytes.size()), Qt::Uninitialized);
    char16_t *begin = reinterpret_cast<char16_t *>(out.data());
    out.resize(decodeTo(bytes, begin) - begin);
    return out;
}

char *Cp932Codec::encodeTo(QStringView text, char *dst) const
{
    const char16_t *src = text.utf16();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = src[i];
        if (c < 0x80 && c != 0) {
            *dst++ = char(c);
            continue;
        }
        uint16_t code = m_code[c];
        // Both codes take two bytes, so the exchange leaves the length as byteLength() counts it.
        // A selector that names no variant is not skipped here: in its own turn it has no code and
        // a length of 0, and writes nothing.
        if (i + 1 < n && isSelector(src[i + 1]) && code >= 0x100) {
            if (const uint16_t variant = variantCode(c, src[i + 1])) {
                code = variant;
                ++i;
            }
        }
        if (code >= 0x100) {
            *dst++ = char(code >> 8);
            *dst++ = char(code & 0xFF);
        } else if (code != 0) {
            *dst++ = char(code);
        } else if (isStandIn(c)) {
            *dst++ = char(c - standInBase);
        } else if (m_byteLength[c] != 0) {
            *dst++ = '?';
        }
    }
    return dst;
}

QByteArray Cp932Codec::encode(QStringView text) const
{
    QByteArray out(text.size() * 2, Qt::Uninitialized);
    char *begin = out.data();
    out.resize(encodeTo(text, begin) - begin);
    return out;
}

int Cp932Codec::firstByte(char16_t c) const
{
    if (isStandIn(c))
        return c - standInBase;
    const uint16_t code = m_code[c];
    if (code == 0)
        return -1;
    return code >= 0x100 ? code >> 8 : code;
}

bool Cp932Codec::standsAlone(unsigned char b) const
{
    return !isLeadByte(b) && (b == 0 || (b >= 0x80 && m_single[b] == 0));
}

QString Cp932Codec::storable(QStringView text, char16_t next) const
{
    QString out = storableCharacters(
        text, [this](char16_t c) { return m_code[c] != 0 || isStandIn(c); }, [this](char16_t c) { return substitute(c); },
        [this](char16_t base, char16_t selector) { return variantCode(base, selector) != 0; });

    // A stand-in is kept only where decoding its byte gives the stand-in back: a byte that is a
    // character of its own (LF, '=') would be read back as that character, and a lead byte
    // followed by a byte that completes a code would be read back as that code.
    char16_t *chars = reinterpret_cast<char16_t *>(out.data());
    const qsizetype size = out.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = chars[i];
        if (!isStandIn(c))
            continue;
        const unsigned char b = static_cast<unsigned char>(c - standInBase);
        if (isLeadByte(b)) {
            const char16_t following = i + 1 < size ? chars[i + 1] : next;
            const int followingByte = firstByte(following);
            if (i + 1 < size && isStandIn(following) && isTrailByte(static_cast<unsigned char>(followingByte))
                && m_double[b << 8 | followingByte] == 0) {
                ++i; // an undefined code: the decoder shows both its bytes as stand-ins
            } else if (followingByte >= 0 && isTrailByte(static_cast<unsigned char>(followingByte))) {
                // U+F781 before 'A' would be stored as 0x81 0x41 and read back as one code. The
                // '?' is 0x3F, below the lowest trail byte 0x40, so it completes no code with a
                // byte before it.
                chars[i] = u'?';
            }
        } else if (!standsAlone(b)) {
            chars[i] = u'?';
        }
    }
    return out;
}
