#include "document/EucJpCodec.h"

#include "document/Cp932Codec.h"
#include "tests/unit/CodecTestHelpers.h"

#include <QChar>

#include <gtest/gtest.h>

#include <iconv.h>

#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The tests reach the codec through this one const reference and keep nothing between calls, so
// they can run in any order.
const EucJpCodec &codec()
{
    return EucJpCodec::instance();
}

const Cp932Codec &shiftJis()
{
    return Cp932Codec::instance();
}

// A code written as one number, its bytes in order: 0xA4A2, 0x8FF3FD.
std::string codeBytes(int code)
{
    // The size of the number picks the length: 0x8FF3FD gives 8F F3 FD, 0xA4A2 gives A4 A2, and
    // 0xB1 gives the single byte B1. Shift binds tighter than &, so the middle byte is (code >> 8)
    // & 0xFF.
    if (code > 0xFFFF)
        return bytesOf({code >> 16, code >> 8 & 0xFF, code & 0xFF});
    if (code > 0xFF)
        return bytesOf({code >> 8, code & 0xFF});
    return bytesOf({code});
}

// The range for the second and third bytes of a code, and for the first byte of a two-byte one. 8E
// and 8F lie outside it, which is why a first byte standing before either of them cannot pair with
// it.
bool isCodeByte(int b)
{
    return b >= 0xA1 && b <= 0xFE;
}

// Up to 24 pieces, each a random byte or one of the pieces given.
std::string randomBytes(const std::vector<std::string> &pieces, std::mt19937 &random)
{
    // The pieces must not be empty: size() - 1 is unsigned and would wrap to a huge upper bound
    // for the pick below.
    std::uniform_int_distribution<int> length(0, 24), anyByte(0, 255), coin(0, 1);
    std::uniform_int_distribution<size_t> pick(0, pieces.size() - 1);
    std::string bytes;
    // The length is drawn once, and may be 0, so the empty string is tested too. It counts pieces,
    // not bytes: 24 three-byte pieces make 72 bytes.
    for (int i = length(random); i > 0; --i) {
        // Random bytes alone would seldom spell a duplicate or a three-byte code; the given pieces
        // make those frequent, and the mixture puts stray bytes right beside them.
        if (coin(random))
            bytes.push_back(char(anyByte(random)));
        else
            bytes += pieces[pick(random)];
    }
    return bytes;
}

// Whole codes, their pieces and the bytes around them that the decoder must tell apart.
const std::vector<std::string> trickyPieces = {
    bytesOf({0x00}), "\n", "A", "\x7F", "\x80", "\x8D", "\x8E", "\x8F", "\xA0", "\xA1", "\xA9", "\xAD", "\xB0", "\xDF",
    "\xE0", "\xF3", "\xF4", "\xFE", "\xFF", "\xA4\xA2", "\x8E\xB1", "\x8E\xE0", "\x8F\xB0\xA1", "\x8F\xA1\xA1",
    "\xAD\xF0", "\xA2\xE2", "\x8F\xF3\xFD", "\xAD\xB5", "\x8F\xA2\xF1", "\x8F\xF4\xAC", "\x8F\xA2\xB7", "\xA1\xC1"};

// Decoding then encoding gives the bytes back; the message shows which bytes did not.
void expectRoundTrip(std::string_view bytes)
{
    // Works only for bytes as decode() sees them. Text from elsewhere may lose characters in
    // encode() and is tested through storable() instead.
    const QByteArray back = codec().encode(codec().decode(bytes));
    EXPECT_EQ(std::string_view(back.constData(), size_t(back.size())), bytes) << "bytes: " << hex(bytes);
}

// The C library's own verdict on whether bytes are one valid EUC-JP-MS character.
bool iconvDecodes(iconv_t cd, std::string_view bytes)
{
    // Null buffers put the descriptor back in its initial state, so a code that failed before
    // cannot affect the verdict on this one.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char out[16];
    // iconv takes a char ** for its input although it does not write through it, hence the cast.
    char *inPtr = const_cast<char *>(bytes.data());
    size_t inLeft = bytes.size();
    char *outPtr = out;
    size_t outLeft = sizeof out;
    // An invalid or cut-off sequence returns -1. The check on inLeft also demands that the whole
    // code was consumed. One character needs at most 4 bytes in UTF-16, so the 16-byte buffer
    // cannot be what makes it fail.
    return iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != size_t(-1) && inLeft == 0;
}

// Every two-byte code (8E or A1-FE, then A1-FE) and every three-byte one (8F, A1-FE, A1-FE).
std::vector<int> allCodes()
{
    std::vector<int> codes;
    // The gap between 8E and A1 is skipped, 8F with it, since 8F begins only the three-byte codes
    // added below. That makes 95 × 94 two-byte codes and 94 × 94 three-byte ones, undefined ones
    // included.
    for (int first = 0x8E; first <= 0xFE; ++first) {
        if (first != 0x8E && !isCodeByte(first))
            continue;
        for (int second = 0xA1; second <= 0xFE; ++second)
            codes.push_back(first << 8 | second);
    }
    for (int second = 0xA1; second <= 0xFE; ++second)
        for (int third = 0xA1; third <= 0xFE; ++third)
            codes.push_back(0x8F0000 | second << 8 | third);
    return codes;
}

