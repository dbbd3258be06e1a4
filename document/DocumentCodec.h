#pragma once

#include "bytes/Encoding.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <optional>
#include <string_view>
#include <vector>

// The codec of the encoding a document is held in, Shift-JIS or UTF-8: how its bytes become the
// text the editor shows and back, what each character costs in bytes, and what text from outside
// it can hold. Everything that turns the document's text into bytes goes through it.
class DocumentCodec {
public:
    explicit DocumentCodec(zelvar::Encoding encoding = zelvar::Encoding::ShiftJis) : m_encoding(encoding) {}

    zelvar::Encoding encoding() const { return m_encoding; }
    bool isUtf8() const { return m_encoding != zelvar::Encoding::ShiftJis; }
    bool operator==(const DocumentCodec &other) const = default;

    // "Shift-JIS", "UTF-8" or "UTF-8 (BOM)", as the status bar shows it.
    QString name() const;
    // The bytes a file in this encoding starts with: the UTF-8 byte-order mark, or none.
    std::string_view mark() const;
    // The clipboard and drag format that carries the exact bytes of copied text, each line with its
    // own break; one format for both kinds of UTF-8, whose text bytes are the same.
    const char *mimeType() const;

    // The most bytes one UTF-16 unit encodes to.
    int maxBytesPerUnit() const { return isUtf8() ? 3 : 2; }
    // Decodes bytes (without the mark); writes at most bytes.size() units to `out`.
    char16_t *decodeTo(std::string_view bytes, char16_t *out) const;
    // Writes at most maxBytesPerUnit() * text.size() bytes to `out`.
    char *encodeTo(QStringView text, char *out) const;
    QString decode(std::string_view bytes) const;
    QByteArray encode(QStringView text) const;

    // The bytes one UTF-16 unit adds to the encoded text.
    int byteLength(char16_t c) const;
    // A character that marks which of two Shift-JIS codes its base character was: it is no
    // character of its own (no column, not copied out as text). UTF-8 has none.
    bool isMarker(char16_t c) const;

    // Text from outside as the document holds it, with `next` the character that will follow it.
    QString storable(QStringView text, char16_t next = 0) const;
    // A byte that was no character shows as a stand-in.
    bool isStandIn(char16_t c) const;
    // Text put right after a stand-in may be read back
    // joined with it into another character (a Shift-JIS lead byte and "@" read back as "　").
    // How many stand-ins right before `at` in `line` must become "?" for the line to read back as
    // it shows around `at`: 0 when none.
    qsizetype joinedStandIns(QStringView line, qsizetype at) const;

    // A character of a text that this encoding cannot hold, and how often the text holds it.
    struct Unheld {
        char32_t character;
        qsizetype count;
    };
    // The characters of `text`, held in `from` (this encoding when none is given), that would
    // not be written as themselves but as "?", in the order they first appear. Only Shift-JIS
    // lacks characters; a character it stores through a customary substitute (WAVE DASH as
    // FULLWIDTH TILDE, ...) counts as held. In UTF-8 text, the characters Shift-JIS uses for its
    // stand-ins and markers are characters like any other: held only where a marker follows a
    // character with a second code.
    std::vector<Unheld> unheld(QStringView text, std::optional<DocumentCodec> from = std::nullopt) const;

    // A document's text held in `from` as this encoding holds it: the bytes that were no
    // character stay those bytes where they still read back as such, the Shift-JIS markers of
    // duplicate codes go when leaving Shift-JIS, and a character this encoding cannot hold
    // becomes "?". Lines are split by '\n'.
    QString convertFrom(QStringView text, const DocumentCodec &from) const;

private:
    zelvar::Encoding m_encoding;
};
