#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

// Byte-exact conversion between one line of ISO-2022-JP and the text the editor shows.
//
// The characters are those of the Shift-JIS codec: a JIS X 0208 code (NEC row 13 and the
// NEC-selected IBM rows included) reads as exactly what Cp932Codec reads its Shift-JIS code as,
// a variation selector marking a duplicate code included, so that text moves between the two
// encodings character for character. Besides ASCII and JIS X 0208 (ESC $ B, or ESC $ @ when
// read), a line can hold half-width katakana (ESC ( I) and JIS Roman (ESC ( J), whose 5C and 7E
// are YEN SIGN and OVERLINE: the C library writes those two characters so.
//
// Each line starts in ASCII mode. A byte that is no character in the mode it is read in (a byte
// of 0x80 or above, NUL, an odd byte of a two-byte code, an ESC outside ASCII mode that starts no
// known sequence, ...) reads as a private-use stand-in, U+F700 + the byte, which is written back
// as that byte without a change of mode. The writer is canonical, as the C library's iconv
// writes: it changes mode only where a character needs it, and ends each line in ASCII mode.
// A line written otherwise (ESC $ @, a redundant escape, no return to ASCII) does not read
// back to its own bytes: roundTrips() tells.
class Iso2022JpCodec {
public:
    static const Iso2022JpCodec &instance();

    // Decodes one line; writes at most bytes.size() units to `out`; returns the end.
    char16_t *decodeTo(std::string_view bytes, char16_t *out) const;
    QString decode(std::string_view bytes) const;

    // The most bytes encodeTo writes for `units` UTF-16 units of one line (escapes included).
    static qsizetype maxBytes(qsizetype units) { return 5 * units + 3; }
    // Encodes one line (starts and ends in ASCII mode); a character without a code becomes '?'.
    char *encodeTo(QStringView text, char *out) const;
    QByteArray encode(QStringView text) const;
    // The exact number of bytes encodeTo writes for the line, escapes included.
    qsizetype lineBytes(QStringView line) const;

    // Whether decoding the line and encoding the result gives back the same bytes.
    bool roundTrips(std::string_view line) const;

    // Text from outside reduced to what the codec can store, so that it reads back as it looks,
    // as Cp932Codec::storable does: a character that Shift-JIS stores through a customary
    // substitute becomes the character of that code, an IBM character the NEC-selected
    // duplicate of it (the base character and its selector), every other character without a
    // code '?', and CR LF or a lone CR LF. A stand-in, or ESC, stays only where the decoder
    // would read it back, with each line of the text taken from its start (in ASCII mode) and
    // `next` the character that follows the text (0 for a line break or the end).
    QString storable(QStringView text, char16_t next = 0) const;
    // Whether the character is stored as itself or through a substitute; stand-ins and markers
    // count as stored.
    bool holds(char16_t c) const;

private:
    enum class Mode : uint8_t { Ascii, Roman, Kanji, Kana };
    // What one character of the text is written as: `size` bytes in `mode`, taking `units`
    // units of the text. A stand-in keeps the mode it finds.
    struct Piece {
        Mode mode;
        uint8_t size;
        uint8_t units;
        char bytes[2];
    };

    Iso2022JpCodec();
    void buildTables();
    Piece piece(const char16_t *text, qsizetype at, qsizetype size, Mode current) const;
    template <typename Write>
    void encodeWith(QStringView text, Write &&write) const;
    uint16_t variantCode(char16_t base, char16_t selector) const;
    char16_t storedSelector(char16_t c) const;
    char16_t substitute(char16_t c) const;
    // The first two bytes written for chars[from..size) and then `next`, in `mode`.
    std::array<int, 2> followingBytes(const char16_t *chars, qsizetype from, qsizetype size, Mode mode,
                                      char16_t next) const;
    // Turns into '?' each stand-in or ESC of one line that would read back as something else.
    void keepReadableStandIns(char16_t *chars, qsizetype size, char16_t next) const;

    // Decoding: the character of each JIS X 0208 code, (row - 1) * 94 + cell - 1, and the
    // selector that marks a duplicate (0 for none); 0 where Shift-JIS defines no character.
    std::array<char16_t, 94 * 94> m_character{};
    std::array<char16_t, 94 * 94> m_selector{};
    // Encoding: the JIS X 0208 code of each character (0 where none).
    std::vector<uint16_t> m_code;
    // Duplicate codes, as (base character << 16 | selector) -> code, sorted.
    std::vector<std::pair<uint32_t, uint16_t>> m_variants;
    // Characters whose own Shift-JIS code lies outside JIS X 0208 (the IBM rows) but which
    // have a duplicate inside it, with the selector of that duplicate, sorted.
    std::vector<std::pair<char16_t, char16_t>> m_storedSelectors;
    // Characters that Shift-JIS stores through another character's code, sorted.
    std::vector<std::pair<char16_t, char16_t>> m_substitutes;
};
