#include "document/Iso2022JpCodec.h"

#include "document/Cp932Codec.h"

#include <QChar>

#include <algorithm>
#include <optional>

namespace {

constexpr char16_t standIn(unsigned char b)
{
    return char16_t(Cp932Codec::standInBase + b);
}

constexpr bool isJisByte(unsigned char b)
{
    return b >= 0x21 && b <= 0x7E;
}

// Both bytes must have passed isJisByte(), or the index can leave the 94 * 94 tables. The bytes 24
// 22 give 3 * 94 + 1 = 283.
constexpr int codeIndex(unsigned char first, unsigned char second)
{
    return (first - 0x21) * 94 + (second - 0x21);
}

constexpr char16_t yenSign = 0xA5;
constexpr char16_t overline = 0x203E;
constexpr char16_t firstKatakana = 0xFF61;
constexpr char16_t lastKatakana = 0xFF9F;
constexpr char16_t escape = 0x1B;

// In followingBytes(): no more bytes in the line, or bytes that are not known yet.
constexpr int lineEnd = -1;
// Both values are negative, so that no byte, 0 to 255, can be taken for them.
constexpr int unknown = -2;

} // namespace

const Iso2022JpCodec &Iso2022JpCodec::instance()
{
    static const Iso2022JpCodec codec;
    return codec;
}

// One entry for each UTF-16 unit, so that any char16_t can index m_code without a range check.
Iso2022JpCodec::Iso2022JpCodec() : m_code(0x10000, 0)
{
    buildTables();
}

// The order of the steps matters: the stored selectors are chosen from the sorted variants and the
// finished m_code, and the substitutes come last because holds() consults both.
void Iso2022JpCodec::buildTables()
{
    const Cp932Codec &cp932 = Cp932Codec::instance();
    for (int row = 1; row <= 94; ++row) {
        for (int cell = 1; cell <= 94; ++cell) {
            // Rows 1..62 are the lead bytes 81..9F, rows 63..94 E0..EF, two rows to a lead byte.
            const int lead = row <= 62 ? 0x81 + (row - 1) / 2 : 0xE0 + (row - 63) / 2;
            // An odd row takes the trail bytes 40 to 9E without 7F, an even row 9F to FC. Row 16,
            // cell 1 has the lead 0x81 + 15 / 2 = 0x88 and the trail 0x9F, and its JIS code is
            // 3021.
            const int trail = row % 2 != 0 ? cell + (cell <= 63 ? 0x3F : 0x40) : cell + 0x9E;
            const char shiftJis[2] = {char(lead), char(trail)};
            const QString text = cp932.decode(std::string_view(shiftJis, 2));
            if (Cp932Codec::isStandIn(text[0].unicode()))
                continue;
            const int index = (row - 1) * 94 + cell - 1;
            const uint16_t code = uint16_t((row + 0x20) << 8 | (cell + 0x20));
            m_character[index] = text[0].unicode();
            // Two units are a base character and the selector of a duplicate code. The duplicate
            // stays out of m_code, so that the base alone keeps its plain code, if it has one.
            if (text.size() == 2) {
                m_selector[index] = text[1].unicode();
                m_variants.emplace_back(uint32_t(text[0].unicode()) << 16 | text[1].unicode(), code);
            } else {
                m_code[text[0].unicode()] = code;
            }
        }
    }
    std::sort(m_variants.begin(), m_variants.end());

    for (const auto &[key, code] : m_variants) {
        const char16_t base = char16_t(key >> 16);
        // A base with a plain code needs no selector. Of several duplicates of one base the sort
        // puts the lowest selector first, and only that one is taken; the list comes out sorted
        // too.
        if (m_code[base] == 0 && (m_storedSelectors.empty() || m_storedSelectors.back().first != base))
            m_storedSelectors.emplace_back(base, char16_t(key & 0xFFFF));
    }

    for (int c = 0x80; c < 0x10000; ++c) {
        const char16_t unit = char16_t(c);
        // holds() already searches m_substitutes while it grows here. Units are added in ascending
        // order, so each entry so far is below `unit`, the search finds nothing, and the list
        // needs no sorting.
        if (holds(unit) || QChar::isSurrogate(unit))
            continue;
        const QString stored = cp932.storable(QStringView(&unit, 1));
        if (stored.size() == 1 && stored[0] != u'?' && m_code[stored[0].unicode()] != 0)
            m_substitutes.emplace_back(unit, stored[0].unicode());
    }
}

