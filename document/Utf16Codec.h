#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <string_view>

// Byte-exact conversion between UTF-16 of either byte order and the text the editor shows.
//
// A unit that is no character (a lone surrogate), a NUL, U+2029 and the frame marks U+FDD0 and
// U+FDD1 (which the editor's text document would take for breaks of its own) and an odd last byte
// decode to stand-ins, one for each of their bytes: a lone low surrogate, U+DC00 + the byte, as
// the UTF-8 codec shows a byte that is no character. Valid UTF-16 never decodes to a lone low
// surrogate, so each stand-in encodes back to its byte, and decoding any bytes and encoding the
// result gives back the same bytes.
class Utf16Codec {
public:
    explicit constexpr Utf16Codec(bool bigEndian) : m_bigEndian(bigEndian) {}

    static constexpr char16_t standInBase = 0xDC00;
    static constexpr bool isStandIn(char16_t c) { return c >= standInBase && c <= standInBase + 0xFF; }

    // Writes at most bytes.size() units to `out` and returns the end of what was written.
    char16_t *decodeTo(std::string_view bytes, char16_t *out) const;
    QString decode(std::string_view bytes) const;
    // Writes at most 2 * text.size() bytes to `out`. A lone surrogate that is no stand-in becomes
    // U+FFFD.
    char *encodeTo(QStringView text, char *out) const;
    QByteArray encode(QStringView text) const;

    // The bytes one UTF-16 unit adds: 2, a stand-in 1; a high surrogate 3 and a low one 1, so that a
    // pair makes its 4 bytes.
    static constexpr int byteLength(char16_t c)
    {
        if (c >= 0xD800 && c <= 0xDBFF)
            return 3;
        if (c >= 0xDC00 && c <= 0xDFFF)
            return 1;
        return 2;
    }

    // Text from outside as the document holds it: UTF-16 stores every character; CR LF or a lone
    // CR becomes LF, NUL its two stand-ins, a lone surrogate U+FFFD.
    static QString storable(QStringView text);

private:
    bool m_bigEndian;
};
