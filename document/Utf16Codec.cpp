#include "document/Utf16Codec.h"

#include <QChar>

namespace {

constexpr char16_t replacementCharacter = 0xFFFD;

// A unit the editor's text document cannot hold as itself: NUL, and the characters it takes for
// breaks of its own.
constexpr bool heldAsBytes(char16_t u)
{
    return u == 0 || u == QChar::ParagraphSeparator || u == 0xFDD0 || u == 0xFDD1;
}

} // namespace

char16_t *Utf16Codec::decodeTo(std::string_view bytes, char16_t *out) const
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const size_t units = bytes.size() / 2;
    // Offset of the high byte within a unit: bytes 30 42 read as U+3042 big-endian, U+4230
    // little-endian.
    const int high = m_bigEndian ? 0 : 1;
    const auto unit = [&](size_t i) { return char16_t(p[2 * i + 1 - high] | p[2 * i + high] << 8); };
    const auto standIns = [&](size_t i) {
        *out++ = char16_t(standInBase + p[2 * i]);
        *out++ = char16_t(standInBase + p[2 * i + 1]);
    };
    for (size_t i = 0; i < units; ++i) {
        const char16_t u = unit(i);
        if (!QChar::isSurrogate(u)) {
            if (heldAsBytes(u))
                standIns(i);
            else
                *out++ = u;
        } else if (QChar::isHighSurrogate(u) && i + 1 < units && QChar::isLowSurrogate(unit(i + 1))) {
            *out++ = u;
            *out++ = unit(++i);
        } else {
            // A surrogate without its partner: little-endian bytes 00 D8 become U+DC00 U+DCD8.
            standIns(i);
        }
    }
    if (bytes.size() % 2 != 0)
        *out++ = char16_t(standInBase + p[bytes.size() - 1]);
    return out;
}

QString Utf16Codec::decode(std::string_view bytes) const
{
    QString out(qsizetype(bytes.size()), Qt::Uninitialized);
    char16_t *begin = reinterpret_cast<char16_t *>(out.data());
    out.resize(decodeTo(bytes, begin) - begin);
    return out;
}

char *Utf16Codec::encodeTo(QStringView text, char *out) const
{
    const char16_t *src = text.utf16();
    const qsizetype n = text.size();
    const auto put = [&](char16_t u) {
        *out++ = char(m_bigEndian ? u >> 8 : u & 0xFF);
        *out++ = char(m_bigEndian ? u & 0xFF : u >> 8);
    };
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = src[i];
        if (QChar::isHighSurrogate(u)) {
            if (i + 1 < n && QChar::isLowSurrogate(src[i + 1])) {
                put(u);
                put(src[++i]);
            } else {
                put(replacementCharacter);
            }
        } else if (isStandIn(u)) {
            *out++ = char(u - standInBase);
        } else if (QChar::isLowSurrogate(u)) {
            put(replacementCharacter); // never a byte alone, which would shift every unit after it
        } else {
            put(u);
        }
    }
    return out;
}

QByteArray Utf16Codec::encode(QStringView text) const
{
    QByteArray out(text.size() * 2, Qt::Uninitialized);
    out.resize(encodeTo(text, out.data()) - out.data());
    return out;
}

QString Utf16Codec::storable(QStringView text)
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
            out += QChar(standInBase);
        } else if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out += text.mid(i, 2);
            ++i;
        } else if (QChar::isSurrogate(c)) {
            out += QChar(replacementCharacter);
        } else {
            out += QChar(c);
        }
    }
    return out;
}