uint16_t Iso2022JpCodec::variantCode(char16_t base, char16_t selector) const
{
    const uint32_t key = uint32_t(base) << 16 | selector;
    // The code 0 sorts before each stored code, so the search stops at the first entry with this
    // key, if there is one.
    const auto it = std::lower_bound(m_variants.begin(), m_variants.end(), std::make_pair(key, uint16_t(0)));
    return it != m_variants.end() && it->first == key ? it->second : 0;
}

char16_t Iso2022JpCodec::storedSelector(char16_t c) const
{
    const auto it = std::lower_bound(m_storedSelectors.begin(), m_storedSelectors.end(), std::make_pair(c, char16_t(0)));
    return it != m_storedSelectors.end() && it->first == c ? it->second : 0;
}

char16_t Iso2022JpCodec::substitute(char16_t c) const
{
    const auto it = std::lower_bound(m_substitutes.begin(), m_substitutes.end(), std::make_pair(c, char16_t(0)));
    return it != m_substitutes.end() && it->first == c ? it->second : 0;
}

bool Iso2022JpCodec::holds(char16_t c) const
{
    return (c != 0 && c < 0x80) || c == yenSign || c == overline || (c >= firstKatakana && c <= lastKatakana)
           || m_code[c] != 0 || Cp932Codec::isStandIn(c) || Cp932Codec::isSelector(c) || storedSelector(c) != 0
           || substitute(c) != 0;
}

// ---------------------------------------------------------------------------------------------
// Decoding

namespace {

// The mode an escape sequence ESC first second selects, if it is one this codec reads.
template <typename Mode>
std::optional<Mode> designation(unsigned char first, unsigned char second)
{
    if (first == '(' && second == 'B')
        return Mode::Ascii;
    if (first == '(' && second == 'J')
        return Mode::Roman;
    if (first == '(' && second == 'I')
        return Mode::Kana;
    // Both sequences lead to the same mode, so the text does not tell which one was read, and the
    // encoder writes ESC $ B for either.
    if (first == '$' && (second == 'B' || second == '@'))
        return Mode::Kanji;
    return std::nullopt;
}

} // namespace

// Each pass uses up one byte, a two-byte code or a three-byte escape, and writes no more units
// than it used bytes. decode() sizes its buffer by that.
char16_t *Iso2022JpCodec::decodeTo(std::string_view bytes, char16_t *dst) const
{
    const auto *src = reinterpret_cast<const unsigned char *>(bytes.data());
    const size_t n = bytes.size();
    Mode mode = Mode::Ascii;
    for (size_t i = 0; i < n; ++i) {
        const unsigned char b = src[i];
        if (b == escape) {
            // With fewer than two bytes after it, ESC is a lone byte. Together with the loop's own
            // step, i += 2 passes the whole sequence.
            if (i + 2 < n) {
                if (const auto selected = designation<Mode>(src[i + 1], src[i + 2])) {
                    mode = *selected;
                    i += 2;
                    continue;
                }
            }
            // An ESC of no sequence is a character in ASCII, as iconv writes it.
            *dst++ = mode == Mode::Ascii ? escape : standIn(b);
            continue;
        }
        switch (mode) {
        case Mode::Ascii:
        case Mode::Roman:
            if (b == 0 || b >= 0x80)
                *dst++ = standIn(b);
            else if (mode == Mode::Roman && b == 0x5C)
                *dst++ = yenSign;
            else if (mode == Mode::Roman && b == 0x7E)
                *dst++ = overline;
            else
                *dst++ = b;
            break;
        // The 63 bytes 21 to 5F map in order onto U+FF61 to U+FF9F, so 31 reads as U+FF71; piece()
        // does the reverse.
        case Mode::Kana:
            *dst++ = b >= 0x21 && b <= 0x5F ? char16_t(firstKatakana + b - 0x21) : standIn(b);
            break;
        case Mode::Kanji:
            // A first byte without a valid second one is shown alone. The next pass reads the
            // other byte afresh, so an ESC there still changes the mode.
            if (isJisByte(b) && i + 1 < n && isJisByte(src[i + 1])) {
                const int index = codeIndex(b, src[i + 1]);
                if (const char16_t c = m_character[index]) {
                    *dst++ = c;
                    if (const char16_t selector = m_selector[index])
                        *dst++ = selector;
                } else {
                    *dst++ = standIn(b);
                    *dst++ = standIn(src[i + 1]);
                }
                // Both bytes are used up even when the code has no character; otherwise the second
                // would be paired with the byte after it.
                ++i;
            } else {
                *dst++ = standIn(b);
            }
            break;
        }
    }
    return dst;
}