// ---------------------------------------------------------------------------------------------
// Byte-exact round trip

TEST(EucJpCodecRoundTrip, EverySingleByte)
{
    for (int b = 0; b < 0x100; ++b)
        expectRoundTrip(bytesOf({b}));
}

TEST(EucJpCodecRoundTrip, EveryTwoByteString)
{
    for (int first = 0; first < 0x100; ++first)
        for (int second = 0; second < 0x100; ++second)
            expectRoundTrip(bytesOf({first, second}));
}

// After 8F the decoder has to look at two more bytes, so the pairs above cannot reach all its
// choices: both bytes in range, only the first, or neither.
TEST(EucJpCodecRoundTrip, Every8FThreeByteString)
{
    for (int second = 0; second < 0x100; ++second)
        for (int third = 0; third < 0x100; ++third)
            expectRoundTrip(bytesOf({0x8F, second, third}));
}

TEST(EucJpCodecRoundTrip, CodesCutOffAtTheEndAreStandIns)
{
    for (const std::string code : {"\x8E\xB1", "\xB4\xC1", "\xAD\xF0", "\x8F\xB0\xA1", "\x8F\xF3\xFD"}) {
        // Stops short of the whole code: 8F B0 A1 is tried as 8F and as 8F B0, each after an 'a'
        // which must stay a character of its own.
        for (size_t length = 1; length < code.size(); ++length) {
            const std::string bytes = "a" + code.substr(0, length);
            QString expected = QStringLiteral("a");
            for (size_t i = 0; i < length; ++i)
                expected += QChar(standIn(static_cast<unsigned char>(code[i])));
            EXPECT_EQ(codec().decode(bytes), expected) << "bytes: " << hex(bytes);
            expectRoundTrip(bytes);
        }
    }
}

TEST(EucJpCodecRoundTrip, SeededRandomByteStrings)
{
    // A fixed seed repeats the same strings on each run with the same standard library, so a
    // failure can be reproduced; the message also prints the bytes.
    std::mt19937 random(51932);
    for (int round = 0; round < 4000; ++round)
        expectRoundTrip(randomBytes(trickyPieces, random));
}

// ---------------------------------------------------------------------------------------------
// The text of Shift-JIS

TEST(EucJpCodecShiftJisText, SampleTextReadsAsItsShiftJisForm)
{
    // 「漢字かなカナ、ｶﾀｶﾅ〜①」値 = 旧値; made with iconv -t EUC-JP-MS and -t CP932 from UTF-8.
    const std::string euc = QByteArray::fromHex("a1d6b4c1bbfaa4aba4caa5aba5caa1a28eb68ec08eb68ec5a1c1ada1a1d7"
                                                "c3cd203d20b5ecc3cd3b")
                                .toStdString();
    // The same text in Shift-JIS bytes. The wave dash is 81 60 here and A1 C1 in EUC-JP, and both
    // are read as U+FF5E, the full-width tilde in the literal below.
    const std::string cp932 =
        QByteArray::fromHex("81758abf8e9a82a982c8834a83698141b6c0b6c5816087408176926c203d208b8c926c3b").toStdString();
    // Comparing the two codecs shows that they agree; comparing with the literal shows that they
    // agree on the right text and not on a shared mistake.
    EXPECT_EQ(codec().decode(euc), shiftJis().decode(cp932));
    EXPECT_EQ(codec().decode(euc), QStringLiteral("「漢字かなカナ、ｶﾀｶﾅ～①」値 = 旧値;"));
}

// The Shift-JIS code of the same row and cell as a two-byte EUC-JP code.
int shiftJisCodeOf(int code)
{
    // Row and cell both count from 1. For AD F0 the row is 13 and the cell 80; the lead becomes 7
    // + 0x80 = 87 and the trail 80 + 0x3F + 1 = 90, giving 87 90.
    const int row = (code >> 8) - 0xA0;
    const int cell = (code & 0xFF) - 0xA0;
    // Two rows share a lead byte. Row 62 ends at lead 9F and row 63 starts at E0, so the jump to
    // 0xC0 steps over A0-DF, where the half-width katakana are.
    const int lead = (row + 1) / 2 + (row <= 62 ? 0x80 : 0xC0);
    // Odd rows take the lower trail bytes and even rows the upper, from 9F on. The extra 1 from
    // cell 64 steps over 7F: cell 63 is 7E and cell 64 is 80. For A4 A2, row 4 and cell 2, the
    // trail is 2 + 0x9E = A0, so the code is 82 A0.
    const int trail = row % 2 ? cell + 0x3F + (cell >= 64 ? 1 : 0) : cell + 0x9E;
    return lead << 8 | trail;
}

