/*
 * Tests the ISO-2022-JP codec in both directions, taking expected values from the C library's
 * iconv, from the Shift-JIS codec and from bytes written out by hand. Bytes are decoded to text
 * and encoded again, and the result is compared with the bytes it began with; roundTrips has to
 * predict the outcome. Further suites hold lineBytes to the size of the encoded line and check
 * that storable reduces outside text to something that survives encoding. Tables of cases pin
 * single rules, while random lines from fixed seeds try mixtures the tables lack. Each test builds
 * its own input, so they need no order.
 */
#include "document/Iso2022JpCodec.h"

#include "document/Cp932Codec.h"
#include "tests/unit/CodecTestHelpers.h"

#include <QChar>
#include <QList>

#include <gtest/gtest.h>

#include <iconv.h>

#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <string_view>

namespace {

const Iso2022JpCodec &codec()
{
    return Iso2022JpCodec::instance();
}

// The C library's conversion of the whole input, its closing reset included; none where it
// refuses a character.
std::optional<std::string> iconvConvert(std::string_view in, const char *to, const char *from)
{
    // iconv_open takes the target encoding first and the source second, the same order as this
    // function's parameters.
    iconv_t cd = iconv_open(to, from);
    // Failure comes back as -1 cast to the handle type, not as null. An encoding that the C
    // library lacks therefore gives the same empty result as a refused character.
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    // Short runs in changing modes can take more bytes than the UTF-8 they come from, because each
    // change costs a three-byte escape sequence. "a漢" is 4 bytes of UTF-8 and gets 32 bytes here,
    // of which it needs 9. If the buffer were too small, iconv would fail and the text would look
    // refused.
    std::string out(in.size() * 4 + 16, '\0');
    // iconv takes a pointer to non-const input although it only reads the bytes; what it changes
    // are the pointers and the counts of bytes left.
    char *inPtr = const_cast<char *>(in.data());
    size_t inLeft = in.size();
    char *outPtr = out.data();
    size_t outLeft = out.size();
    // The second call, with null input, writes what returns the output to its initial state: after
    // a kanji that is ESC ( B. It has to come after the conversion and before the handle is
    // closed, and the && skips it when the conversion failed or left input over.
    const bool ok = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != size_t(-1) && inLeft == 0
                    && iconv(cd, nullptr, nullptr, &outPtr, &outLeft) != size_t(-1);
    iconv_close(cd);
    if (!ok)
        return std::nullopt;
    // outPtr now stands just past the last byte written, so this cuts off the unused zeros of the
    // buffer but keeps any NUL that belongs to the converted text.
    out.resize(size_t(outPtr - out.data()));
    return out;
}

std::string iconvFromUtf8(const char *utf8, const char *to)
{
    const auto out = iconvConvert(utf8, to, "UTF-8");
    // An ASSERT macro cannot be used here because the function returns a value. The refusal is
    // recorded as a failure and the test goes on with an empty string.
    EXPECT_TRUE(out.has_value()) << "iconv refuses " << utf8 << " in " << to;
    return out.value_or("");
}

// The Shift-JIS code of a JIS X 0208 code.
std::string shiftJisOf(int row, int cell)
{
    // Two JIS rows share one lead byte, the odd row taking the lower trail bytes and the even row
    // those from 0x9F. Leads jump from 0x9F to 0xE0 after row 62, and odd rows skip trail 0x7F, so
    // cell 63 gives 0x7E and cell 64 gives 0x80. For 漢, row 20 and cell 33, the lead is 0x81 + 9 =
    // 0x8A and the trail 0x21 + 0x9E = 0xBF.
    const int lead = row <= 62 ? 0x81 + (row - 1) / 2 : 0xE0 + (row - 63) / 2;
    const int trail = row % 2 != 0 ? cell + (cell <= 63 ? 0x3F : 0x40) : cell + 0x9E;
    return bytesOf({lead, trail});
}

// Builds a whole canonical line holding one two-byte code: the switch to kanji, the code and the
// reset to ASCII. Row and cell count from 1 to 94 and are moved up by 0x20, so row 20, cell 33
// becomes the bytes 34 41, which are "4A" in ASCII.
std::string kanjiLine(int row, int cell)
{
    return "\x1B$B" + bytesOf({row + 0x20, cell + 0x20}) + "\x1B(B";
}

// A line of up to 24 pieces, each an escape sequence this codec reads, an unknown one, or a byte
// that means something in one of the modes.
std::string randomLine(std::mt19937 &random)
{
    // The same piece means different things by mode: "4A" is two letters in ASCII but 漢 after ESC
    // $ B, and "xx" is an undefined code there. No piece holds a line break, so the result stays a
    // single line. The NUL needs its explicit length, since a view made from a plain literal would
    // end before it.
    static const std::string_view pieces[] = {
        "\x1B(B", "\x1B(J", "\x1B(I", "\x1B$B", "\x1B$@", "\x1B$A", "\x1B", "\x1B(", "4A", "-!", "-p", "y!",
        ")!", "xx", "a", " ", "\t", "\\", "~", "(", "$", "B", "1", "_", "`", "\x7F", std::string_view("\0", 1),
        "\x80", "\xB1", "\xFF"};
    std::uniform_int_distribution<int> length(0, 24);
    // The distribution includes both of its bounds, hence the last index and not the size.
    std::uniform_int_distribution<size_t> pick(0, std::size(pieces) - 1);
    std::string line;
    for (int i = length(random); i > 0; --i)
        line += pieces[pick(random)];
    return line;
}

// ---------------------------------------------------------------------------------------------
// Files the C library writes

struct IconvCase {
    const char *name;
    const char *utf8;
};

// GoogleTest finds this overload by the parameter's type and prints the case name in failure
// messages instead of the raw bytes of the struct. The other case types below have one for the
// same reason.
void PrintTo(const IconvCase &c, std::ostream *out)
{
    *out << c.name;
}

class Iso2022JpIconvTest : public testing::TestWithParam<IconvCase> {};

// The decoded text is compared with what the Shift-JIS codec reads, not with the UTF-8 literal,
// because some characters come back as substitutes: 〜 goes in as U+301C and is read as U+FF5E. The
// last check starts from that Shift-JIS reading, so text loaded from a Shift-JIS file has to give
// exactly the bytes iconv writes.
TEST_P(Iso2022JpIconvTest, RoundTripsAndReadsAsTheShiftJisFormReads)
{
    const std::string iso = iconvFromUtf8(GetParam().utf8, "ISO-2022-JP");
    const std::string shiftJis = iconvFromUtf8(GetParam().utf8, "CP932");
    EXPECT_TRUE(codec().roundTrips(iso)) << hex(iso);
    EXPECT_EQ(bytesOf(codec().encode(codec().decode(iso))), iso) << hex(iso);
    EXPECT_EQ(codec().decode(iso), Cp932Codec::instance().decode(shiftJis)) << hex(iso);
    EXPECT_EQ(bytesOf(codec().encode(Cp932Codec::instance().decode(shiftJis))), iso) << hex(iso);
}

// The lambda turns each case name into part of the test name, so names must be unique within a
// suite and hold only letters, digits and underscores. The same goes for the other tables.
INSTANTIATE_TEST_SUITE_P(
    Lines, Iso2022JpIconvTest,
    testing::Values(IconvCase{"empty", ""}, IconvCase{"ascii", "int main() { return 0; }"},
                    IconvCase{"kanji_kana_punctuation", "漢字かなカナ、〜"},
                    IconvCase{"code_with_kanji_names", "値 = 旧値;"},
                    IconvCase{"kanji_at_both_ends", "漢a漢"},
                    IconvCase{"codes_mapped_apart_from_shift_jis", "〜‖−¢£¬―＼"},
                    IconvCase{"symbols_greek_cyrillic_lines", "※→∀αΩБя─┼"},
                    IconvCase{"level_two_kanji_and_1990_additions", "鴎熙凜堯槇遙瑤"},
                    IconvCase{"controls", "\t\x0E\x0F\x7F end"},
                    IconvCase{"escape_character_after_kanji", "色\x1B[31m赤\x1B[0m"},
                    IconvCase{"backslash_and_tilde", "C:\\dir ~/file"}),
    [](const auto &info) { return std::string(info.param.name); });

// Every character of the Basic Multilingual Plane that iconv writes in ISO-2022-JP, but for the
// line breaks and ESC, whose text can spell an escape sequence.
QString charactersIconvWrites()
{
    iconv_t cd = iconv_open("ISO-2022-JP", "UTF-16LE");
    EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));
    QString written;
    for (int c = 1; c < 0x10000; ++c) {
        // A surrogate alone is not valid UTF-16, so it could not be converted as a single unit.
        if (c == '\n' || c == '\r' || c == 0x1B || QChar::isSurrogate(char32_t(c)))
            continue;
        // UTF-16LE wants the low byte first: U+6F22 becomes 22 6F.
        char in[2] = {char(c & 0xFF), char(c >> 8)};
        char out[16];
        char *inPtr = in;
        size_t inLeft = sizeof in;
        char *outPtr = out;
        size_t outLeft = sizeof out;
        // One handle serves the whole loop, and a kanji would leave it in kanji mode. Resetting it
        // first, with the output discarded, makes each character start from ASCII.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != size_t(-1))
            written += QChar(char16_t(c));
    }
    iconv_close(cd);
    return written;
}