QString Iso2022JpCodec::decode(std::string_view bytes) const
{
    QString out(qsizetype(bytes.size()), Qt::Uninitialized);
    char16_t *begin = reinterpret_cast<char16_t *>(out.data());
    out.resize(decodeTo(bytes, begin) - begin);
    return out;
}

// ---------------------------------------------------------------------------------------------
// Encoding

namespace {

// A template, like designation(), because Mode is private to the codec and cannot be named here.
// Each sequence is three bytes long, which the callers pass as a fixed 3.
template <typename Mode>
const char *escapeFor(Mode mode)
{
    switch (mode) {
    case Mode::Ascii:
        break;
    case Mode::Roman:
        return "\x1B(J";
    case Mode::Kanji:
        return "\x1B$B";
    case Mode::Kana:
        return "\x1B(I";
    }
    return "\x1B(B";
}

} // namespace

// A mode other than `current` in the result tells the caller to write an escape first. At least
// one unit is taken in each case, so the callers' loops advance even where no byte is written.
Iso2022JpCodec::Piece Iso2022JpCodec::piece(const char16_t *text, qsizetype at, qsizetype size, Mode current) const
{
    const char16_t c = text[at];
    if (Cp932Codec::isStandIn(c))
        return {current, 1, 1, {char(c - Cp932Codec::standInBase), 0}};
    if (c != 0 && c < 0x80) {
        // As iconv does, JIS Roman goes on for the printable characters it shares with ASCII.
        const bool roman = current == Mode::Roman && c > 0x20 && c < 0x7E && c != 0x5C;
        // After Roman text 'A' stays in Roman, but a space, a control character, a backslash or a
        // tilde goes back to ASCII, the last two because 5C and 7E are other characters in Roman.
        return {roman ? Mode::Roman : Mode::Ascii, 1, 1, {char(c), 0}};
    }
    if (c == yenSign || c == overline)
        return {Mode::Roman, 1, 1, {c == yenSign ? '\x5C' : '\x7E', 0}};
    if (c >= firstKatakana && c <= lastKatakana)
        return {Mode::Kana, 1, 1, {char(c - firstKatakana + 0x21), 0}};
    if (Cp932Codec::isSelector(c))
        return {current, 0, 1, {0, 0}}; // a selector without its character adds nothing
    uint16_t code = 0;
    uint8_t units = 1;
    // A selector counts only if it makes a known duplicate with this character. Otherwise `units`
    // stays 1 and the next call drops the selector.
    if (at + 1 < size && Cp932Codec::isSelector(text[at + 1]))
        if ((code = variantCode(c, text[at + 1])))
            units = 2;
    if (code == 0)
        code = m_code[c];
    // Without a plain code the character is written as its duplicate even where the text lacks the
    // selector; storable() adds the selector so that the text reads back unchanged.
    if (code == 0)
        if (const char16_t selector = storedSelector(c))
            code = variantCode(c, selector);
    if (code != 0)
        return {Mode::Kanji, 2, units, {char(code >> 8), char(code & 0xFF)}};
    // The two halves are taken together, so that a character beyond U+FFFF gives one '?' and not
    // two.
    if (QChar::isHighSurrogate(c) && at + 1 < size && QChar::isLowSurrogate(text[at + 1]))
        units = 2;
    return {current == Mode::Roman ? Mode::Roman : Mode::Ascii, 1, units, {'?', 0}};
}