// Decoding through the computed Shift-JIS code must give the same text, selectors included: AD F0
// has to carry the one that 87 90 carries.
TEST(EucJpCodecShiftJisText, CodesOfRows1To84AndKatakanaReadAsTheShiftJisCodeOfTheirPlace)
{
    for (int code : allCodes()) {
        const QString text = codec().decode(codeBytes(code));
        // Leaves out what has no such place: the 8F codes, undefined codes, and rows 85 and up.
        // For F5 A1 the formula would give EB 40, while the codec reads it as the user-defined
        // U+E000.
        if (code > 0xFFFF || code >= 0xF5A1 || hasStandIn(text))
            continue;
        // Half-width katakana are a single byte in Shift-JIS, the second byte of the EUC-JP code:
        // 8E B1 is compared with B1.
        const int place = code >> 8 == 0x8E ? code & 0xFF : shiftJisCodeOf(code);
        EXPECT_EQ(text, shiftJis().decode(codeBytes(place))) << "code " << hex(codeBytes(code));
    }
}

TEST(EucJpCodecShiftJisText, EveryShiftJisCodeKeepsItsCharacterAndWhereItCanItsCode)
{
    // What Shift-JIS text becomes saved as EUC-JP and read back; its bytes once it is Shift-JIS
    // again. Only duplicates without a code of their own here (NEC-selected IBM, the IBM ¬ and
    // ∵) lose their selector: they come back as their character's own code.
    std::vector<int> codes;
    for (int b = 1; b < 0x100; ++b)
        codes.push_back(b);
    for (int lead = 0x81; lead <= 0xFC; ++lead)
        for (int trail = 0x40; trail <= 0xFC; ++trail)
            codes.push_back(lead << 8 | trail);
    int keptDuplicates = 0;
    int lostDuplicates = 0;
    for (int code : codes) {
        const std::string bytes = codeBytes(code);
        const QString text = shiftJis().decode(bytes);
        if (hasStandIn(text))
            continue;
        // Encoded without storable() first, so this shows what encode() itself does with a
        // selector it has no code for.
        const QString back = codec().decode(codec().encode(text).toStdString());
        const QByteArray backBytes = shiftJis().encode(back);
        if (back == text) {
            EXPECT_EQ(backBytes, QByteArray::fromStdString(bytes)) << "code " << hex(bytes);
            // Adds 1 for a base with a selector and 0 otherwise. The check on the selector is
            // needed because two separate characters also make a text of size 2.
            keptDuplicates += text.size() == 2 && Cp932Codec::isSelector(text[1].unicode());
        } else {
            // A difference is allowed only for a duplicate code; anything else stops the test
            // here, before the lines below rely on there being a selector.
            ASSERT_TRUE(text.size() == 2 && Cp932Codec::isSelector(text[1].unicode())) << "code " << hex(bytes);
            EXPECT_EQ(back, text.first(1)) << "code " << hex(bytes);
            // encode() leaves the unknown selector out, whereas storable() makes it visible as
            // '?'. The base stays in both.
            EXPECT_EQ(codec().storable(text), text.first(1) + u'?') << "code " << hex(bytes);
            ++lostDuplicates;
        }
    }
    // 22 of the 24 duplicates in EUC-JP have a partner in Shift-JIS; the other two are the JIS X
    // 0212 numero and tilde, which no Shift-JIS text can contain.
    EXPECT_EQ(keptDuplicates, 22);
    EXPECT_EQ(lostDuplicates, 398 - 22);
}

TEST(EucJpCodecShiftJisText, StandInExactlyWhereTheBytesAreNoCharacter)
{
    // Bytes 80-9F, which iconv reads as C1 controls, are no character of Shift-JIS either.
    for (int b = 0; b < 0x100; ++b)
        EXPECT_EQ(codec().decode(bytesOf({b})), b > 0 && b < 0x80 ? units({char16_t(b)}) : units({standIn(b)}));
    // Naming the byte order keeps iconv from writing a byte-order mark. The output is not
    // compared, only whether the conversion succeeds.
    iconv_t cd = iconv_open("UTF-16LE", "EUC-JP-MS");
    ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
    for (int code : allCodes()) {
        const std::string bytes = codeBytes(code);
        const QString text = codec().decode(bytes);
        if (iconvDecodes(cd, bytes)) {
            // Tells only that the code is defined. Which character it gives is left to the
            // comparisons with Shift-JIS and the tables.
            EXPECT_FALSE(hasStandIn(text)) << "code " << hex(bytes);
        } else {
            QString standIns;
            for (unsigned char b : bytes)
                standIns += QChar(standIn(b));
            EXPECT_EQ(text, standIns) << "code " << hex(bytes);
        }
    }
    // The loop uses only non-fatal expectations, so the descriptor is closed even when codes fail.
    iconv_close(cd);
}

// ---------------------------------------------------------------------------------------------
// Codes that share their character with another code