TEST(Iso2022JpCodec, EveryLineIconvWritesRoundTrips)
{
    // The repeated letters, spaces, yen signs, overlines and kanji take up more places in a pool
    // made up mostly of two-byte characters, which favours lines that change between ASCII, JIS
    // Roman and kanji.
    const QString pool = charactersIconvWrites() + QStringLiteral("a a a ¥¥‾‾ 漢漢");
    // With a fixed seed, a line that fails turns up again on the next run.
    std::mt19937 random(1468);
    for (int round = 0; round < 20000; ++round) {
        const QString text = randomText(pool, random, 24);
        const std::string iso = iconvConvert(text.toStdString(), "ISO-2022-JP", "UTF-8").value_or("");
        EXPECT_TRUE(codec().roundTrips(iso)) << hex(iso);
    }
}

struct RomanCase {
    const char *name;
    const char *utf8;
    QString text;
};

void PrintTo(const RomanCase &c, std::ostream *out)
{
    *out << c.name;
}

class Iso2022JpRomanTest : public testing::TestWithParam<RomanCase> {};

// JIS Roman has ¥ at 5C and ‾ at 7E, where ASCII has the backslash and the tilde, so the escape
// sequence in force decides what those two bytes mean. The expected text is written out in each
// case, not taken from a Shift-JIS form.
TEST_P(Iso2022JpRomanTest, YenSignAndOverlineRoundTripThroughJisRoman)
{
    const std::string iso = iconvFromUtf8(GetParam().utf8, "ISO-2022-JP");
    EXPECT_TRUE(codec().roundTrips(iso)) << hex(iso);
    EXPECT_EQ(codec().decode(iso), GetParam().text) << hex(iso);
    EXPECT_EQ(bytesOf(codec().encode(GetParam().text)), iso);
}