// Writing, measuring and the round-trip test share this loop and differ only in `write`, so their
// byte counts agree. 'A', the code 3021 and 'B' give 1 + 3 + 2 + 3 + 1 = 10 bytes, within
// maxBytes(3) = 18.
template <typename Write>
void Iso2022JpCodec::encodeWith(QStringView text, Write &&write) const
{
    const char16_t *chars = text.utf16();
    const qsizetype size = text.size();
    Mode mode = Mode::Ascii;
    for (qsizetype i = 0; i < size;) {
        const Piece p = piece(chars, i, size, mode);
        if (p.mode != mode) {
            write(escapeFor(p.mode), 3);
            mode = p.mode;
        }
        write(p.bytes, p.size);
        i += p.units;
    }
    if (mode != Mode::Ascii)
        write(escapeFor(Mode::Ascii), 3);
}

char *Iso2022JpCodec::encodeTo(QStringView text, char *dst) const
{
    encodeWith(text, [&](const char *bytes, int n) { dst = std::copy_n(bytes, n, dst); });
    return dst;
}

QByteArray Iso2022JpCodec::encode(QStringView text) const
{
    QByteArray out(maxBytes(text.size()), Qt::Uninitialized);
    out.resize(encodeTo(text, out.data()) - out.data());
    return out;
}

qsizetype Iso2022JpCodec::lineBytes(QStringView line) const
{
    qsizetype total = 0;
    encodeWith(line, [&](const char *, int n) { total += n; });
    return total;
}

bool Iso2022JpCodec::roundTrips(std::string_view line) const
{
    // Without an escape a line stays in ASCII mode, where every byte is written back as it is:
    // most lines of a source file, checked without decoding them.
    if (line.find('\x1b') == std::string_view::npos)
        return true;
    const QString text = decode(line);
    size_t at = 0;
    bool same = true;
    encodeWith(text, [&](const char *bytes, int n) {
        // The length is tested before the bytes, so that longer output is not compared past the
        // end of the line.
        same = same && at + n <= line.size() && std::equal(bytes, bytes + n, line.data() + at);
        at += n;
    });
    // Output that matches but stops early fails too: a redundant ESC ( B is read and not written
    // back.
    return same && at == line.size();
}

// ---------------------------------------------------------------------------------------------
// Text from outside

QString Iso2022JpCodec::storable(QStringView text, char16_t next) const
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const char16_t following = i + 1 < text.size() ? text[i + 1].unicode() : 0;
        if (c == u'\r') {
            out += u'\n';
            if (following == u'\n')
                ++i;
        } else if (Cp932Codec::isSelector(c)) {
            // Judged against the last character put out, which may be a substitute for the one in
            // the input.
            const bool marksDuplicate = !out.isEmpty() && variantCode(out.back().unicode(), c) != 0;
            out += marksDuplicate ? QChar(c) : QChar(u'?');
        } else if (QChar::isLowSurrogate(c) && i > 0 && QChar::isHighSurrogate(text[i - 1].unicode())) {
            // the pair already became one '?'
        } else if (const char16_t selector = storedSelector(c)) {
            // The selector is added here only where the next pass will not add a fitting one from
            // the input.
            out += QChar(c);
            // Unless a selector of another duplicate follows, the character is stored as the
            // duplicate that JIS X 0208 has.
            if (!Cp932Codec::isSelector(following) || variantCode(c, following) == 0)
                out += QChar(selector);
        } else if (const char16_t substituted = substitute(c)) {
            out += QChar(substituted);
        } else if (c != 0 && holds(c)) {
            out += QChar(c);
        } else {
            out += u'?';
        }
    }

    char16_t *chars = reinterpret_cast<char16_t *>(out.data());
    const qsizetype size = out.size();
    // Replacements are made in place, unit for unit, so the line ends stay valid. Only the last
    // line can be followed by `next`.
    for (qsizetype start = 0; start <= size;) {
        const qsizetype end = std::find(chars + start, chars + size, u'\n') - chars;
        keepReadableStandIns(chars + start, end - start, end == size ? next : 0);
        start = end + 1;
    }
    return out;
}

