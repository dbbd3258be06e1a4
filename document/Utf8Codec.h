#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <string_view>

// Byte-exact conversion between UTF-8 and the text the editor shows.
//
// A byte that is no part of a valid character (a stray or cut-off byte, an overlong form, an
// encoded surrogate, anything above U+10FFFF) decodes to a lone low surrogate, U+DC00 + the byte,
// and NUL to U+DC00, as the Shift-JIS codec shows NUL; each such stand-in encodes back to its
// byte. So do the bytes of U+2029, U+FDD0 and U+FDD1, which the editor's text document would take
// for breaks of its own. Decoding any bytes and encoding the result therefore gives back the same bytes, for a
// Shift-JIS file reopened as UTF-8 too.
class Utf8Codec {
public:
    static constexpr char16_t standInBase = 0xDC00;
    static constexpr bool isStandIn(char16_t c) { return c == standInBase || (c >= 0xDC80 && c <= 0xDCFF); }

    // Decodes bytes as they are; CR and LF stay characters of their own. Writes the characters to
    // `out`, which has room for bytes.size() of them (never more are written), and returns the
    // end of what was written.
    static char16_t *decodeTo(std::string_view bytes, char16_t *out);
    static QString decode(std::string_view bytes);

    // Writes the bytes to `out`, which has room for 3 * text.size() of them, and returns the end
    // of what was written. A lone high surrogate becomes U+FFFD (EF BF BD), a lone low one that
    // is no stand-in '?': neither comes from decoding nor from storable().
    static char *encodeTo(QStringView text, char *out);
    static QByteArray encode(QStringView text);

    // The bytes one UTF-16 unit adds to the encoded text, so that a total can be kept per
    // character: 1, 2 or 3; a high surrogate 3 and a low one 1, so that a pair makes its 4 bytes,
    // a lone high one the 3 of U+FFFD and a stand-in its one byte.
    static constexpr int byteLength(char16_t c)
    {
        if (c < 0x80)
            return 1;
        if (c < 0x800)
            return 2;
        if (c >= 0xD800 && c <= 0xDBFF)
            return 3;
        if (c >= 0xDC00 && c <= 0xDFFF)
            return 1;
        return 3;
    }

    // Text from outside (typing, paste, drop) as the document holds it, so that it reads back as
    // it looks. UTF-8 stores every character: only CR LF or a lone CR becomes LF, and NUL its
    // stand-in. A lone surrogate becomes U+FFFD unless it is a stand-in where the decoder could
    // have made it, with `next` the character that will follow the text (0 for a line break or
    // the end): not one whose byte would start a character with the bytes after it.
    static QString storable(QStringView text, char16_t next = 0);
};