// These cases fix when Roman mode is left. A backslash after ¥ needs ASCII again, since 5C would
// read as another ¥, and so does a tilde after ‾. The space after ¥ is covered separately because
// the encoder does not write it in Roman mode.
INSTANTIATE_TEST_SUITE_P(
    Lines, Iso2022JpRomanTest,
    testing::Values(RomanCase{"yen_then_letters", "¥100", QStringLiteral("¥100")},
                    RomanCase{"yen_then_space", "¥ 100", QStringLiteral("¥ 100")},
                    RomanCase{"yen_then_backslash", "¥a\\b", QStringLiteral("¥a\\b")},
                    RomanCase{"overline_then_tilde", "‾~", QStringLiteral("‾~")},
                    RomanCase{"kanji_then_yen", "漢¥", QStringLiteral("漢¥")},
                    RomanCase{"yen_then_kanji", "¥漢", QStringLiteral("¥漢")}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Iso2022JpCodec, CircledDigitInTheMicrosoftFormRoundTripsAndMatchesShiftJis)
{
    // iconv has no ①: NEC row 13 is written as the Microsoft form does, ESC $ B 2D 21.
    const char *utf8 = "「漢字かなカナ、〜①」値 = 旧値;";
    const std::string iso = bytesOf({0x1B, '$', 'B', 0x21, 0x56, 0x34, 0x41, 0x3B, 0x7A, 0x24, 0x2B, 0x24, 0x4A,
                                     0x25, 0x2B, 0x25, 0x4A, 0x21, 0x22, 0x21, 0x41, 0x2D, 0x21, 0x21, 0x57, 0x43,
                                     0x4D, 0x1B, '(', 'B', ' ', '=', ' ', 0x1B, '$', 'B', 0x35, 0x6C, 0x43, 0x4D,
                                     0x1B, '(', 'B', ';'});
    std::string withoutCircledDigit = iso;
    // Taking the two bytes of ① out of the hand-written line leaves text that iconv can write, so
    // the rest of the byte list is checked against the C library before the codec is tested with
    // it.
    withoutCircledDigit.erase(withoutCircledDigit.find("\x2D\x21"), 2);
    EXPECT_EQ(iconvFromUtf8("「漢字かなカナ、〜」値 = 旧値;", "ISO-2022-JP"), withoutCircledDigit);

    const std::string shiftJis = iconvFromUtf8(utf8, "CP932");
    EXPECT_TRUE(codec().roundTrips(iso));
    EXPECT_EQ(codec().decode(iso), Cp932Codec::instance().decode(shiftJis));
    EXPECT_EQ(bytesOf(codec().encode(Cp932Codec::instance().decode(shiftJis))), iso);
}

struct KatakanaCase {
    const char *name;
    const char *utf8;
    std::string iso;
};

void PrintTo(const KatakanaCase &c, std::ostream *out)
{
    *out << c.name;
}

class Iso2022JpKatakanaTest : public testing::TestWithParam<KatakanaCase> {};

// The expected bytes are first confirmed with iconv's ISO-2022-JP-3, then the codec is held to
// them. The text itself comes by way of CP932, so it has the characters a Shift-JIS file would
// give.
TEST_P(Iso2022JpKatakanaTest, IsWrittenAsIconvWritesItsSevenBitKatakana)
{
    const KatakanaCase &c = GetParam();
    // ISO-2022-JP-3 writes half-width katakana, and everything else of these lines, as this codec does.
    EXPECT_EQ(iconvFromUtf8(c.utf8, "ISO-2022-JP-3"), c.iso);
    const QString text = Cp932Codec::instance().decode(iconvFromUtf8(c.utf8, "CP932"));
    EXPECT_EQ(bytesOf(codec().encode(text)), c.iso);
    EXPECT_EQ(codec().decode(c.iso), text);
    EXPECT_TRUE(codec().roundTrips(c.iso));
}

INSTANTIATE_TEST_SUITE_P(
    Lines, Iso2022JpKatakanaTest,
    testing::Values(KatakanaCase{"alone", "ｱｲｳ", "\x1B(I123\x1B(B"},
                    KatakanaCase{"first_and_last", "｡ﾟ", "\x1B(I!_\x1B(B"},
                    KatakanaCase{"between_ascii", "a ｶﾞ b", "a \x1B(I6^\x1B(B b"},
                    KatakanaCase{"to_kanji_and_back_directly", "ｱ漢ｲ", "\x1B(I1\x1B$B4A\x1B(I2\x1B(B"}),
    [](const auto &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Every JIS X 0208 code

TEST(Iso2022JpCodecCodes, EveryCodeReadsAsItsShiftJisCodeAndIsWrittenBack)
{
    const Cp932Codec &cp932 = Cp932Codec::instance();
    for (int row = 1; row <= 94; ++row) {
        for (int cell = 1; cell <= 94; ++cell) {
            const std::string line = kanjiLine(row, cell);
            const QString shiftJisText = cp932.decode(shiftJisOf(row, cell));
            const QString text = codec().decode(line);
            if (Cp932Codec::isStandIn(shiftJisText[0].unicode())) {
                EXPECT_EQ(text, units({standIn(row + 0x20), standIn(cell + 0x20)})) << hex(line);
                continue;
            }
            EXPECT_EQ(text, shiftJisText) << hex(line);
            EXPECT_EQ(bytesOf(codec().encode(text)), line) << hex(line);
            EXPECT_TRUE(codec().roundTrips(line)) << hex(line);
        }
    }
}

TEST(Iso2022JpCodecCodes, DiffersFromIconvsReadingOnlyWhereShiftJisMapsTheCodeElsewhere)
{
    // Row and cell arithmetic checked against the C library's own JIS X 0208 table.
    std::string differing;
    for (int row = 1; row <= 94; ++row) {
        for (int cell = 1; cell <= 94; ++cell) {
            const std::string line = kanjiLine(row, cell);
            const auto utf16 = iconvConvert(line, "UTF-16LE", "ISO-2022-JP");
            // Codes that iconv refuses are left out, as are those that do not come out as exactly
            // one UTF-16 unit.
            if (!utf16 || utf16->size() != 2)
                continue;
            // The casts to uint8_t keep a byte of 0x80 or more from being sign-extended and
            // filling the high bits. The shift binds tighter than the bitwise or, so the second
            // byte becomes the high half.
            const char16_t c = char16_t(uint8_t((*utf16)[0]) | uint8_t((*utf16)[1]) << 8);
            // substr(3, 2) below skips the three bytes of ESC $ B and keeps only the code.
            if (codec().decode(line) != QString(QChar(c)))
                differing += hex(std::string_view(line).substr(3, 2));
        }
    }
    // These are the codes of 〜, ‖, −, ¢, £ and ¬, which the codec reads as the Shift-JIS
    // substitutes. Any slip in the arithmetic for row and cell would add further codes to the
    // list.
    EXPECT_EQ(differing, "21 41 21 42 21 5D 21 71 21 72 22 4C ");
}

struct DuplicateCase {
    const char *name;
    std::string line;
    QString text;
};

void PrintTo(const DuplicateCase &c, std::ostream *out)
{
    *out << c.name;
}

class Iso2022JpDuplicateTest : public testing::TestWithParam<DuplicateCase> {};

// Some characters have more than one code. U+FE00 after the character marks the further one, so
// that encode can pick it again: 22 62 reads as U+2252 alone and 2D 70 as U+2252 with U+FE00.
// Without the mark both would be written as the same code and the line would change on saving.
TEST_P(Iso2022JpDuplicateTest, KeepsWhichOfTheCodesItWas)
{
    EXPECT_EQ(codec().decode(GetParam().line), GetParam().text);
    EXPECT_EQ(bytesOf(codec().encode(GetParam().text)), GetParam().line);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, Iso2022JpDuplicateTest,
    testing::Values(DuplicateCase{"row2_approx_equal", "\x1B$B\x22\x62\x1B(B", units({0x2252})},
                    DuplicateCase{"nec_row13_approx_equal", "\x1B$B\x2D\x70\x1B(B", units({0x2252, 0xFE00})},
                    DuplicateCase{"nec_selected_ibm_kanji", "\x1B$B\x79\x21\x1B(B", units({0x7E8A, 0xFE00})},
                    DuplicateCase{"nec_selected_not_sign", "\x1B$B\x7C\x7B\x1B(B", units({0xFFE2, 0xFE00})}),
    [](const auto &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Bytes that are no character, and lines written otherwise than canonically

struct DecodeCase {
    const char *name;
    std::string bytes;
    QString text;
    bool roundTrips;
};

void PrintTo(const DecodeCase &c, std::ostream *out)
{
    *out << c.name;
}

class Iso2022JpDecodeTest : public testing::TestWithParam<DecodeCase> {};

TEST_P(Iso2022JpDecodeTest, DecodesAndTellsWhetherTheLineRoundTrips)
{
    const DecodeCase &c = GetParam();
    EXPECT_EQ(codec().decode(c.bytes), c.text);
    EXPECT_EQ(codec().roundTrips(c.bytes), c.roundTrips);
    // This ties the flag to its meaning: a line round-trips exactly when encoding its text gives
    // the same bytes. The expected text is encoded here, so a false flag also demands that the
    // bytes really differ.
    EXPECT_EQ(bytesOf(codec().encode(c.text)) == c.bytes, c.roundTrips) << hex(bytesOf(codec().encode(c.text)));
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, Iso2022JpDecodeTest,
    testing::Values(
        DecodeCase{"high_bytes_in_ascii", "a\x80\xB1\xFF", units({'a', standIn(0x80), standIn(0xB1), standIn(0xFF)}), true},
        DecodeCase{"nul", bytesOf({'a', 0}), units({'a', standIn(0)}), true},
        DecodeCase{"high_byte_in_kanji", "\x1B$B4A\xFF" "4A\x1B(B", units({0x6F22, standIn(0xFF), 0x6F22}), true},
        DecodeCase{"odd_byte_before_reset", "\x1B$B4A4\x1B(B", units({0x6F22, standIn('4')}), true},
        DecodeCase{"odd_byte_before_katakana", "\x1B$B4A4\x1B(I1\x1B(B", units({0x6F22, standIn('4'), 0xFF71}), true},
        DecodeCase{"space_in_kanji", "\x1B$B4A 4A\x1B(B", units({0x6F22, standIn(' '), 0x6F22}), true},
        DecodeCase{"undefined_code_in_kanji", "\x1B$B4Axx\x1B(B", units({0x6F22, standIn('x'), standIn('x')}), true},
        DecodeCase{"undefined_code_alone", "\x1B$Bxx\x1B(B", units({standIn('x'), standIn('x')}), false},
        DecodeCase{"unknown_escape_in_ascii", "\x1B[0m", units({0x1B, '[', '0', 'm'}), true},
        DecodeCase{"escape_cut_off", "a\x1B$", units({'a', 0x1B, '$'}), true},
        DecodeCase{"unknown_escape_in_kanji", "\x1B$B4A\x1B" "4A\x1B(B", units({0x6F22, standIn(0x1B), 0x6F22}), true},
        DecodeCase{"unknown_escape_in_roman", "\x1B(J\\\x1Bx\x1B(B", units({0xA5, standIn(0x1B), 'x'}), true},
        DecodeCase{"katakana", "\x1B(I!_\x1B(B", units({0xFF61, 0xFF9F}), true},
        DecodeCase{"byte_outside_katakana", "\x1B(I1`\x1B(B", units({0xFF71, standIn('`')}), true},
        DecodeCase{"roman", "\x1B(J\\~a\x1B(B", units({0xA5, 0x203E, 'a'}), true},
        DecodeCase{"katakana_to_roman_directly", "\x1B(I1\x1B(J\\\x1B(B", units({0xFF71, 0xA5}), true},
        DecodeCase{"roman_for_plain_letters", "\x1B(Ja\x1B(B", units({'a'}), false},
        DecodeCase{"space_in_roman", "\x1B(J\\ \x1B(B", units({0xA5, ' '}), false},
        DecodeCase{"jis_c_6226", "\x1B$@4A\x1B(B", units({0x6F22}), false},
        DecodeCase{"missing_reset", "\x1B$B4A", units({0x6F22}), false},
        DecodeCase{"missing_reset_after_katakana", "\x1B(I1", units({0xFF71}), false},
        DecodeCase{"redundant_reset", "\x1B(Ba", units({'a'}), false},
        DecodeCase{"redundant_designation", "\x1B$B4A\x1B$B4A\x1B(B", units({0x6F22, 0x6F22}), false},
        DecodeCase{"empty_kanji_run", "a\x1B$B\x1B(B", units({'a'}), false},
        DecodeCase{"kanji_to_katakana_through_ascii", "\x1B$B4A\x1B(B\x1B(I1\x1B(B", units({0x6F22, 0xFF71}), false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Iso2022JpCodec, StandInsOfBytesOutsideEveryModeAreWrittenRawWithoutAChangeOfMode)
{
    for (int b = 0x80; b < 0x100; ++b) {
        const QString text = units({0x6F22, standIn(b), 0x6F22});
        EXPECT_EQ(bytesOf(codec().encode(text)), "\x1B$B4A" + bytesOf({b}) + "4A\x1B(B") << "byte " << b;
    }
}

TEST(Iso2022JpCodec, DecodeWritesNoMoreUnitsThanBytesAndEncodeNoMoreThanMaxBytes)
{
    std::mt19937 random(50220);
    for (int round = 0; round < 3000; ++round) {
        const std::string line = randomLine(random);
        const QString text = codec().decode(line);
        EXPECT_LE(text.size(), qsizetype(line.size())) << hex(line);
        EXPECT_LE(codec().encode(text).size(), Iso2022JpCodec::maxBytes(text.size())) << hex(line);
        // roundTrips is compared with a real decode and encode, on malformed lines as much as on
        // canonical ones.
        EXPECT_EQ(codec().roundTrips(line), bytesOf(codec().encode(text)) == line) << hex(line);
    }
}

// ---------------------------------------------------------------------------------------------
// Byte count without encoding

struct LengthCase {
    const char *name;
    QString text;
};

void PrintTo(const LengthCase &c, std::ostream *out)
{
    *out << c.name;
}

class Iso2022JpLineBytesTest : public testing::TestWithParam<LengthCase> {};

// The count has to include the escape sequences and the closing reset: 漢字 is 3 + 4 + 3 = 10 bytes.
TEST_P(Iso2022JpLineBytesTest, IsTheSizeOfTheEncodedLine)
{
    const QString &text = GetParam().text;
    const QByteArray bytes = codec().encode(text);
    EXPECT_EQ(codec().lineBytes(text), bytes.size()) << hex(bytesOf(bytes));
    EXPECT_LE(bytes.size(), Iso2022JpCodec::maxBytes(text.size()));
}

// The texts need not be storable. For characters without a code, lone surrogates and stray
// selectors, lineBytes must still agree with whatever encode writes.
INSTANTIATE_TEST_SUITE_P(
    Texts, Iso2022JpLineBytesTest,
    testing::Values(LengthCase{"empty", QString()}, LengthCase{"ascii", QStringLiteral("abc")},
                    LengthCase{"kanji", QStringLiteral("漢字")},
                    LengthCase{"alternating_modes", QStringLiteral("a漢bｱ¥c‾漢ｲd")},
                    LengthCase{"ends_in_kanji", QStringLiteral("a漢")},
                    LengthCase{"ends_in_katakana", QStringLiteral("ｱ")},
                    LengthCase{"ends_in_roman", QStringLiteral("¥abc")},
                    LengthCase{"duplicate_with_selector", units({0x2252, 0xFE00, 0x2252})},
                    LengthCase{"stray_selector", units({'a', 0xFE00, 0x6F22, 0xFE0F})},
                    LengthCase{"ibm_kanji_through_its_duplicate", units({0x7E8A})},
                    LengthCase{"no_code", QStringLiteral("café 😀") + units({0xE000, 0})},
                    LengthCase{"lone_surrogates", units({0xD83D, 'a', 0xDE00, 0x6F22, 0xD83D})},
                    LengthCase{"stand_ins_in_every_mode",
                               units({standIn(0x80), 0x6F22, standIn(0x1B), standIn('4'), 0xFF71, standIn(0xFF),
                                      0xA5, standIn(0x80)})}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Iso2022JpCodec, LineBytesIsTheSizeOfAnyEncodedText)
{
    const QString pool = units({0, 'a', ' ', '?', 0x1B, '(', 'B', 0x5C, 0x7E, 0xA5, 0x203E, 0xE9, 0x2252, 0x7E8A,
                                0xFFE2, 0x3042, 0xFF71, 0xFF9F, 0x301C, 0xE000, 0xFE00, 0xFE01, 0xD83D, 0xDE00,
                                standIn(0x00), standIn(0x1B), standIn('4'), standIn(0x80), standIn(0xFF)});
    std::mt19937 random(2022);
    for (int round = 0; round < 3000; ++round) {
        const QString text = randomText(pool, random, 24);
        EXPECT_EQ(codec().lineBytes(text), codec().encode(text).size()) << text.toStdString();
    }
}

// ---------------------------------------------------------------------------------------------
// Text from outside

struct StorableCase {
    const char *name;
    QString text;
    // Zero means that nothing follows.
    char16_t next;  // what follows the text where it goes in
    QString expected;
};

void PrintTo(const StorableCase &c, std::ostream *out)
{
    *out << c.name;
}

class Iso2022JpStorableTest : public testing::TestWithParam<StorableCase> {};

TEST_P(Iso2022JpStorableTest, ReducesToTextThatReadsBack)
{
    const StorableCase &c = GetParam();
    const QString stored = codec().storable(c.text, c.next);
    EXPECT_EQ(stored, c.expected);
    // The following character is put back before the check, since it can change how the end of the
    // stored text reads.
    const QString inPlace = c.next == 0 ? stored : stored + QChar(c.next);
    // Modes do not carry over a line break, so each line is encoded and decoded on its own.
    for (const QStringView line : QStringView(inPlace).split(u'\n'))
        EXPECT_EQ(codec().decode(bytesOf(codec().encode(line))), line);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Iso2022JpStorableTest,
    testing::Values(
        StorableCase{"kept", QStringLiteral("abc 漢字 かな カナ ｱｲｳ ＡＢＣ\t~\\¥‾"), 0,
                     QStringLiteral("abc 漢字 かな カナ ｱｲｳ ＡＢＣ\t~\\¥‾")},
        StorableCase{"shift_jis_substitutes", QStringLiteral("〜‖−¢£¬—"), 0, QStringLiteral("～∥－￠￡￢―")},
        StorableCase{"ibm_kanji_as_its_nec_selected_duplicate", units({0x9AD9, 0x7E8A}), 0,
                     units({0x9AD9, 0xFE00, 0x7E8A, 0xFE00})},
        StorableCase{"ibm_kanji_with_its_selector", units({0x7E8A, 0xFE00}), 0, units({0x7E8A, 0xFE00})},
        StorableCase{"ibm_kanji_with_another_selector", units({0x7E8A, 0xFE01}), 0, units({0x7E8A, 0xFE00, '?'})},
        StorableCase{"user_defined_and_accented", units({0xE000, 'e', 0xE9}), 0, QStringLiteral("?e?")},
        StorableCase{"emoji_is_one_question_mark", QStringLiteral("a😀b"), 0, QStringLiteral("a?b")},
        StorableCase{"lone_surrogates", units({0xD83D, 'a', 0xDE00}), 0, QStringLiteral("?a?")},
        StorableCase{"nul", units({'a', 0}), 0, QStringLiteral("a?")},
        StorableCase{"line_breaks", QStringLiteral("a\r\nb\rc\nd\r"), 0, QStringLiteral("a\nb\nc\nd\n")},
        StorableCase{"selector_of_duplicate", units({0x2252, 0xFE00}), 0, units({0x2252, 0xFE00})},
        StorableCase{"selector_without_duplicate", units({'a', 0xFE00, 0x2252, 0xFE0F}), 0, units({'a', '?', 0x2252, '?'})},
        StorableCase{"escape_before_plain_text", QStringLiteral("\x1B[0m"), 0, QStringLiteral("\x1B[0m")},
        StorableCase{"escape_that_would_select_a_mode", QStringLiteral("\x1B(Bx\x1B$@"), 0, QStringLiteral("?(Bx?$@")},
        StorableCase{"escape_before_what_follows", QStringLiteral("\x1B"), u'(', QStringLiteral("?")},
        StorableCase{"escape_at_the_end", QStringLiteral("a\x1B"), 0, QStringLiteral("a\x1B")},
        StorableCase{"stand_ins_of_bytes_outside_every_mode", units({standIn(0), standIn(0x80), standIn(0xFF)}), 0,
                     units({standIn(0), standIn(0x80), standIn(0xFF)})},
        StorableCase{"stand_ins_of_ascii_in_ascii", units({standIn('a'), standIn(0x1B), standIn('\t')}), 0,
                     QStringLiteral("???")},
        StorableCase{"odd_byte_after_kanji", units({0x6F22, standIn('4')}), 0, units({0x6F22, standIn('4')})},
        StorableCase{"odd_byte_before_kanji", units({0x6F22, standIn('4'), 0x6F22}), 0, units({0x6F22, '?', 0x6F22})},
        StorableCase{"odd_byte_before_following_kanji", units({0x6F22, standIn('4')}), 0x6F22, units({0x6F22, '?'})},
        StorableCase{"odd_byte_before_katakana", units({0x6F22, standIn('4'), 0xFF71}), 0,
                     units({0x6F22, standIn('4'), 0xFF71})},
        StorableCase{"undefined_code_after_kanji", units({0x6F22, standIn('x'), standIn('x')}), 0,
                     units({0x6F22, standIn('x'), standIn('x')})},
        StorableCase{"defined_code_as_stand_ins", units({0x6F22, standIn('4'), standIn('A')}), 0,
                     units({0x6F22, '?', '?'})},
        StorableCase{"control_byte_in_kanji", units({0x6F22, standIn(' '), standIn('\t')}), 0,
                     units({0x6F22, standIn(' '), standIn('\t')})},
        StorableCase{"escape_stand_in_in_kanji", units({0x6F22, standIn(0x1B), 'x'}), 0,
                     units({0x6F22, standIn(0x1B), 'x'})},
        StorableCase{"escape_stand_in_that_would_select_a_mode", units({0x6F22, standIn(0x1B), standIn('('), standIn('B')}),
                     0, units({0x6F22, '?', '?', '?'})},
        StorableCase{"katakana_byte_in_katakana", units({0xFF71, standIn('`'), standIn('1')}), 0,
                     units({0xFF71, standIn('`'), '?'})},
        StorableCase{"each_line_starts_in_ascii", units({0x6F22, '\n', standIn('4')}), 0, units({0x6F22, '\n', '?'})}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Iso2022JpCodecStorable, AnyTextReducedReadsBackAndStaysAsItIs)
{
    const QString pool = units({'a', '=', ' ', '\t', '\n', '\r', 0, 0x1B, '(', '$', 'B', '@', 0x5C, 0x7E, 0xA5, 0x203E,
                                0xE9, 0x2252, 0x7E8A, 0xFFE2, 0x3042, 0x6F22, 0xFF71, 0xE000, 0xFE00, 0xFE01, 0xD83D,
                                0xDE00, 0x301C, standIn(0x00), standIn(0x09), standIn(0x1B), standIn(' '), standIn('('),
                                standIn('$'), standIn('4'), standIn('A'), standIn('x'), standIn('1'), standIn('`'),
                                standIn(0x80), standIn(0xFF)});
    const QString following = units({0, '\n', 'A', '(', 0x6F22, 0xFF71, 0xA5, standIn(0x80), standIn(0xFF)});
    std::mt19937 random(1468);
    std::uniform_int_distribution<qsizetype> pickNext(0, following.size() - 1);
    for (int round = 0; round < 5000; ++round) {
        const QString text = randomText(pool, random, 24);
        const char16_t next = following[pickNext(random)].unicode();
        const QString stored = codec().storable(text, next);
        const QString inPlace = next == 0 ? stored : stored + QChar(next);
        for (const QStringView line : QStringView(inPlace).split(u'\n'))
            EXPECT_EQ(codec().decode(bytesOf(codec().encode(line))), line) << text.toStdString();
        // Reducing a second time must change nothing, so text that was stored once can be copied
        // and put back at the same place unaltered.
        EXPECT_EQ(codec().storable(stored, next), stored) << text.toStdString();
    }
}

TEST(Iso2022JpCodecStorable, LinesThatRoundTripAreStorableAsTheyRead)
{
    std::mt19937 random(2022);
    int roundTripping = 0;
    // Many random lines are not canonical, so the loop counts the lines that round-trip, not the
    // attempts.
    while (roundTripping < 2000) {
        const std::string line = randomLine(random);
        if (!codec().roundTrips(line))
            continue;
        ++roundTripping;
        const QString text = codec().decode(line);
        EXPECT_EQ(codec().storable(text), text) << hex(line);
    }
}

struct HoldsCase {
    const char *name;
    char16_t character;
    bool held;
};

void PrintTo(const HoldsCase &c, std::ostream *out)
{
    *out << c.name;
}

class Iso2022JpHoldsTest : public testing::TestWithParam<HoldsCase> {};

TEST_P(Iso2022JpHoldsTest, HoldsWhatItStores)
{
    EXPECT_EQ(codec().holds(GetParam().character), GetParam().held);
    // holds has to agree with storable, where a lone question mark means that the character was
    // lost. The question mark itself would be ambiguous as a case. A substitute counts as held:
    // U+301C is stored as U+FF5E, which is still not a question mark.
    EXPECT_EQ(codec().storable(QString(QChar(GetParam().character))) != u"?", GetParam().held);
}

INSTANTIATE_TEST_SUITE_P(
    Characters, Iso2022JpHoldsTest,
    testing::Values(HoldsCase{"letter", 'a', true}, HoldsCase{"escape", 0x1B, true},
                    HoldsCase{"yen_sign", 0xA5, true}, HoldsCase{"katakana", 0xFF71, true},
                    HoldsCase{"kanji", 0x6F22, true}, HoldsCase{"nec_row13", 0x2460, true},
                    HoldsCase{"wave_dash_through_its_substitute", 0x301C, true},
                    HoldsCase{"ibm_kanji_through_its_duplicate", 0x7E8A, true},
                    HoldsCase{"stand_in", standIn(0x80), true}, HoldsCase{"nul", 0, false},
                    HoldsCase{"user_defined", 0xE000, false}, HoldsCase{"accented", 0xE9, false},
                    HoldsCase{"hangul", 0xAC00, false}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
