#pragma once

#include "bytes/Encoding.h"
#include "bytes/Lines.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <optional>
#include <string_view>
#include <vector>

// The codec of the encoding a document is held in: how its bytes become the text the editor shows
// and back, what each character costs in bytes, and what text from outside it can hold.
// Everything that turns the document's text into bytes goes through it.
//
// Two families show their text alike. Shift-JIS, EUC-JP and ISO-2022-JP hold the characters of
// code page 932: a byte that is no character shows as a private-use stand-in, and a duplicate
// code as its character with a marker after it. The Unicode encodings, UTF-8 and UTF-16, hold
// every character; a byte that is no character shows as a lone low surrogate. Bytes go in and
// out one line at a time, without its break: ISO-2022-JP starts every line in ASCII and ends it
// there.
class DocumentCodec {
public:
    explicit DocumentCodec(zelvar::Encoding encoding = zelvar::Encoding::ShiftJis) : m_encoding(encoding) {}

    zelvar::Encoding encoding() const { return m_encoding; }
    bool isUnicode() const;
    bool isUtf16() const { return units() != textlines::Units::Bytes; }
    bool operator==(const DocumentCodec &other) const = default;

    // "Shift-JIS", "UTF-8", "UTF-16LE (BOM)", "EUC-JP", ..., as the status bar shows it.
    QString name() const;
    // The bytes a file in this encoding starts with: its byte-order mark, or none.
    std::string_view mark() const;
    // How the bytes split into lines.
    textlines::Units units() const;
    // The clipboard and drag format that carries the exact bytes of copied text, each line with its
    // own break; one format for an encoding with and without its mark, whose text bytes are the same.
    const char *mimeType() const;

    // The most bytes `units` UTF-16 units of text encode to, a break of the document counted for
    // each unit too.
    qsizetype maxBytes(qsizetype units) const;
    // Decodes one line's bytes; writes at most bytes.size() units to `out`.
    char16_t *decodeTo(std::string_view bytes, char16_t *out) const;
    // Encodes one line; writes at most maxBytes(text.size()) bytes to `out`.
    char *encodeTo(QStringView text, char *out) const;
    QString decode(std::string_view bytes) const;
    QByteArray encode(QStringView text) const;

    // Whether the count of a line's bytes is the sum of its units' (byteLength); not so in
    // ISO-2022-JP, whose escapes depend on the characters around them.
    bool countsByUnit() const { return m_encoding != zelvar::Encoding::Iso2022Jp; }
    // The bytes one UTF-16 unit adds to the encoded text after the unit `previous` (0 at a line's
    // start), where countsByUnit(): in EUC-JP a selector's bytes depend on its character.
    int byteLength(char16_t c, char16_t previous = 0) const;
    // The bytes of one line of text, without its break.
    qsizetype lineBytes(QStringView line) const;
    // Whether a line read in this encoding is written back as the same bytes: always, but for
    // ISO-2022-JP written in another way than this program writes it (other escapes).
    bool keepsLine(std::string_view bytes) const;

    // A character that marks which of two codes its base character was: it is no character of
    // its own (no column, not copied out as text). The Unicode encodings have none.
    bool isMarker(char16_t c) const;

    // Text from outside as the document holds it, with `next` the character that will follow it.
    QString storable(QStringView text, char16_t next = 0) const;
    // A byte that was no character shows as a stand-in.
    bool isStandIn(char16_t c) const;
    // Text put right after a stand-in may be read back
    // fused with it into another character (a Shift-JIS lead byte and "@" read back as "　").
    // How many stand-ins right before `at` in `line` must become "?" for the line to read back as
    // it shows around `at`: 0 when none.
    qsizetype fusedStandIns(QStringView line, qsizetype at) const;

    // A character of a text that this encoding cannot hold, and how often the text holds it.
    struct Unheld {
        char32_t character;
        qsizetype count;
    };
    // The characters of `text`, held in `from` (this encoding when none is given), that would
    // not be written as themselves but as "?", in the order they first appear. A character stored
    // through a customary substitute (WAVE DASH as FULLWIDTH TILDE, ...) counts as held. In
    // Unicode text, the characters the code page 932 family uses for its stand-ins and markers
    // are characters like any other: held only where a marker follows a character with a second
    // code. A byte that was no character is held where this encoding can write it as that byte
    // without changing what the bytes after it mean: not in UTF-16 nor in ISO-2022-JP, where it
    // counts as U+FFFD.
    std::vector<Unheld> unheld(QStringView text, std::optional<DocumentCodec> from = std::nullopt) const;

    // A document's text held in `from` as this encoding holds it: the bytes that were no
    // character stay those bytes, the markers of duplicate codes go when leaving the code page 932
    // family, and a character this encoding cannot hold becomes "?" (a byte that was no
    // character, where unheld() counts it, U+FFFD). Lines are split by '\n'.
    QString convertFrom(QStringView text, const DocumentCodec &from) const;

private:
    // The stand-in of `byte` in this encoding's text, or the character it is as an ASCII byte, or
    // U+FFFD where it cannot stay a byte.
    char16_t standInFor(unsigned char byte, const DocumentCodec &from) const;
    // The byte the unit at `i` of `text` stands in for, or -1.
    int standInByte(QStringView text, qsizetype i) const;

    zelvar::Encoding m_encoding;
};
