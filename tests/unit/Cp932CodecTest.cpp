#include "document/Cp932Codec.h"
#include "tests/unit/CodecTestHelpers.h"

#include <QChar>

#include <gtest/gtest.h>

#include <iconv.h>

#include <ostream>
#include <random>
#include <string>
#include <string_view>

namespace {

const Cp932Codec &codec()
{
    return Cp932Codec::instance();
}

// Decoding then encoding gives the bytes back; the message shows which bytes did not.
void expectRoundTrip(std::string_view bytes)
{
    const QByteArray back = codec().encode(codec().decode(bytes));
    // The view is built with an explicit size because the bytes may contain NUL, at which a
    // comparison of C strings would stop.
    EXPECT_EQ(std::string_view(back.constData(), size_t(back.size())), bytes) << "bytes: " << hex(bytes);
}

// The gap from 0xA0 to 0xDF holds no lead bytes: 0xB1, for instance, is a halfwidth katakana on
// its own.
bool isLeadByte(int b)
{
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// 0x7F lies inside the range but never ends a pair, so 81 7F is a stray lead byte followed by the
// character 0x7F. Trail bytes overlap with ASCII and with the lead bytes, which is why a byte's
// meaning depends on the one before it.
bool isTrailByte(int b)
{
    return b >= 0x40 && b <= 0xFC && b != 0x7F;
}

// The C library's own verdict on whether bytes are one valid CP932 character.
bool iconvDecodes(std::string_view bytes)
{
    // Naming the byte order keeps iconv from putting a byte order mark before the character.
    iconv_t cd = iconv_open("UTF-16LE", "CP932");
    // If the library has no CP932 converter, all bytes count as undecodable. The comparison with
    // the codec then fails on plain letters instead of passing unnoticed.
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    char out[16];
    // iconv() wants a non-const pointer, but it only moves the pointer forward and does not write
    // to the input.
    char *inPtr = const_cast<char *>(bytes.data());
    size_t inLeft = bytes.size();
    char *outPtr = out;
    size_t outLeft = sizeof out;
    // An invalid or cut-off sequence makes iconv() return -1. Two single-byte characters in a row
    // would pass as well, so callers hand over either one byte or a lead byte with a trail byte.
    const bool ok = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != size_t(-1) && inLeft == 0;
    iconv_close(cd);
    return ok;
}

// ---------------------------------------------------------------------------------------------
// Byte-exact round trip

TEST(Cp932CodecRoundTrip, EverySingleByte)
{
    for (int b = 0; b < 0x100; ++b)
        expectRoundTrip(bytesOf({b}));
}

TEST(Cp932CodecRoundTrip, EveryTwoByteString)
{
    // The 65,536 strings cover defined codes, undefined codes, two single characters, and lead
    // bytes before something that is no trail byte.
    for (int lead = 0; lead < 0x100; ++lead)
        for (int trail = 0; trail < 0x100; ++trail)
            expectRoundTrip(bytesOf({lead, trail}));
}

TEST(Cp932CodecRoundTrip, SeededRandomByteStrings)
{
    // Half the bytes come from the troublesome ones (lead and trail bytes, invalid bytes, line
    // breaks, NUL, backslash) so that cut-off and stray lead bytes meet often.
    const std::string tricky = bytesOf({0x00, 0x0A, 0x0D, 0x40, 0x5C, 0x7E, 0x7F, 0x80, 0x81, 0x87, 0x90,
                                        0x9F, 0xA0, 0xB1, 0xDF, 0xE0, 0xED, 0xEE, 0xF0, 0xFA, 0xFC, 0xFD,
                                        0xFE, 0xFF});
    // A fixed seed lets a failing string turn up again on the next run with the same standard
    // library.
    std::mt19937 random(932);
    std::uniform_int_distribution<int> length(0, 64), anyByte(0, 255), coin(0, 1);
    // Both bounds of the distribution are inclusive, hence the size less one.
    std::uniform_int_distribution<size_t> trickyIndex(0, tricky.size() - 1);
    for (int round = 0; round < 4000; ++round) {
        std::string bytes;
        // The length is drawn once, in the loop's initializer, and may be 0, so the empty string
        // is tested too.
        for (int i = length(random); i > 0; --i)
            bytes.push_back(coin(random) ? char(anyByte(random)) : tricky[trickyIndex(random)]);
        expectRoundTrip(bytes);
    }
}

// ---------------------------------------------------------------------------------------------
// Codes that share their character with another code

TEST(Cp932CodecDuplicates, ExactlyThe398DuplicateCodesCarryASelector)
{
    int duplicates = 0;
    // The range also runs over single-byte characters such as 0xB1. They do no harm to the count:
    // B1 41 decodes to two units, but the second is 'A' and not a selector.
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        for (int trail = 0; trail < 0x100; ++trail) {
            const QString text = codec().decode(bytesOf({lead, trail}));
            if (text.size() == 2 && !Cp932Codec::isStandIn(text[0].unicode())
                && Cp932Codec::isSelector(text[1].unicode()))
                ++duplicates;
        }
    }
    // An exact count catches a canonical code that wrongly gains a selector as well as a duplicate
    // that loses its own.
    EXPECT_EQ(duplicates, 398);
}

// Two codes of one character. Both must decode to the same base, and only the selector remembers
// which of them the bytes held.
struct DuplicateCase {
    const char *name;
    int duplicate;  // the code that decodes to base + selector
    int canonical;  // the code that decodes to base alone
    char16_t base;
};

// Googletest finds this function through the type of its argument, so it must stay in that type's
// namespace. Without it a failure would show the raw bytes of the struct.
void PrintTo(const DuplicateCase &c, std::ostream *out)
{
    *out << c.name;
}

class Cp932CodecDuplicateTest : public testing::TestWithParam<DuplicateCase> {};

TEST_P(Cp932CodecDuplicateTest, DecodesToBasePlusSelectorAndEncodesBackToItsOwnBytes)
{
    const DuplicateCase &c = GetParam();
    // The high byte goes first: 0x8790 becomes 87 90.
    const std::string duplicate = bytesOf({c.duplicate >> 8, c.duplicate & 0xFF});
    const std::string canonical = bytesOf({c.canonical >> 8, c.canonical & 0xFF});

    const QString fromDuplicate = codec().decode(duplicate);
    // This has to be an ASSERT, because the lines below index both units and a shorter text would
    // be read out of range.
    ASSERT_EQ(fromDuplicate.size(), 2);
    EXPECT_EQ(fromDuplicate[0].unicode(), c.base);
    EXPECT_TRUE(Cp932Codec::isSelector(fromDuplicate[1].unicode()));
    // Were the selector ignored, 0x8790 would come back as 81 E0: the same character, but a
    // changed file.
    EXPECT_EQ(codec().encode(fromDuplicate), QByteArray::fromStdString(duplicate));

    EXPECT_EQ(codec().decode(canonical), QString(QChar(c.base)));
    EXPECT_EQ(codec().encode(QString(QChar(c.base))), QByteArray::fromStdString(canonical));
}

// The canonical code cannot be told from its position: 0xEEEF yields to the higher 0xFA40, while
// 0xFA54 yields to the lower 0x81CA. The names become parts of test names, so they must be unique
// and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Codes, Cp932CodecDuplicateTest,
    testing::Values(DuplicateCase{"nec_row13_approx_equal", 0x8790, 0x81E0, 0x2252},
                    DuplicateCase{"nec_selected_ibm_kanji", 0xED40, 0xFA5C, 0x7E8A},
                    DuplicateCase{"nec_selected_ibm_small_roman", 0xEEEF, 0xFA40, 0x2170},
                    DuplicateCase{"nec_selected_ibm_not_sign", 0xEEF9, 0x81CA, 0xFFE2},
                    DuplicateCase{"ibm_roman_numeral", 0xFA4A, 0x8754, 0x2160},
                    DuplicateCase{"ibm_not_sign", 0xFA54, 0x81CA, 0xFFE2},
                    DuplicateCase{"ibm_because", 0xFA5B, 0x81E6, 0x2235}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Cp932CodecDuplicates, TwoDuplicatesOfOneCharacterGetDifferentSelectors)
{
    // ¬ has its own code 0x81CA and two duplicates, 0xEEF9 and 0xFA54.
    const QString both = codec().decode(bytesOf({0xEE, 0xF9, 0xFA, 0x54}));
    ASSERT_EQ(both.size(), 4);
    EXPECT_EQ(both[0], both[2]);
    // With equal selectors the two codes would decode to the same text, and encoding could restore
    // only one of them.
    EXPECT_NE(both[1], both[3]);
    EXPECT_EQ(codec().encode(both), QByteArray("\xEE\xF9\xFA\x54"));
}

// ---------------------------------------------------------------------------------------------
// Characters of single bytes and stand-ins of invalid bytes

struct DecodeCase {
    const char *name;
    // A std::string made from a literal ends at the first NUL, so the case for byte 0x00 needs
    // bytesOf().
    std::string bytes;
    QString text;
};

void PrintTo(const DecodeCase &c, std::ostream *out)
{
    *out << c.name;
}

class Cp932CodecDecodeTest : public testing::TestWithParam<DecodeCase> {};

TEST_P(Cp932CodecDecodeTest, Decodes)
{
    EXPECT_EQ(codec().decode(GetParam().bytes), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, Cp932CodecDecodeTest,
    testing::Values(
        DecodeCase{"backslash_not_yen", "\x5C", units({0x5C})},
        DecodeCase{"tilde_not_overline", "\x7E", units({0x7E})},
        DecodeCase{"halfwidth_katakana", "\xB1", units({0xFF71})},
        DecodeCase{"halfwidth_katakana_last", "\xDF", units({0xFF9F})},
        DecodeCase{"hiragana", "\x82\xA0", units({0x3042})},
        DecodeCase{"user_defined_area", "\xF0\x40", units({0xE000})},
        DecodeCase{"nul", bytesOf({0x00}), units({standIn(0x00)})},
        DecodeCase{"byte_80", "\x80", units({standIn(0x80)})},
        DecodeCase{"byte_A0", "\xA0", units({standIn(0xA0)})},
        DecodeCase{"bytes_FD_FE_FF", "\xFD\xFE\xFF", units({standIn(0xFD), standIn(0xFE), standIn(0xFF)})},
        DecodeCase{"lead_cut_off_at_end", "a\x81", units({'a', standIn(0x81)})},
        DecodeCase{"lead_before_no_trail", "\x81\x20", units({standIn(0x81), ' '})},
        DecodeCase{"lead_before_line_break", "\xE0\n", units({standIn(0xE0), '\n'})},
        DecodeCase{"lead_byte_as_trail_byte", "\x81\x82\xA0", units({0x2260, standIn(0xA0)})},
        DecodeCase{"undefined_pair", "\x85\x40", units({standIn(0x85), standIn(0x40)})},
        DecodeCase{"undefined_pair_ascii_trail", "\x86\x7E", units({standIn(0x86), standIn(0x7E)})},
        DecodeCase{"trail_7F_is_no_trail", "\x81\x7F", units({standIn(0x81), 0x7F})}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Cp932CodecStandIns, AreVisiblePrivateUseCharacters)
{
    for (int b = 0; b < 0x100; ++b) {
        const QChar c(standIn(b));
        EXPECT_EQ(c.category(), QChar::Other_PrivateUse) << "byte " << b;
        EXPECT_EQ(codec().encode(QString(c)), QByteArray(1, char(b))) << "byte " << b;
    }
}

TEST(Cp932CodecStandIns, StandInExactlyWhereTheBytesAreNoCharacter)
{
    for (int b = 0; b < 0x100; ++b) {
        const std::string byte = bytesOf({b});
        const bool invalid = b == 0 || isLeadByte(b) || !iconvDecodes(byte);
        EXPECT_EQ(hasStandIn(codec().decode(byte)), invalid) << "byte " << hex(byte);
    }
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        if (!isLeadByte(lead))
            continue;
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            if (!isTrailByte(trail))
                continue;
            const std::string pair = bytesOf({lead, trail});
            const QString text = codec().decode(pair);
            // iconv settles only whether a code is defined. The characters themselves are not
            // compared, so this test does not notice a code mapped to the wrong character.
            if (iconvDecodes(pair))
                EXPECT_FALSE(hasStandIn(text)) << "code " << hex(pair);
            else
                EXPECT_EQ(text, units({standIn(lead), standIn(trail)})) << "code " << hex(pair);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Byte length without encoding

// The text's length as the byte tally counts it, one UTF-16 unit at a time.
qsizetype summedLength(const QString &text)
{
    qsizetype total = 0;
    // byteLength() sees no neighbours, so a unit must count the same wherever it stands. U+2252
    // takes 2 bytes alone and also 2 with a selector (87 90), so the selector has to count 0.
    for (const QChar c : text)
        total += codec().byteLength(c.unicode());
    return total;
}

TEST(Cp932CodecByteLength, MatchesEncodedSizeOfDecodedBytes)
{
    std::mt19937 random(2252);
    std::uniform_int_distribution<int> length(0, 64), anyByte(0, 255);
    for (int round = 0; round < 3000; ++round) {
        std::string bytes;
        for (int i = length(random); i > 0; --i)
            bytes.push_back(char(anyByte(random)));
        const QString text = codec().decode(bytes);
        // The sum is held against the original bytes here and against encode() below, so a failure
        // shows whether the tally or the encoding is off.
        EXPECT_EQ(summedLength(text), qsizetype(bytes.size())) << "bytes: " << hex(bytes);
        EXPECT_EQ(summedLength(text), codec().encode(text).size()) << "bytes: " << hex(bytes);
    }
}

// The text goes to encode() without passing through storable(), so the tally and the encoder must
// agree even on units that cannot be saved. Only sizes are compared, not the bytes written.
TEST(Cp932CodecByteLength, MatchesEncodedSizeOfAnyText)
{
    // Text from outside: characters without a code, surrogates whole and broken, selectors in
    // and out of place, stand-ins, NUL.
    const QString pool = units({0, 'a', '?', 0x5C, 0xE9, 0xA5, 0x2252, 0x2160, 0x7E8A, 0xFFE2, 0x3042, 0xFF71,
                                0xE000, 0xFE00, 0xFE01, 0xFE0F, 0xD83D, 0xDE00, standIn(0x81), standIn(0x40),
                                0x2029, 0xFFFF});
    std::mt19937 random(65001);
    for (int round = 0; round < 3000; ++round) {
        const QString text = randomText(pool, random);
        EXPECT_EQ(summedLength(text), codec().encode(text).size()) << text.toStdString();
    }
}

TEST(Cp932CodecByteLength, SingleCharacterLengths)
{
    EXPECT_EQ(codec().byteLength(u'a'), 1);
    EXPECT_EQ(codec().byteLength(char16_t(0xFF71)), 1);
    EXPECT_EQ(codec().byteLength(char16_t(0x3042)), 2);
    EXPECT_EQ(codec().byteLength(standIn(0x81)), 1);
    EXPECT_EQ(codec().byteLength(char16_t(0xE9)), 1);  // '?'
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

class Cp932CodecStorableTest : public testing::TestWithParam<StorableCase> {};

TEST_P(Cp932CodecStorableTest, Reduces)
{
    EXPECT_EQ(codec().storable(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Cp932CodecStorableTest,
    testing::Values(
        StorableCase{"kept", QStringLiteral("abc 漢字 かな カナ ｱｲｳ ＡＢＣ\t~\\"), QStringLiteral("abc 漢字 かな カナ ｱｲｳ ＡＢＣ\t~\\")},
        StorableCase{"accented_letter", QStringLiteral("café"), QStringLiteral("caf?")},
        StorableCase{"emoji_is_one_question_mark", QStringLiteral("a😀b"), QStringLiteral("a?b")},
        StorableCase{"two_emoji", QStringLiteral("😀😀"), QStringLiteral("??")},
        StorableCase{"lone_high_surrogate", units({'a', 0xD83D, 'b'}), QStringLiteral("a?b")},
        StorableCase{"lone_low_surrogate", units({'a', 0xDE00, 'b'}), QStringLiteral("a?b")},
        StorableCase{"high_high_low", units({0xD83D, 0xD83D, 0xDE00}), QStringLiteral("??")},
        StorableCase{"line_breaks", QStringLiteral("a\r\nb\rc\nd\r"), QStringLiteral("a\nb\nc\nd\n")},
        StorableCase{"cr_cr_lf", QStringLiteral("a\r\r\nb"), QStringLiteral("a\n\nb")},
        StorableCase{"nul", units({'a', 0, 'b'}), QStringLiteral("a?b")},
        StorableCase{"stand_in_kept", units({standIn(0x81), standIn(0x00)}), units({standIn(0x81), standIn(0x00)})},
        StorableCase{"lone_selector", units({0xFE00}), QStringLiteral("?")},
        StorableCase{"selector_after_plain_letter", units({'a', 0xFE00}), QStringLiteral("a?")},
        StorableCase{"selector_of_duplicate_kept", units({0x2252, 0xFE00}), units({0x2252, 0xFE00})},
        StorableCase{"selector_no_duplicate_has", units({0x2252, 0xFE0F}), units({0x2252, '?'})},
        StorableCase{"second_selector", units({0x2252, 0xFE00, 0xFE00}), units({0x2252, 0xFE00, '?'})}),
    [](const auto &info) { return std::string(info.param.name); });

struct SubstituteCase {
    const char *name;
    char16_t character;
    int code;  // what CP932 stores it as
};

void PrintTo(const SubstituteCase &c, std::ostream *out)
{
    *out << c.name;
}

class Cp932CodecSubstituteTest : public testing::TestWithParam<SubstituteCase> {};

TEST_P(Cp932CodecSubstituteTest, BecomesTheCharacterOfItsCustomaryCode)
{
    const SubstituteCase &c = GetParam();
    // A code below 0x100 is a single byte, as 0x5C for the yen sign; splitting it would put a NUL
    // in front.
    const std::string code = c.code < 0x100 ? bytesOf({c.code}) : bytesOf({c.code >> 8, c.code & 0xFF});
    const QString stored = codec().storable(QString(QChar(c.character)));
    // The text changes already when it is reduced, not only when it is saved: U+301C becomes
    // U+FF5E, the character that 81 60 decodes to.
    EXPECT_EQ(stored, codec().decode(code));
    EXPECT_EQ(codec().encode(stored), QByteArray::fromStdString(code));
    // Replacing a character must leave its neighbours alone.
    EXPECT_EQ(codec().storable(QStringLiteral("a%1b").arg(QChar(c.character))), u'a' + stored + u'b');
}

INSTANTIATE_TEST_SUITE_P(
    Characters, Cp932CodecSubstituteTest,
    testing::Values(SubstituteCase{"wave_dash", 0x301C, 0x8160},
                    SubstituteCase{"double_vertical_line", 0x2016, 0x8161},
                    SubstituteCase{"minus_sign", 0x2212, 0x817C},
                    SubstituteCase{"cent_sign", 0x00A2, 0x8191},
                    SubstituteCase{"pound_sign", 0x00A3, 0x8192},
                    SubstituteCase{"not_sign", 0x00AC, 0x81CA},
                    SubstituteCase{"em_dash", 0x2014, 0x815C},
                    SubstituteCase{"yen_sign", 0x00A5, 0x5C},
                    SubstituteCase{"overline", 0x203E, 0x7E}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Cp932CodecStorable, NoOtherCharacterIsSubstituted)
{
    QString substituted;
    for (int c = 1; c < 0x10000; ++c) {
        if (QChar::isSurrogate(char32_t(c)) || Cp932Codec::isStandIn(char16_t(c)) || Cp932Codec::isSelector(char16_t(c))
            || c == '\r')
            continue;
        const QString one = QChar(char16_t(c));
        const QString stored = codec().storable(one);
        // Staying the same and becoming '?' are the two ordinary results; anything else is a
        // substitution.
        if (stored != one && stored != u"?")
            substituted += one;
    }
    // The loop collects in ascending order, so the nine characters must be listed by code. They
    // are the same nine as in the table of substitutes, and a new one has to be entered in both
    // places.
    EXPECT_EQ(substituted, QStringLiteral("¢£¥¬—‖‾−〜"));
}

struct StandInCase {
    const char *name;
    QString text;
    char16_t next;  // what follows the text where it goes in
    QString expected;
};

void PrintTo(const StandInCase &c, std::ostream *out)
{
    *out << c.name;
}

class Cp932CodecStandInFromOutsideTest : public testing::TestWithParam<StandInCase> {};

TEST_P(Cp932CodecStandInFromOutsideTest, IsKeptOnlyWhereTheDecoderMakesIt)
{
    const StandInCase &c = GetParam();
    EXPECT_EQ(codec().storable(c.text, c.next), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Cp932CodecStandInFromOutsideTest,
    testing::Values(
        StandInCase{"line_feed_byte", units({'a', standIn(0x0A), 'b'}), 0, QStringLiteral("a?b")},
        StandInCase{"equals_byte", units({'a', standIn(0x3D), 'b'}), 0, QStringLiteral("a?b")},
        StandInCase{"backslash_byte", units({standIn(0x5C)}), 0, QStringLiteral("?")},
        StandInCase{"halfwidth_katakana_byte", units({standIn(0xB1)}), 0, QStringLiteral("?")},
        StandInCase{"bytes_invalid_alone", units({standIn(0x00), standIn(0x80), standIn(0xA0), standIn(0xFD), standIn(0xFE),
                                                  standIn(0xFF)}),
                    0, units({standIn(0x00), standIn(0x80), standIn(0xA0), standIn(0xFD), standIn(0xFE), standIn(0xFF)})},
        StandInCase{"lead_at_the_end", units({'a', standIn(0x81)}), 0, units({'a', standIn(0x81)})},
        StandInCase{"lead_before_a_line_break", units({standIn(0x81), '\n', 'A'}), 0, units({standIn(0x81), '\n', 'A'})},
        StandInCase{"lead_before_a_byte_that_is_no_trail", units({standIn(0x81), '='}), 0, units({standIn(0x81), '='})},
        StandInCase{"lead_before_a_trail_byte", units({standIn(0x81), 'A'}), 0, QStringLiteral("?A")},
        StandInCase{"lead_before_a_double_byte_character", units({standIn(0x81), 0x3042}), 0, units({'?', 0x3042})},
        StandInCase{"lead_before_halfwidth_katakana", units({standIn(0x81), 0xFF71}), 0, units({'?', 0xFF71})},
        StandInCase{"lead_and_trail_of_a_defined_code", units({standIn(0x81), standIn(0x41)}), 0, QStringLiteral("??")},
        StandInCase{"lead_and_trail_of_an_undefined_code", units({standIn(0x85), standIn(0x40)}), 0,
                    units({standIn(0x85), standIn(0x40)})},
        StandInCase{"undefined_code_with_a_lead_byte_as_trail", units({standIn(0x85), standIn(0x81), 'A'}), 0,
                    units({standIn(0x85), standIn(0x81), 'A'})},
        StandInCase{"lead_before_a_lead_that_is_complete", units({standIn(0x81), standIn(0x82), '='}), 0,
                    units({'?', standIn(0x82), '='})},
        StandInCase{"lead_before_a_trail_byte_that_follows", units({standIn(0x81)}), u'A', QStringLiteral("?")},
        StandInCase{"lead_before_a_stand_in_that_follows", units({standIn(0x85)}), standIn(0x40), QStringLiteral("?")},
        StandInCase{"lead_before_a_line_feed_that_follows", units({standIn(0x81)}), u'\n', units({standIn(0x81)})},
        StandInCase{"lead_before_an_equals_sign_that_follows", units({standIn(0x81)}), u'=', units({standIn(0x81)})},
        StandInCase{"substitute_completes_no_code", units({standIn(0x81), 0x301C}), 0, units({'?', 0xFF5E})},
        StandInCase{"lead_before_a_selector", units({standIn(0x81), 0xFE00}), 0, units({standIn(0x81), '?'})}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Cp932CodecStorable, StorableTextSurvivesSaveAndLoad)
{
    // Whatever storable() lets through is saved and read back unchanged, with what follows it
    // where it goes in.
    const QString pool = units({'a', 'A', '=', '\t', '\n', '\r', 0, 0x5C, 0xE9, 0x2252, 0x2160, 0x2170, 0x7E8A, 0xFFE2,
                                0x3042, 0xFF71, 0xE000, 0xFE00, 0xFE01, 0xFE02, 0xD83D, 0xDE00, 0xFFFF, 0x301C,
                                standIn(0x00), standIn(0x0A), standIn(0x3D), standIn(0x40), standIn(0x41), standIn(0x5C),
                                standIn(0x80), standIn(0x81), standIn(0x82), standIn(0x85), standIn(0x9F), standIn(0xA0),
                                standIn(0xB1), standIn(0xE0), standIn(0xFC), standIn(0xFD), standIn(0xFF)});
    // These units are appended without being reduced, so each must survive saving at the end of a
    // text by itself. Zero means that nothing follows.
    const QString following = units({0, '\n', 'A', '=', 0x3042, 0xFF71, standIn(0x81), standIn(0xFF)});
    std::mt19937 random(50220);
    std::uniform_int_distribution<qsizetype> pickNext(0, following.size() - 1);
    for (int round = 0; round < 5000; ++round) {
        const QString text = randomText(pool, random);
        const char16_t next = following[pickNext(random)].unicode();
        const QString stored = codec().storable(text, next);
        // The following unit is joined on before encoding, because a lead byte at the end of the
        // stored text could otherwise merge with it unnoticed.
        const QString inPlace = next == 0 ? stored : stored + QChar(next);
        EXPECT_EQ(codec().decode(codec().encode(inPlace).toStdString()), inPlace) << text.toStdString();
        // Reducing a second time must change nothing, or text would alter each time it is inserted
        // again.
        EXPECT_EQ(codec().storable(stored, next), stored) << text.toStdString();
    }
}

TEST(Cp932CodecStorable, DecodedBytesAreStorableAsTheyAre)
{
    std::mt19937 random(932932);
    std::uniform_int_distribution<int> length(0, 64), anyByte(0, 255);
    for (int round = 0; round < 3000; ++round) {
        std::string bytes;
        // CR is drawn but left out, since storable() turns it into a line feed and the text could
        // not stay as it is.
        for (int i = length(random); i > 0; --i)
            if (const int b = anyByte(random); b != '\r')
                bytes.push_back(char(b));
        const QString text = codec().decode(bytes);
        EXPECT_EQ(codec().storable(text), text) << "bytes: " << hex(bytes);
    }
}

} // namespace
