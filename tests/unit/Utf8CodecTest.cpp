#include "document/Utf8Codec.h"

#include <QChar>

#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

// GoogleTest looks for PrintTo in the namespace of the argument's type, so this one has to sit
// where QString is declared, which is a namespace of its own in some Qt builds.
QT_BEGIN_NAMESPACE
// Failures show the UTF-16 units.
void PrintTo(const QString &text, std::ostream *out)
{
    for (const QChar c : text)
        *out << std::hex << "U+" << unsigned(c.unicode()) << ' ';
}
QT_END_NAMESPACE

namespace {

// Copies the units as they are, with no conversion that could replace an unpaired surrogate, and
// passes the length so that a NUL does not end the text.
QString units(std::u16string_view values)
{
    return QString(reinterpret_cast<const QChar *>(values.data()), qsizetype(values.size()));
}

std::string toStd(const QByteArray &bytes)
{
    return std::string(bytes.constData(), size_t(bytes.size()));
}

// Adds up byteLength for single units, which cannot see their neighbours. The sum still matches
// encode because a high surrogate counts 3 and a low one 1: a pair makes 4 bytes, a lone high
// surrogate becomes the 3 bytes of U+FFFD, and a lone low one becomes a single byte.
qsizetype tally(const QString &text)
{
    qsizetype total = 0;
    for (const QChar c : text)
        total += Utf8Codec::byteLength(c.unicode());
    return total;
}

// Draws 0 to 40 bytes, each on its own, from the pool. The pool must not be empty, or pool.size()
// - 1 would wrap around.
std::string randomBytes(std::mt19937 &random, std::string_view pool)
{
    std::uniform_int_distribution<size_t> length(0, 40);
    std::uniform_int_distribution<size_t> pick(0, pool.size() - 1);
    std::string bytes;
    for (size_t i = length(random); i > 0; --i)
        bytes += pool[pick(random)];
    return bytes;
}

struct DecodeCase {
    const char *name;
    // A plain literal ends at its first NUL, so cases that contain one pass an explicit length.
    std::string bytes;
    std::u16string expected;
};

class Utf8DecodeTest : public testing::TestWithParam<DecodeCase> {};

TEST_P(Utf8DecodeTest, DecodesAndEncodesBack)
{
    const QString text = Utf8Codec::decode(GetParam().bytes);
    EXPECT_EQ(text, units(GetParam().expected));
    EXPECT_EQ(toStd(Utf8Codec::encode(text)), GetParam().bytes);
    EXPECT_EQ(tally(text), qsizetype(GetParam().bytes.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, Utf8DecodeTest,
    testing::Values(
        DecodeCase{"empty", "", u""},
        DecodeCase{"ascii_and_breaks", "a = b;\r\nc\n", u"a = b;\r\nc\n"},
        DecodeCase{"japanese", "\xe5\x80\xa4 = \xe3\x81\x81;", u"値 = ぁ;"},
        DecodeCase{"two_bytes", "caf\xc3\xa9", u"café"},
        DecodeCase{"emoji_is_a_pair", "\xf0\x9f\x98\x80", u"\U0001F600"},
        DecodeCase{"last_code_point", "\xf4\x8f\xbf\xbf", u"\U0010FFFF"},
        DecodeCase{"byte_order_mark_is_a_character", "\xef\xbb\xbf" "a", u"\uFEFFa"},
        DecodeCase{"nul_shows_as_stand_in", std::string("a\0b", 3), u"a\xDC00" "b"},
        DecodeCase{"stray_continuation", "a\x80z", u"a\xDC80z"},
        DecodeCase{"ff", "\xff", u"\xDCFF"},
        DecodeCase{"cut_off_at_end", "a\xe3\x81", u"a\xDCE3\xDC81"},
        DecodeCase{"cut_off_before_ascii", "\xe3\x81=", u"\xDCE3\xDC81="},
        DecodeCase{"overlong", "\xc0\xaf", u"\xDCC0\xDCAF"},
        DecodeCase{"encoded_surrogate", "\xed\xa0\x80", u"\xDCED\xDCA0\xDC80"},
        DecodeCase{"above_last_code_point", "\xf4\x90\x80\x80", u"\xDCF4\xDC90\xDC80\xDC80"},
        // The text document would take these for breaks of its own.
        DecodeCase{"paragraph_separator_as_bytes", "a\xe2\x80\xa9" "b", u"a\xDCE2\xDC80\xDCA9" "b"},
        DecodeCase{"frame_marks_as_bytes", "\xef\xb7\x90\xef\xb7\x91", u"\xDCEF\xDCB7\xDC90\xDCEF\xDCB7\xDC91"},
        DecodeCase{"line_separator_is_a_character", "a\xe2\x80\xa8" "b", u"a\u2028b"},
        DecodeCase{"shift_jis_text", "\x92\x6c = \x82\xa0;", u"\xDC92l = \xDC82\xDCA0;"},
        // The eight-byte ASCII step stops at a NUL or a high byte wherever it stands in the eight.
        DecodeCase{"nul_inside_eight_ascii", std::string("abcdefg\0hijklmno", 16), u"abcdefg\xDC00hijklmno"},
        DecodeCase{"character_inside_eight_ascii", "abcde\xe3\x81\x82" "fghijklmnop", u"abcdeあfghijklmnop"}),
    [](const testing::TestParamInfo<DecodeCase> &info) { return std::string(info.param.name); });

// For any bytes at all (valid UTF-8, Shift-JIS, cut-off and stray bytes, NUL): decoding writes no
// more characters than bytes, encoding gives the bytes back, and the per-character tally counts
// exactly the bytes.
TEST(Utf8Codec, AnyBytesComeBackExactly)
{
    // Mixes plain ASCII, bytes at the edges of the UTF-8 ranges and the bytes of three whole
    // characters, so that valid, broken and cut-off sequences all turn up. The length 18 is needed
    // because the middle part starts with a NUL.
    std::string pool = "a;= \r\n";
    pool += std::string_view("\0\x7f\x80\x81\x9f\xa0\xbf\xc0\xc2\xdf\xe0\xe3\xed\xef\xf0\xf4\xf5\xff", 18);
    pool += "\xe3\x81\x82\xf0\x9f\x98\x80\xc3\xa9";
    std::mt19937 random(13);
    for (int round = 0; round < 20000; ++round) {
        const std::string bytes = randomBytes(random, pool);
        // One unit per byte is the most decoding may write, reached when each byte stands alone.
        // The extra unit is a guard that must still hold '#' afterwards.
        std::vector<char16_t> buffer(bytes.size() + 1, u'#');
        const char16_t *end = Utf8Codec::decodeTo(bytes, buffer.data());
        ASSERT_LE(end - buffer.data(), qsizetype(bytes.size()));
        ASSERT_EQ(buffer.back(), u'#');
        const QString text = Utf8Codec::decode(bytes);
        ASSERT_EQ(toStd(Utf8Codec::encode(text)), bytes) << testing::PrintToString(text);
        ASSERT_EQ(tally(text), qsizetype(bytes.size())) << testing::PrintToString(text);
    }
}

// Valid UTF-8 reads as Qt reads it.
TEST(Utf8Codec, ValidTextDecodesAsQtDoes)
{
    std::mt19937 random(7);
    std::uniform_int_distribution<int> plane(0, 3);
    for (int round = 0; round < 2000; ++round) {
        QString text;
        for (int i = 0; i < 20; ++i) {
            const char32_t limits[] = {0x7F, 0x7FF, 0xFFFF, 0x10FFFF};
            char32_t c = std::uniform_int_distribution<char32_t>(1, limits[plane(random)])(random);
            if ((c >= 0xD800 && c <= 0xDFFF) || c == 0x2029 || c == 0xFDD0 || c == 0xFDD1)
                c = u'x';
            text += QString::fromUcs4(&c, 1);
        }
        const QByteArray bytes = text.toUtf8();
        ASSERT_EQ(Utf8Codec::decode(toStd(bytes)), text);
        ASSERT_EQ(Utf8Codec::encode(text), bytes);
    }
}

struct EncodeCase {
    const char *name;
    std::u16string text;
    std::string expected;
};

class Utf8EncodeTest : public testing::TestWithParam<EncodeCase> {};

// Text that decoding never makes still encodes to as many bytes as the tally counts.
TEST_P(Utf8EncodeTest, Encodes)
{
    const QString text = units(GetParam().text);
    EXPECT_EQ(toStd(Utf8Codec::encode(text)), GetParam().expected);
    EXPECT_EQ(tally(text), qsizetype(GetParam().expected.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Utf8EncodeTest,
    testing::Values(EncodeCase{"nul", std::u16string(1, u'\0'), std::string(1, '\0')},
                    EncodeCase{"lone_high_surrogate", u"a\xD83D" "b", "a\xef\xbf\xbd" "b"},
                    EncodeCase{"lone_high_surrogate_at_end", u"a\xD83D", "a\xef\xbf\xbd"},
                    EncodeCase{"two_high_surrogates_then_low", u"\xD83D\xD83D\xDE00",
                               "\xef\xbf\xbd\xf0\x9f\x98\x80"},
                    EncodeCase{"high_surrogate_then_stand_in", u"\xD800\xDC80", "\xf0\x90\x82\x80"},
                    EncodeCase{"lone_low_surrogate_no_stand_in", u"a\xDE00", "a?"},
                    EncodeCase{"lone_low_below_stand_ins", u"\xDC41", "?"},
                    EncodeCase{"paragraph_separator", u"\u2029", "\xe2\x80\xa9"},
                    EncodeCase{"last_bmp_character", u"\uFFFF", "\xef\xbf\xbf"}),
    [](const testing::TestParamInfo<EncodeCase> &info) { return std::string(info.param.name); });

// The room encodeTo is promised is enough for any text.
TEST(Utf8Codec, EncodesWithinThreeBytesAUnit)
{
    // A kana and a lone high surrogate both reach the limit of three bytes a unit; a pair needs
    // only four bytes for two units.
    const std::u16string worst[] = {u"\u3042\u3042", u"\xD83D\xD83D", u"\xD83D\xDE00"};
    for (const std::u16string &text : worst) {
        // The last byte is a guard behind the promised room.
        std::vector<char> buffer(text.size() * 3 + 1, '#');
        const char *end = Utf8Codec::encodeTo(units(text), buffer.data());
        EXPECT_LE(end - buffer.data(), qsizetype(text.size() * 3));
        EXPECT_EQ(buffer.back(), '#');
    }
}

struct StorableCase {
    const char *name;
    std::u16string text;
    char16_t next; // the character after the text, 0 for a line break or the end
    std::u16string expected;
};

class Utf8StorableTest : public testing::TestWithParam<StorableCase> {};

TEST_P(Utf8StorableTest, KeepsWhatReadsBackAsItLooks)
{
    EXPECT_EQ(Utf8Codec::storable(units(GetParam().text), GetParam().next), units(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Utf8StorableTest,
    testing::Values(
        StorableCase{"every_character", u"値〜€é−¥\U0001F600\uFFFF", 0, u"値〜€é−¥\U0001F600\uFFFF"},
        StorableCase{"line_breaks", u"a\r\nb\rc\nd\r", 0, u"a\nb\nc\nd\n"},
        StorableCase{"cr_cr_lf", u"a\r\r\nb", 0, u"a\n\nb"},
        StorableCase{"lone_high_surrogate", u"a\xD83D" "b", 0, u"a\uFFFD" "b"},
        StorableCase{"lone_high_surrogate_at_end", u"a\xD83D", 0, u"a\uFFFD"},
        StorableCase{"reversed_pair", u"\xDE00\xD83D", 0, u"\uFFFD\uFFFD"},
        StorableCase{"low_surrogate_no_stand_in", u"a\xDC41", 0, u"a\uFFFD"},
        StorableCase{"nul", std::u16string(1, u'\0'), 0, u"\xDC00"},
        StorableCase{"stand_in_of_nul", u"\xDC00\xDC80", 0, u"\xDC00\xDC80"},
        StorableCase{"stand_ins_that_stand_alone", u"a\xDCFF\xDC81\xDCC0z", 0, u"a\xDCFF\xDC81\xDCC0z"},
        // E3 81 82 would read back as あ: the first byte goes, the two after it stand alone.
        StorableCase{"stand_ins_that_make_a_character", u"\xDCE3\xDC81\xDC82", 0, u"\uFFFD\xDC81\xDC82"},
        StorableCase{"stand_in_lead_at_end", u"a\xDCC3", 0, u"a\xDCC3"},
        StorableCase{"stand_in_lead_before_ascii", u"a\xDCC3", u'b', u"a\xDCC3"},
        StorableCase{"stand_in_lead_before_a_continuation", u"a\xDCC3", 0xDCA9, u"a\uFFFD"},
        StorableCase{"stand_in_lead_before_character", u"\xDCC3é", 0, u"\xDCC3é"}),
    [](const testing::TestParamInfo<StorableCase> &info) { return std::string(info.param.name); });

// Whatever comes in, and whatever follows it, the document saves bytes that read back as the
// text looked.
TEST(Utf8Codec, StorableTextReadsBackAsItLooks)
{
    using namespace std::string_literals;
    // The s suffix keeps the NUL and all that follows it in the pool. Surrogate halves are drawn
    // singly, so pairs, reversed pairs and lone halves all occur.
    const std::u16string pool =
        u"a=;\r\n\0é値\xD83D\xDE00\xDC00\xDC41\xDC80\xDC81\xDCA9\xDCBF\xDCC3\xDCE3\xDCED\xDCF0\xDCFF"s;
    const char16_t nexts[] = {0, u'a', 0xDC81, 0xDCA9, u'é'};
    std::mt19937 random(29);
    std::uniform_int_distribution<size_t> length(0, 12);
    std::uniform_int_distribution<size_t> pick(0, pool.size() - 1);
    for (int round = 0; round < 20000; ++round) {
        std::u16string text;
        for (size_t i = length(random); i > 0; --i)
            text += pool[pick(random)];
        // Takes the followers in turn, so each is used in 4000 of the 20000 rounds.
        const char16_t next = nexts[round % std::size(nexts)];
        const QString stored = Utf8Codec::storable(units(text), next);
        QString withNext = stored;
        if (next != 0)
            withNext += QChar(next);
        // The follower is encoded along with the text, because a wrong join only shows then: a
        // kept DCC3 before DCA9 would come back as é in the last compared place. Only the stored
        // part is compared.
        const QString readBack = Utf8Codec::decode(toStd(Utf8Codec::encode(withNext)));
        ASSERT_EQ(readBack.left(stored.size()), stored) << testing::PrintToString(units(text));
    }
}

} // namespace
