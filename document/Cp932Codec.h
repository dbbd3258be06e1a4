#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

// Byte-exact conversion between Shift-JIS (code page 932) and the text the editor shows.
//
// The tables come from the C library's iconv, read once at first use. Where iconv alone would
// change bytes on the way back, the codec keeps them:
// - a code that shares its character with another code (NEC row 13, the NEC-selected IBM
//   codes, ...) decodes to that character followed by a variation selector, which says which
//   of the codes it was;
// - a byte that is no character alone or in its pair (a stray or cut-off lead byte, an
//   undefined code, 0x80, 0xA0, 0xFD-0xFF, NUL) decodes to a private-use stand-in,
//   U+F700 + the byte, outside the range of the user-defined characters.
// Decoding any bytes and encoding the result therefore gives back the same bytes.
class Cp932Codec {
public:
    static const Cp932Codec &instance();

    static constexpr char16_t standInBase = 0xF700;
    static constexpr char16_t firstSelector = 0xFE00;
    static constexpr bool isStandIn(char16_t c) { return c >= standInBase && c <= standInBase + 0xFF; }
    static constexpr bool isSelector(char16_t c) { return c >= firstSelector && c <= firstSelector + 0x0F; }

    // Decodes bytes as they are; CR and LF stay characters of their own.
    void decodeAppend(std::string_view bytes, QString &out) const;
    QString decode(std::string_view bytes) const;
    // Writes the characters to `out`, which has room for bytes.size() of them (never more are
    // written), and returns the end of what was written.
    char16_t *decodeTo(std::string_view bytes, char16_t *out) const;

    // Encodes text; a character that has no code becomes '?'.
    void encodeAppend(QStringView text, QByteArray &out) const;
    QByteArray encode(QStringView text) const;
    // Writes the bytes to `out`, which has room for 2 * text.size() of them, and returns the end
    // of what was written.
    char *encodeTo(QStringView text, char *out) const;

    // The number of bytes the text takes once encoded, without encoding it.
    qsizetype byteLength(QStringView text) const;
    int byteLength(char16_t c) const { return m_byteLength[c]; }

    // Text from outside (typing, paste, drop) reduced to what the codec can store, so that it
    // reads back as it looks: a character that CP932 stores through a customary substitute
    // (WAVE DASH as FULLWIDTH TILDE, YEN SIGN as backslash, ...) becomes the character of that
    // code, every other character without a code becomes '?', and CR LF or a lone CR becomes LF.
    // A stand-in stays only where the decoder could have made it, with `next` the character that
    // will follow the text (0 for a line break or the end); any other becomes '?'.
    QString storable(QStringView text, char16_t next = 0) const;

private:
    Cp932Codec();
    void buildTables();
    uint16_t variantCode(char16_t base, char16_t selector) const;
    char16_t substitute(char16_t c) const;
    // The first byte the character is stored as, or -1 for none (a line break, no code).
    int firstByte(char16_t c) const;
    // Whether the byte, not a lead byte, decodes alone to its stand-in.
    bool standsAlone(unsigned char b) const;

    // Decoding: the character of each single byte (0 where none) and of each two-byte code
    // (index lead * 256 + trail), with the selector that marks a duplicate (0 for none).
    std::array<char16_t, 256> m_single{};
    std::vector<char16_t> m_double;
    std::vector<char16_t> m_doubleSelector;
    // Encoding: the code of each character (0 where none; below 0x100 a single byte).
    std::vector<uint16_t> m_code;
    std::vector<uint8_t> m_byteLength;
    // Duplicate codes, as (base character << 16 | selector) -> code, sorted.
    std::vector<std::pair<uint32_t, uint16_t>> m_variants;
    // Characters without a code of their own that iconv stores through another code, as
    // (character, the character of that code), sorted.
    std::vector<std::pair<char16_t, char16_t>> m_substitutes;
};