TEST(EucJpCodecDuplicates, ExactlyThe24DuplicateCodesCarryASelector)
{
    int duplicates = 0;
    for (int code : allCodes()) {
        const QString text = codec().decode(codeBytes(code));
        if (text.size() == 2 && !hasStandIn(text) && Cp932Codec::isSelector(text[1].unicode()))
            ++duplicates;
    }
    EXPECT_EQ(duplicates, 24);
}

// The canonical code is what a bare base is saved as, so the selector is all that leads back to
// the duplicate's own bytes.
struct DuplicateCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores and
    // must be unique within its table.
    const char *name;
    int duplicate;  // the code that decodes to base + selector
    int canonical;  // the code that decodes to base alone
    char16_t base;
    int shiftJis;   // the Shift-JIS code of the same place, or 0 where it has none
};

// GoogleTest finds this by the argument's type, so it must stay in the same namespace as the
// struct; without it a failing case would be shown as raw bytes.
void PrintTo(const DuplicateCase &c, std::ostream *out)
{
    *out << c.name;
}

class EucJpCodecDuplicateTest : public testing::TestWithParam<DuplicateCase> {};

// Runs both codes both ways. With 8F F3 FD and AD B5, the first gives U+2160 with a selector and
// the second U+2160 alone, and each must return to its own bytes.
TEST_P(EucJpCodecDuplicateTest, DecodesToBasePlusSelectorAndEncodesBackToItsOwnBytes)
{
    const DuplicateCase &c = GetParam();
    const QString fromDuplicate = codec().decode(codeBytes(c.duplicate));
    // Fatal, because the lines below index the second unit.
    ASSERT_EQ(fromDuplicate.size(), 2);
    EXPECT_EQ(fromDuplicate[0].unicode(), c.base);
    EXPECT_TRUE(Cp932Codec::isSelector(fromDuplicate[1].unicode()));
    EXPECT_EQ(codec().encode(fromDuplicate), QByteArray::fromStdString(codeBytes(c.duplicate)));

    EXPECT_EQ(codec().decode(codeBytes(c.canonical)), QString(QChar(c.base)));
    EXPECT_EQ(codec().encode(QString(QChar(c.base))), QByteArray::fromStdString(codeBytes(c.canonical)));

    if (c.shiftJis != 0) {
        // Using the selector Shift-JIS uses is what lets a duplicate pass between the two
        // encodings with its text unchanged.
        EXPECT_EQ(fromDuplicate, shiftJis().decode(codeBytes(c.shiftJis)));
    } else {
        // A selector of its own, which Shift-JIS does not store.
        EXPECT_EQ(shiftJis().storable(fromDuplicate), fromDuplicate.first(1) + u'?');
    }
}

// Row 13 duplicates are as long as their canonical codes, while those starting with 8F are one
// byte longer. The last two have 0 because Shift-JIS has no code at their place.
INSTANTIATE_TEST_SUITE_P(
    Codes, EucJpCodecDuplicateTest,
    testing::Values(DuplicateCase{"nec_row13_approx_equal", 0xADF0, 0xA2E2, 0x2252, 0x8790},
                    DuplicateCase{"nec_row13_because", 0xADFA, 0xA2E8, 0x2235, 0x879A},
                    DuplicateCase{"ibm_roman_numeral", 0x8FF3FD, 0xADB5, 0x2160, 0xFA4A},
                    DuplicateCase{"ibm_roman_numeral_ten", 0x8FF4A8, 0xADBE, 0x2169, 0xFA53},
                    DuplicateCase{"ibm_parenthesized_company", 0x8FF4AB, 0xADEA, 0x3231, 0xFA58},
                    DuplicateCase{"ibm_numero", 0x8FF4AC, 0xADE2, 0x2116, 0xFA59},
                    DuplicateCase{"jis_x0212_numero", 0x8FA2F1, 0xADE2, 0x2116, 0},
                    DuplicateCase{"jis_x0212_tilde", 0x8FA2B7, 0xA1C1, 0xFF5E, 0}),
    [](const auto &info) { return std::string(info.param.name); });

// The same character occurs twice in one line with different codes, so the codec has to choose by
// the selector after each and not by the character.
TEST(EucJpCodecDuplicates, ApproxEqualOfRow13AndRow2StayApartInOneLine)
{
    const std::string bytes = "\xA2\xE2=\xAD\xF0";
    const QString text = codec().decode(bytes);
    EXPECT_EQ(text, units({0x2252, '=', 0x2252, 0xFE00}));
    EXPECT_EQ(text, shiftJis().decode("\x81\xE0=\x87\x90"));
    EXPECT_EQ(codec().encode(text), QByteArray::fromStdString(bytes));
}

