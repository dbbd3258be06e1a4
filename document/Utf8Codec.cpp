#include "document/Utf8Codec.h"

#include "bytes/Utf8.h"

#include <QChar>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// Whether the eight bytes at `p` are all ASCII and none is NUL: these decode one to one, and
// most of a source file is made of them.
bool eightPlainAscii(const unsigned char *p)
{
    uint64_t word;
    std::memcpy(&word, p, sizeof word);
    constexpr uint64_t ones = 0x0101010101010101u;
    constexpr uint64_t highBits = 0x8080808080808080u;
    const uint64_t zeroByte = (word - ones) & ~word & highBits;
    return ((word & highBits) | zeroByte) == 0;
}

constexpr char16_t replacementCharacter = 0xFFFD;

// The length of the character the bytes at `p` start, as utf8::sequenceLength gives it, but 0
// for a character the editor's text document cannot hold as itself: it takes U+2029 and the frame
// marks U+FDD0 and U+FDD1 for breaks of its own, so that the file's line would be split. Such a
// character's bytes show as stand-ins, as bytes that are no character do, and are written back.
int characterLength(const unsigned char *p, const unsigned char *end)
{
    const int length = utf8::sequenceLength(p, end);
    if (length != 3)
        return length;
    const bool paragraphSeparator = p[0] == 0xE2 && p[1] == 0x80 && p[2] == 0xA9;
    const bool frameMark = p[0] == 0xEF && p[1] == 0xB7 && (p[2] == 0x90 || p[2] == 0x91);
    return paragraphSeparator || frameMark ? 0 : length;
}

} // namespace

char16_t *Utf8Codec::decodeTo(std::string_view bytes, char16_t *out)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto *end = p + bytes.size();
    while (p < end) {
        if (end - p >= 8 && eightPlainAscii(p)) {
            for (int i = 0; i < 8; ++i)
                out[i] = p[i];
            out += 8;
            p += 8;
            continue;
        }
        const int length = characterLength(p, end);
        switch (length) {
        case 1:
            *out++ = p[0] != 0 ? char16_t(p[0]) : standInBase;
            break;
        case 2:
            *out++ = char16_t((p[0] & 0x1F) << 6 | (p[1] & 0x3F));
            break;
        case 3:
            *out++ = char16_t((p[0] & 0x0F) << 12 | (p[1] & 0x3F) << 6 | (p[2] & 0x3F));
            break;
        case 4: {
            const char32_t c =
                char32_t((p[0] & 0x07) << 18 | (p[1] & 0x3F) << 12 | (p[2] & 0x3F) << 6 | (p[3] & 0x3F));
            *out++ = QChar::highSurrogate(c);
            *out++ = QChar::lowSurrogate(c);
            break;
        }
        default:
            *out++ = char16_t(standInBase + p[0]);
            break;
        }
        p += length != 0 ? length : 1;
    }
    return out;
}

QString Utf8Codec::decode(std::string_view bytes)
{
    // No byte gives more than one UTF-16 unit: four bytes give two.
    QString out(qsizetype(bytes.size()), Qt::Uninitialized);
    char16_t *begin = reinterpret_cast<char16_t *>(out.data());
    out.resize(decodeTo(bytes, begin) - begin);
    return out;
}

char *Utf8Codec::encodeTo(QStringView text, char *out)
{
    const char16_t *src = text.utf16();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = src[i];
        if (c < 0x80) {
            *out++ = char(c);
            continue;
        }
        if (QChar::isHighSurrogate(c)) {
            if (i + 1 < n && QChar::isLowSurrogate(src[i + 1]))
                c = QChar::surrogateToUcs4(char16_t(c), src[++i]);
            else
                c = replacementCharacter;
        } else if (QChar::isLowSurrogate(c)) {
            *out++ = isStandIn(char16_t(c)) ? char(c - standInBase) : '?';
            continue;
        }
        if (c < 0x800) {
            *out++ = char(0xC0 | c >> 6);
        } else if (c < 0x10000) {
            *out++ = char(0xE0 | c >> 12);
            *out++ = char(0x80 | (c >> 6 & 0x3F));
        } else {
            *out++ = char(0xF0 | c >> 18);
            *out++ = char(0x80 | (c >> 12 & 0x3F));
            *out++ = char(0x80 | (c >> 6 & 0x3F));
        }
        *out++ = char(0x80 | (c & 0x3F));
    }
    return out;
}

QByteArray Utf8Codec::encode(QStringView text)
{
    QByteArray out(text.size() * 3, Qt::Uninitialized);
    out.resize(encodeTo(text, out.data()) - out.data());
    return out;
}

QString Utf8Codec::storable(QStringView text, char16_t next)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == u'\r') {
            out += u'\n';
            if (i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
        } else if (c == 0) {
            out += QChar(standInBase);
        } else if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out += text.mid(i, 2);
            ++i;
        } else if (QChar::isSurrogate(c) && !isStandIn(c)) {
            out += QChar(replacementCharacter);
        } else {
            out += QChar(c);
        }
    }

    // From left to right, as the decoder reads: a stand-in that is kept reads back as one byte,
    // so the next one is judged on its own.
    char16_t *chars = reinterpret_cast<char16_t *>(out.data());
    const qsizetype size = out.size();
    for (qsizetype i = 0; i < size; ++i) {
        // NUL always reads back as its stand-in.
        const bool secondOfPair = i > 0 && QChar::isHighSurrogate(chars[i - 1]);
        if (!isStandIn(chars[i]) || chars[i] == standInBase || secondOfPair)
            continue;
        // The stand-in's byte and the bytes of up to three characters after it: enough for the
        // longest sequence.
        char bytes[1 + 3 * 3];
        bytes[0] = char(chars[i] - standInBase);
        const qsizetype following = std::min<qsizetype>(3, size - i - 1);
        char *end = encodeTo(QStringView(chars + i + 1, following), bytes + 1);
        if (following < 3 && next != 0)
            end = encodeTo(QStringView(&next, 1), end);
        const auto *first = reinterpret_cast<const unsigned char *>(bytes);
        if (characterLength(first, reinterpret_cast<const unsigned char *>(end)) != 0)
            chars[i] = replacementCharacter;
    }
    return out;
}