// Runs the encoder ahead without writing. `mode` is a copy that follows the escapes, so the result
// may itself begin an escape: in Kanji mode at the end of a line it is 1B 28.
std::array<int, 2> Iso2022JpCodec::followingBytes(const char16_t *chars, qsizetype from, qsizetype size, Mode mode,
                                                  char16_t next) const
{
    std::array<int, 2> bytes{lineEnd, lineEnd};
    size_t count = 0;
    const auto add = [&](const char *b, int n) {
        for (int k = 0; k < n && count < bytes.size(); ++k)
            bytes[count++] = static_cast<unsigned char>(b[k]);
    };
    const auto addPiece = [&](const Piece &p) {
        if (p.mode != mode) {
            add(escapeFor(p.mode), 3);
            mode = p.mode;
        }
        add(p.bytes, p.size);
    };
    for (qsizetype i = from; i < size && count < bytes.size();) {
        const Piece p = piece(chars, i, size, mode);
        addPiece(p);
        i += p.units;
    }
    if (count < bytes.size()) {
        if (next == 0 || next == u'\n') {
            if (mode != Mode::Ascii)
                add(escapeFor(Mode::Ascii), 3);
            return bytes;
        }
        addPiece(piece(&next, 0, 1, mode));
        // What comes after `next` is not known.
        std::fill(bytes.begin() + count, bytes.end(), unknown);
    }
    return bytes;
}

void Iso2022JpCodec::keepReadableStandIns(char16_t *chars, qsizetype size, char16_t next) const
{
    // Whether ESC and the bytes after it read as an escape sequence.
    const auto startsSequence = [](const std::array<int, 2> &after) {
        // In doubt the answer is yes, so an ESC that unknown text might complete is given up.
        // Before "(B" it starts a sequence, before "(X" it does not.
        if (after[0] == unknown)
            return true;
        if (after[0] != '(' && after[0] != '$')
            return false;
        return after[1] == unknown || designation<Mode>(after[0], static_cast<unsigned char>(after[1])).has_value();
    };

    Mode mode = Mode::Ascii;
    for (qsizetype i = 0; i < size;) {
        const char16_t c = chars[i];
        // A plain ESC is written in ASCII mode whatever the mode before it, so the bytes after it
        // are foreseen from ASCII.
        if (c == escape && startsSequence(followingBytes(chars, i + 1, size, Mode::Ascii, next))) {
            chars[i] = u'?';
        } else if (Cp932Codec::isStandIn(c) && c != standIn(0) && c < standIn(0x80)) {
            // A byte below 0x80 reads as a stand-in only where it is no character of the mode.
            const unsigned char b = static_cast<unsigned char>(c - Cp932Codec::standInBase);
            const auto after = followingBytes(chars, i + 1, size, mode, next);
            bool kept = false;
            if (b == escape) {
                kept = mode != Mode::Ascii && !startsSequence(after);
            } else if (mode == Mode::Kana) {
                kept = b < 0x21 || b > 0x5F;
            } else if (mode == Mode::Kanji && isJisByte(b)) {
                // Read with the byte after it as one code: kept alone before an escape or the
                // end of the line, and with a stand-in after it where the two are a code without
                // a character, which the decoder shows as two stand-ins.
                const int second = after[0];
                if (second == lineEnd || (second >= 0 && !isJisByte(static_cast<unsigned char>(second)))) {
                    kept = true;
                } else if (second >= 0 && i + 1 < size && chars[i + 1] == standIn(static_cast<unsigned char>(second))
                           && m_character[codeIndex(b, static_cast<unsigned char>(second))] == 0) {
                    i += 2;
                    continue;
                }
            } else if (mode == Mode::Kanji) {
                kept = true; // no byte of a code
            }
            if (!kept)
                chars[i] = u'?';
        }
        const Piece p = piece(chars, i, size, mode);
        mode = p.mode;
        i += p.units;
    }
}