TEST(EucJpCodecDuplicates, ThreeCodesOfOneCharacterGetDifferentTexts)
{
    // № has its own code AD E2 and two duplicates, the JIS X 0212 8F A2 F1 and the IBM 8F F4 AC.
    const std::string bytes = "\xAD\xE2\x8F\xA2\xF1\x8F\xF4\xAC";
    const QString text = codec().decode(bytes);
    // One unit for AD E2, then a base and a selector for each duplicate: 1 + 2 + 2. The bases are
    // at 0, 1 and 3, the selectors at 2 and 4.
    ASSERT_EQ(text.size(), 5);
    EXPECT_EQ(text[0], text[1]);
    EXPECT_EQ(text[1], text[3]);
    // With equal selectors the encoder could not tell 8F A2 F1 from 8F F4 AC.
    EXPECT_NE(text[2], text[4]);
    EXPECT_EQ(codec().encode(text), QByteArray::fromStdString(bytes));
}

// ---------------------------------------------------------------------------------------------
// Characters and stand-ins

struct DecodeCase {
    const char *name;
    // A NUL has to be given through bytesOf(), since a string built from a literal ends at the
    // first NUL.
    std::string bytes;
    QString text;
};

void PrintTo(const DecodeCase &c, std::ostream *out)
{
    *out << c.name;
}

class EucJpCodecDecodeTest : public testing::TestWithParam<DecodeCase> {};

