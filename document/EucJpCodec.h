#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

// Byte-exact conversion between EUC-JP and the text the editor shows, in the form that holds
// every character of Shift-JIS's code page 932 (the C library's EUC-JP-MS): ASCII, half-width
// katakana as 8E and one byte, JIS X 0208 with NEC row 13 and user-defined rows as two bytes
// A1-FE, and the JIS X 0212 plane with the IBM extensions and more user-defined rows as 8F and
// two bytes A1-FE.
//
// The tables come from iconv, read once at first use. The text is the one Cp932Codec makes, so
// that a document goes from one encoding to the other character by character:
// - a code that shares its character with another code decodes to that character followed by a
//   variation selector, the one Cp932Codec gives the Shift-JIS code of the same place (≒ of NEC
//   row 13, AD F0 here and 87 90 there, is ≒ U+FE00 in both); the two duplicates Shift-JIS has
//   no code for, JIS X 0212's № and ～, take a selector Shift-JIS leaves unused for them;
// - a byte that is no character alone or in its code (a stray or cut-off byte, an undefined
//   code, the bytes 80-A0 and FF, NUL) decodes to Cp932Codec's stand-in, U+F700 + the byte. A
//   code is two bytes, 8E or A1-FE then A1-FE, or three, 8F then two A1-FE: an undefined one
//   decodes to the stand-ins of all its bytes.
// Decoding any bytes and encoding the result therefore gives back the same bytes.
class EucJpCodec {
public:
    static const EucJpCodec &instance();

    // Decodes bytes as they are; CR and LF stay characters of their own.
    QString decode(std::string_view bytes) const;
    // Writes the characters to `out`, which has room for bytes.size() of them (never more are
    // written), and returns the end of what was written.
    char16_t *decodeTo(std::string_view bytes, char16_t *out) const;

    // Encodes text; a character that has no code becomes '?'.
    QByteArray encode(QStringView text) const;
    // Writes the bytes to `out`, which has room for 3 * text.size() of them, and returns the end
    // of what was written.
    char *encodeTo(QStringView text, char *out) const;

    // The number of bytes the UTF-16 unit `c` adds to the encoded text after the unit `previous`
    // (0 at the start): a selector adds what its code has beyond the code of its character alone
    // (none for ≒ of row 13, AD F0 against A2 E2; one for the IBM Ⅰ, 8F F3 FD against AD B5, and
    // so Shift-JIS's one selector needs its character to be counted), a surrogate pair one '?'
    // for both. Summed over a text, each unit after the one before it, it is the encoded size.
    int byteLength(char16_t c, char16_t previous) const;

    // Text from outside (typing, paste, drop) reduced to what the codec can store, as
    // Cp932Codec::storable does: a character Shift-JIS stores through a customary substitute
    // (WAVE DASH as FULLWIDTH TILDE, ...) becomes the character of that code, every other
    // character without a code '?', CR LF or a lone CR LF. A stand-in stays only where the
    // decoder could have made it, with `next` the character that will follow the text (0 for a
    // line break or the end); any other becomes '?'.
    QString storable(QStringView text, char16_t next = 0) const;
    // Whether the character is stored as itself or through its customary substitute; stand-ins
    // and markers count as stored.
    bool holds(char16_t c) const;

private:
    EucJpCodec();
    void buildTables();
    uint32_t variantCode(char16_t base, char16_t selector) const;
    char16_t substitute(char16_t c) const;
    // The first two bytes that the units of `text` from `from` on encode to, with `next` after
    // them; -1 for a byte that is not there.
    std::array<int, 2> bytesFrom(QStringView text, qsizetype from, char16_t next) const;

    // Decoding: the text of each two-byte code (index first byte * 256 + second) and of each
    // three-byte code (index second byte * 256 + third): the character, with the selector that
    // marks a duplicate in the high half; 0 where the code is undefined.
    std::vector<uint32_t> m_double;
    std::vector<uint32_t> m_triple;
    // Encoding: the code of each character, its bytes in order as one number (0 where none).
    std::vector<uint32_t> m_code;
    std::vector<uint8_t> m_byteLength;
    // Duplicate codes, as (base character << 16 | selector) -> code, sorted.
    std::vector<std::pair<uint32_t, uint32_t>> m_variants;
    // Characters stored through the code of another, as (character, that character), sorted.
    std::vector<std::pair<char16_t, char16_t>> m_substitutes;
};