TEST_P(EucJpCodecDecodeTest, Decodes)
{
    EXPECT_EQ(codec().decode(GetParam().bytes), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, EucJpCodecDecodeTest,
    testing::Values(
        DecodeCase{"backslash_not_yen", "\x5C", units({0x5C})},
        DecodeCase{"tilde_not_overline", "\x7E", units({0x7E})},
        DecodeCase{"line_breaks", "\r\n", units({'\r', '\n'})},
        DecodeCase{"halfwidth_katakana", "\x8E\xB1", units({0xFF71})},
        DecodeCase{"halfwidth_katakana_last", "\x8E\xDF", units({0xFF9F})},
        DecodeCase{"hiragana", "\xA4\xA2", units({0x3042})},
        DecodeCase{"nec_circled_digit", "\xAD\xA1", units({0x2460})},
        DecodeCase{"jis_x0212_kanji", "\x8F\xB0\xA1", units({0x4E02})},
        DecodeCase{"ibm_kanji", "\x8F\xD4\xE3", units({0x7E8A})},
        DecodeCase{"user_defined", "\xF5\xA1", units({0xE000})},
        DecodeCase{"user_defined_in_8f_plane", "\x8F\xF5\xA1", units({0xE3AC})},
        DecodeCase{"nul", bytesOf({0x00}), units({standIn(0x00)})},
        DecodeCase{"c1_bytes", "\x80\x8D\x90\x9F", units({standIn(0x80), standIn(0x8D), standIn(0x90), standIn(0x9F)})},
        DecodeCase{"bytes_A0_FF", "\xA0\xFF", units({standIn(0xA0), standIn(0xFF)})},
        DecodeCase{"lone_8e_before_ascii", "\x8E" "A", units({standIn(0x8E), 'A'})},
        DecodeCase{"undefined_8e_code", "\x8E\xE0", units({standIn(0x8E), standIn(0xE0)})},
        DecodeCase{"lone_8f_before_ascii", "\x8F" "A", units({standIn(0x8F), 'A'})},
        DecodeCase{"8f_before_one_code_byte", "\x8F\xA4" "A", units({standIn(0x8F), standIn(0xA4), 'A'})},
        DecodeCase{"8f_before_katakana", "\x8F\x8E\xB1", units({standIn(0x8F), 0xFF71})},
        DecodeCase{"undefined_three_byte_code", "\x8F\xA1\xA1", units({standIn(0x8F), standIn(0xA1), standIn(0xA1)})},
        DecodeCase{"undefined_two_byte_code", "\xA9\xA1", units({standIn(0xA9), standIn(0xA1)})},
        DecodeCase{"first_byte_before_ascii", "\xB4" "A", units({standIn(0xB4), 'A'})},
        DecodeCase{"first_byte_before_line_break", "\xB4\n", units({standIn(0xB4), '\n'})},
        DecodeCase{"first_byte_before_katakana", "\xB4\x8E\xB1", units({standIn(0xB4), 0xFF71})},
        DecodeCase{"codes_pair_from_the_left", "\xB4\xB4\xC1", units({0x5E79, standIn(0xC1)})}),
    [](const auto &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Byte length without encoding

// The text's length as the byte tally counts it, one UTF-16 unit at a time.
qsizetype summedLength(const QString &text)
{
    qsizetype total = 0;
    // 0 stands for no unit before the first, so a selector at the start of the text adds nothing.
    char16_t previous = 0;
    for (const QChar c : text) {
        total += codec().byteLength(c.unicode(), previous);
        previous = c.unicode();
    }
    return total;
}

// Compares with the length of the source bytes and not with encode(), so the tally is checked
// independently of the encoder.
TEST(EucJpCodecByteLength, MatchesEncodedSizeOfDecodedBytes)
{
    std::mt19937 random(2160);
    for (int round = 0; round < 3000; ++round) {
        const std::string bytes = randomBytes(trickyPieces, random);
        const QString text = codec().decode(bytes);
        EXPECT_EQ(summedLength(text), qsizetype(bytes.size())) << "bytes: " << hex(bytes);
    }
}

// Here the text need not be storable: the tally must agree with encode() even where that writes
// '?' or leaves a selector out, or the count for a line would drift from what is saved.
TEST(EucJpCodecByteLength, MatchesEncodedSizeOfAnyText)
{
    // Text from outside: characters without a code, surrogates whole and broken, selectors in
    // and out of place, after two-byte and three-byte duplicates, stand-ins, NUL.
    const QString pool = units({0, 'a', '?', 0xE9, 0x85, 0x2252, 0x2160, 0x2116, 0xFF5E, 0x7E8A, 0x4E02, 0x3042,
                                0xFF71, 0xE000, 0xFE00, 0xFE01, 0xFE0F, 0xD83D, 0xDE00, standIn(0x8F),
                                standIn(0xA1), 0x2029, 0xFFFF});
    std::mt19937 random(20932);
    for (int round = 0; round < 3000; ++round) {
        const QString text = randomText(pool, random);
        EXPECT_EQ(summedLength(text), codec().encode(text).size()) << text.toStdString();
    }
}

// The base is counted before the selector is seen, so a selector may add only the difference.
// U+2160 counts 2 for AD B5, and its selector 1 more, which makes the 3 bytes of 8F F3 FD.
TEST(EucJpCodecByteLength, SelectorAddsWhatItsCodeHasBeyondItsCharacter)
{
    EXPECT_EQ(codec().byteLength(char16_t(0xFF71), 0), 2);
    EXPECT_EQ(codec().byteLength(char16_t(0x4E02), 0), 3);
    EXPECT_EQ(codec().byteLength(char16_t(0x2160), 0), 2);
    EXPECT_EQ(codec().byteLength(char16_t(0xFE00), 0x2160), 1);  // 8F F3 FD against AD B5
    EXPECT_EQ(codec().byteLength(char16_t(0xFE00), 0x2252), 0);  // AD F0 against A2 E2
    EXPECT_EQ(codec().byteLength(char16_t(0xFE00), 0x7E8A), 0);  // Shift-JIS's only, not written
    EXPECT_EQ(codec().byteLength(char16_t(0xFE00), 0), 0);
}

// ---------------------------------------------------------------------------------------------
// Text from outside

struct StorableCase {
    const char *name;
    QString text;
    QString expected;
};

void PrintTo(const StorableCase &c, std::ostream *out)
{
    *out << c.name;
}

class EucJpCodecStorableTest : public testing::TestWithParam<StorableCase> {};

// Uses storable() without a following unit, as for text placed at the end.
TEST_P(EucJpCodecStorableTest, Reduces)
{
    EXPECT_EQ(codec().storable(GetParam().text), GetParam().expected);
}

// Line breaks come out as a single line feed whether they were CR LF, CR or LF. A surrogate pair
// becomes one '?', and so does each half on its own. A selector is kept only directly after a base
// that has a duplicate here, so the second of two becomes '?'.
INSTANTIATE_TEST_SUITE_P(
    Texts, EucJpCodecStorableTest,
    testing::Values(
        StorableCase{"kept", QStringLiteral("abc 漢字 かな カナ ｱｲｳ ＡＢＣ ① 丂\t~\\"),
                     QStringLiteral("abc 漢字 かな カナ ｱｲｳ ＡＢＣ ① 丂\t~\\")},
        StorableCase{"jis_x0212_accented_letter", QStringLiteral("café"), QStringLiteral("café")},
        StorableCase{"hangul", QStringLiteral("a한b"), QStringLiteral("a?b")},
        StorableCase{"c1_control", units({'a', 0x85, 'b'}), QStringLiteral("a?b")},
        StorableCase{"broken_bar_as_in_shift_jis", units({0xA6}), QStringLiteral("?")},
        StorableCase{"emoji_is_one_question_mark", QStringLiteral("a😀b"), QStringLiteral("a?b")},
        StorableCase{"lone_high_surrogate", units({'a', 0xD83D, 'b'}), QStringLiteral("a?b")},
        StorableCase{"lone_low_surrogate", units({'a', 0xDE00, 'b'}), QStringLiteral("a?b")},
        StorableCase{"line_breaks", QStringLiteral("a\r\nb\rc\nd\r"), QStringLiteral("a\nb\nc\nd\n")},
        StorableCase{"nul", units({'a', 0, 'b'}), QStringLiteral("a?b")},
        StorableCase{"lone_selector", units({0xFE00}), QStringLiteral("?")},
        StorableCase{"selector_of_row13_duplicate_kept", units({0x2252, 0xFE00}), units({0x2252, 0xFE00})},
        StorableCase{"selector_of_ibm_duplicate_kept", units({0x2160, 0xFE00}), units({0x2160, 0xFE00})},
        StorableCase{"selector_shift_jis_only", units({0x7E8A, 0xFE00}), units({0x7E8A, '?'})},
        StorableCase{"second_selector", units({0x2252, 0xFE00, 0xFE00}), units({0x2252, 0xFE00, '?'})}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(EucJpCodecStorable, EveryCharacterShiftJisStoresIsStoredTheSame)
{
    // Whatever Shift-JIS makes of a character, as itself or through a substitute, EUC-JP makes
    // too; what Shift-JIS cannot store EUC-JP either stores as itself or makes '?'.
    for (int c = 1; c < 0x10000; ++c) {
        const char16_t unit = char16_t(c);
        // What becomes of these depends on the units beside them, so testing them one at a time
        // would say little; they have tables of their own.
        if (QChar::isSurrogate(unit) || Cp932Codec::isStandIn(unit) || Cp932Codec::isSelector(unit))
            continue;
        const QString one = QChar(unit);
        const QString byShiftJis = shiftJis().storable(one);
        const QString stored = codec().storable(one);
        if (byShiftJis != u"?")
            EXPECT_EQ(stored, byShiftJis) << "U+" << std::hex << c;
        else
            EXPECT_TRUE(stored == one || stored == u"?") << "U+" << std::hex << c;
        // A character that is stored through a substitute counts as held: U+00A5 is, though it is
        // saved as a backslash. The question mark needs its own exception, since its stored form
        // looks like a failure.
        EXPECT_EQ(codec().holds(unit), stored != u"?" || c == '?') << "U+" << std::hex << c;
    }
}

TEST(EucJpCodecStorable, SubstitutesAreShiftJisOnes)
{
    QString substituted;
    for (int c = 1; c < 0x10000; ++c) {
        const char16_t unit = char16_t(c);
        // CR is left out because it turns into a line feed, which would otherwise be collected as
        // a substitution.
        if (QChar::isSurrogate(unit) || Cp932Codec::isStandIn(unit) || Cp932Codec::isSelector(unit) || c == '\r')
            continue;
        const QString one = QChar(unit);
        const QString stored = codec().storable(one);
        if (stored != one && stored != u"?")
            substituted += one;
    }
    // The loop goes up through the code points, so the literal has to list the characters in that
    // order.
    EXPECT_EQ(substituted, QStringLiteral("¢£¥¬—‖‾−〜"));
    EXPECT_EQ(codec().encode(codec().storable(u"\u301C")), QByteArray("\xA1\xC1"));
    EXPECT_EQ(codec().encode(codec().storable(u"\u00A5")), QByteArray("\\"));
}

struct StandInCase {
    const char *name;
    QString text;
    // Lets storable() judge the last units by what they will stand before; 0 means nothing
    // follows. This unit is not part of the result.
    char16_t next;  // what follows the text where it goes in
    QString expected;
};

void PrintTo(const StandInCase &c, std::ostream *out)
{
    *out << c.name;
}

class EucJpCodecStandInFromOutsideTest : public testing::TestWithParam<StandInCase> {};

TEST_P(EucJpCodecStandInFromOutsideTest, IsKeptOnlyWhereTheDecoderMakesIt)
{
    const StandInCase &c = GetParam();
    EXPECT_EQ(codec().storable(c.text, c.next), c.expected);
}

// For 8F B0 A1, 8F would complete a defined code and becomes '?'; B0 would then pair with A1 and
// becomes '?' too; A1, left at the end, is kept. Substitution counts first: U+301C is saved as A1
// C1, so a B4 before it cannot stay. A9 before A1 is kept inside the text, where both are seen as
// an undefined code, but is replaced when A1 is only the unit that follows.
INSTANTIATE_TEST_SUITE_P(
    Texts, EucJpCodecStandInFromOutsideTest,
    testing::Values(
        StandInCase{"ascii_bytes", units({'a', standIn(0x0A), standIn(0x41), 'b'}), 0, QStringLiteral("a??b")},
        StandInCase{"bytes_invalid_alone",
                    units({standIn(0x00), standIn(0x80), standIn(0x8D), standIn(0x90), standIn(0xA0), standIn(0xFF)}), 0,
                    units({standIn(0x00), standIn(0x80), standIn(0x8D), standIn(0x90), standIn(0xA0), standIn(0xFF)})},
        StandInCase{"first_byte_at_the_end", units({'a', standIn(0xB4)}), 0, units({'a', standIn(0xB4)})},
        StandInCase{"first_byte_before_ascii", units({standIn(0xB4), 'A', '\n'}), 0, units({standIn(0xB4), 'A', '\n'})},
        StandInCase{"first_byte_before_katakana", units({standIn(0xB4), 0xFF71}), 0, units({standIn(0xB4), 0xFF71})},
        StandInCase{"first_byte_before_three_byte_code", units({standIn(0xB4), 0x4E02}), 0, units({standIn(0xB4), 0x4E02})},
        StandInCase{"first_byte_before_two_byte_code", units({standIn(0xB4), 0x3042}), 0, units({'?', 0x3042})},
        StandInCase{"first_byte_before_row13_duplicate", units({standIn(0xB4), 0x2252, 0xFE00}), 0,
                    units({'?', 0x2252, 0xFE00})},
        StandInCase{"bytes_of_a_defined_code", units({standIn(0xB0), standIn(0xA1)}), 0, units({'?', standIn(0xA1)})},
        StandInCase{"bytes_of_an_undefined_code", units({standIn(0xA9), standIn(0xA1)}), 0,
                    units({standIn(0xA9), standIn(0xA1)})},
        StandInCase{"8e_before_katakana_byte", units({standIn(0x8E), standIn(0xB1)}), 0, units({'?', standIn(0xB1)})},
        StandInCase{"8e_before_two_byte_code", units({standIn(0x8E), 0x3042}), 0, units({'?', 0x3042})},
        StandInCase{"8e_of_an_undefined_code", units({standIn(0x8E), standIn(0xE0)}), 0,
                    units({standIn(0x8E), standIn(0xE0)})},
        StandInCase{"8f_before_katakana", units({standIn(0x8F), 0xFF71}), 0, units({standIn(0x8F), 0xFF71})},
        StandInCase{"8f_before_one_code_byte", units({standIn(0x8F), standIn(0xA1), 'A'}), 0,
                    units({standIn(0x8F), standIn(0xA1), 'A'})},
        StandInCase{"8f_before_two_byte_code", units({standIn(0x8F), 0x3042}), 0, units({'?', 0x3042})},
        StandInCase{"8f_of_an_undefined_code", units({standIn(0x8F), standIn(0xA1), standIn(0xA1)}), 0,
                    units({standIn(0x8F), standIn(0xA1), standIn(0xA1)})},
        StandInCase{"8f_of_a_defined_code", units({standIn(0x8F), standIn(0xB0), standIn(0xA1)}), 0,
                    units({'?', '?', standIn(0xA1)})},
        StandInCase{"8f_at_the_end", units({standIn(0x8F)}), 0, units({standIn(0x8F)})},
        StandInCase{"first_byte_before_a_code_that_follows", units({standIn(0xB4)}), 0x3042, QStringLiteral("?")},
        StandInCase{"first_byte_before_a_stand_in_that_follows", units({standIn(0xA9)}), standIn(0xA1),
                    QStringLiteral("?")},
        StandInCase{"first_byte_before_ascii_that_follows", units({standIn(0xB4)}), u'A', units({standIn(0xB4)})},
        StandInCase{"8f_and_one_byte_before_a_code_byte_that_follows", units({standIn(0x8F), standIn(0xA1)}), 0x3042,
                    QStringLiteral("??")},
        StandInCase{"substitute_completes_a_code", units({standIn(0xB4), 0x301C}), 0, units({'?', 0xFF5E})},
        StandInCase{"before_a_selector", units({standIn(0xB4), 0xFE00}), 0, units({standIn(0xB4), '?'})}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(EucJpCodecStorable, StorableTextSurvivesSaveAndLoad)
{
    // Whatever storable() lets through is saved and read back unchanged, with what follows it
    // where it goes in.
    const QString pool =
        units({'a', '=', '\n', '\r', 0, 0xE9, 0x85, 0x2252, 0x2160, 0x2116, 0xFF5E, 0x7E8A, 0x4E02, 0x3042, 0xFF71,
               0xE000, 0xFE00, 0xFE01, 0xD83D, 0xDE00, 0x301C, standIn(0x00), standIn(0x0A), standIn(0x41),
               standIn(0x80), standIn(0x8E), standIn(0x8F), standIn(0xA0), standIn(0xA1), standIn(0xA9), standIn(0xB0),
               standIn(0xB1), standIn(0xDF), standIn(0xE0), standIn(0xF3), standIn(0xFE), standIn(0xFF)});
    const QString following = units({0, '\n', 'A', 0x3042, 0x4E02, 0xFF71, standIn(0xA1), standIn(0xFF)});
    std::mt19937 random(51220);
    std::uniform_int_distribution<qsizetype> pickNext(0, following.size() - 1);
    for (int round = 0; round < 5000; ++round) {
        const QString text = randomText(pool, random);
        const char16_t next = following[pickNext(random)].unicode();
        const QString stored = codec().storable(text, next);
        const QString inPlace = next == 0 ? stored : stored + QChar(next);
        EXPECT_EQ(codec().decode(codec().encode(inPlace).toStdString()), inPlace) << text.toStdString();
        EXPECT_EQ(codec().storable(stored, next), stored) << text.toStdString();
        EXPECT_EQ(summedLength(stored), codec().encode(stored).size()) << text.toStdString();
    }
}

TEST(EucJpCodecStorable, DecodedBytesAreStorableAsTheyAre)
{
    std::mt19937 random(51932932);
    for (int round = 0; round < 3000; ++round) {
        std::string bytes = randomBytes(trickyPieces, random);
        std::erase(bytes, '\r');
        const QString text = codec().decode(bytes);
        EXPECT_EQ(codec().storable(text), text) << "bytes: " << hex(bytes);
    }
}

} // namespace
