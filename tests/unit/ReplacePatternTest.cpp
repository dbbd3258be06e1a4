#include "document/DocumentCodec.h"
#include "document/ReplacePattern.h"
#include "document/UserError.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using zelvar::Encoding;

// Every hit of a whole line replaced: what the line becomes, and how many hits there were.
struct ReplaceCase {
    const char *name;
    ReplaceRequest request;
    QString line;
    QString replaced;
    qsizetype count;
    Encoding encoding = Encoding::ShiftJis;
};

// `text` with a lone low surrogate, a byte that is no UTF-8, in place of each "~".
QString withByte0x81(const char *text)
{
    return QString::fromUtf8(text).replace(u'~', QChar(0xDC81));
}

ReplaceRequest plain(const char *what, const char *with, bool matchCase = false, bool wholeWord = false)
{
    return {QString::fromUtf8(what), QString::fromUtf8(with), matchCase, wholeWord, false};
}

ReplaceRequest regex(const char *what, const char *with, bool matchCase = false, bool wholeWord = false)
{
    return {QString::fromUtf8(what), QString::fromUtf8(with), matchCase, wholeWord, true};
}

class ReplaceAllTest : public testing::TestWithParam<ReplaceCase> {};

TEST_P(ReplaceAllTest, ReplacesEveryHitOfTheLine)
{
    const ReplaceCase &c = GetParam();
    QString line = c.line;
    qsizetype to = line.size();
    const qsizetype count = ReplacePattern(c.request).replaceAll(line, DocumentCodec(c.encoding), 0, to);
    EXPECT_EQ(line.toStdU16String(), c.replaced.toStdU16String());
    EXPECT_EQ(count, c.count);
    EXPECT_EQ(to, line.size());
}

// U+F781: the stand-in of a stray Shift-JIS lead byte 0x81; U+DC81: a byte that is no UTF-8.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReplaceAllTest,
    testing::Values(
        ReplaceCase{"PlainIgnoresCase", plain("ab", "x"), "Ab ab AB", "x x x", 3},
        ReplaceCase{"PlainMatchesCase", plain("ab", "x", true), "Ab ab AB", "Ab x AB", 1},
        ReplaceCase{"PlainWithoutCase", plain("_1", "-"), "a_1 A_1", "a- A-", 2},
        ReplaceCase{"PlainIgnoresCaseBesideCharactersWithout", plain("_a", "-"), "x_A x_a", "x- x-", 2},
        ReplaceCase{"PlainIgnoresCaseAsQtFoldsIt", plain("k", "x"), QStringLiteral("K\u212Ak"), "xxx", 3},
        ReplaceCase{"PlainWholeWord", plain("ab", "x", false, true), "ab abc cab ab", "x abc cab x", 2},
        ReplaceCase{"PlainIsNoPattern", plain("a.c", "\\1"), "abc a.c", "abc \\1", 1},
        ReplaceCase{"PlainNoBreakSpaceIsASpace", plain("a b", "x"), QStringLiteral("a\u00A0b"), "x", 1},
        ReplaceCase{"NoHit", plain("zz", "x"), "abc", "abc", 0},
        ReplaceCase{"Japanese", plain("値", "価"), "値 = 値段", "価 = 価段", 2},
        ReplaceCase{"RegexGroups", regex("(\\w+) = (\\w+);", "\\2=\\1;"), "abc = def;", "def=abc;", 1},
        ReplaceCase{"RegexWholeHitAndBackslash", regex("b+", "[\\0\\\\]"), "abbc", "a[bb\\]c", 1},
        ReplaceCase{"RegexUnmatchedGroupIsEmpty", regex("a(x)?b", "<\\1>"), "ab axb", "<> <x>", 2},
        ReplaceCase{"RegexJapaneseWord", regex("\\w+", "W"), "日本語 abc", "W W", 2},
        ReplaceCase{"RegexIgnoresCase", regex("[a-c]+", "-"), "ABCdabc", "-d-", 2},
        ReplaceCase{"RegexLineStart", regex("^", "// "), "code", "// code", 1},
        ReplaceCase{"RegexLineEnd", regex("$", ";"), "x", "x;", 1},
        ReplaceCase{"RegexEmptyHitsBetweenCharacters", regex("x*", "-"), "ab", "-a-b-", 3},
        ReplaceCase{"RegexWholeWord", regex("a.", "X", false, true), "ab abc", "X abc", 1},
        // A duplicate code is its character and a selector: a hit on the character takes the
        // selector with it, and no hit starts on the selector.
        ReplaceCase{"HitTakesTheSelector", plain("≒", "="), QStringLiteral("x≒\uFE00y≒"), "x=y=", 2},
        ReplaceCase{"RegexHitTakesTheSelector", regex(".", "-"), QStringLiteral("≒\uFE00y"), "--", 2},
        ReplaceCase{"DuplicateCodeBesideAHitStays", plain("y", "z"), QStringLiteral("≒\uFE00y≒\uFE00"),
                    QStringLiteral("≒\uFE00z≒\uFE00"), 1},
        // A stray lead byte before "!" stays; "@" put after it would be read back with it as one
        // character, so it becomes "?" as it does when "@" is typed there.
        ReplaceCase{"StandInBesideTheHitStays", plain("!", "#"), QStringLiteral("\uF781!"), QStringLiteral("\uF781#"), 1},
        ReplaceCase{"StandInThatWouldJoinBecomesAQuestionMark", plain("!", "@"), QStringLiteral("\uF781!"), "?@", 1},
        ReplaceCase{"ReplacementAsShiftJisHoldsIt", plain("a", "𠀋〜"), "a", "?～", 1},
        ReplaceCase{"ReplacementAsUtf8HoldsIt", plain("a", "𠀋〜"), "a", "𠀋〜", 1, Encoding::Utf8},
        ReplaceCase{"RegexBesideAByteThatIsNoUtf8", regex("b+", "x"), withByte0x81("~bb"), withByte0x81("~x"), 1,
                    Encoding::Utf8},
        ReplaceCase{"RegexAnyCharacterTakesAByteThatIsNoUtf8", regex(".", "x"), withByte0x81("~𠀋"), "xx", 2,
                    Encoding::Utf8}),
    [](const testing::TestParamInfo<ReplaceCase> &info) { return std::string(info.param.name); });

// Text of characters without case ("_", "=", digits, kana) is searched for as it is, also where
// case is to be ignored: none of them has a case, and Qt's case folding takes no other character
// to one of them.
TEST(ReplacePatternTest, CharactersWithoutCaseAreFoundOnlyAsThemselves)
{
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        const char32_t folded = QChar::toCaseFolded(c);
        if (folded != c && folded <= 0xFFFF) {
            EXPECT_FALSE(ReplacePattern::hasNoCase(QChar(char16_t(folded)))) << std::hex << uint32_t(c);
        }
        if (c <= 0xFFFF && ReplacePattern::hasNoCase(QChar(char16_t(c)))) {
            EXPECT_TRUE(folded == c && QChar::toUpper(c) == c && QChar::toLower(c) == c) << std::hex << uint32_t(c);
        }
    }
}

TEST(ReplacePatternTest, ReplacesOnlyBetweenFromAndTo)
{
    QString line = QStringLiteral("a a a a");
    qsizetype to = 5;
    EXPECT_EQ(ReplacePattern(plain("a", "bb")).replaceAll(line, DocumentCodec(), 2, to), 2);
    EXPECT_EQ(line, QStringLiteral("a bb bb a"));
    EXPECT_EQ(to, 7);
}

TEST(ReplacePatternTest, HitReachingPastToIsNotTaken)
{
    const ReplacePattern pattern(plain("abc", "x"));
    EXPECT_FALSE(pattern.next(u"abc", 0, 2));
    ASSERT_TRUE(pattern.next(u"abc", 0, 3));
}

TEST(ReplacePatternTest, NextAndLastSkipAnEmptyHitAtTheirEdgeWhenAsked)
{
    const ReplacePattern pattern(regex("x*", "-"));
    EXPECT_EQ(pattern.next(u"ab", 1, 2, true)->start, 1);
    EXPECT_EQ(pattern.next(u"ab", 1, 2, false)->start, 2);
    EXPECT_EQ(pattern.last(u"ab", 1, true)->start, 1);
    EXPECT_EQ(pattern.last(u"ab", 1, false)->start, 0);
    const std::optional<LineHit> last = ReplacePattern(plain("ab", "")).last(u"ab ab ab", 7);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->start, 3);
}

TEST(ReplacePatternTest, TextStartingWithASelectorFindsNothing)
{
    EXPECT_FALSE(ReplacePattern(plain("\uFE00y", "z")).next(u"\u2252\uFE00y", 0, 3));
}

TEST(ReplacePatternTest, InvalidPatternIsRefusedInJapaneseWithWhereItFailed)
{
    try {
        ReplacePattern(regex("ab(c", "x"));
        FAIL() << "no error";
    } catch (const UserError &error) {
        EXPECT_TRUE(error.message().startsWith(QStringLiteral("検索する正規表現が正しくありません（4 文字目の付近）。")))
            << error.message().toStdString();
    }
}

TEST(ReplacePatternTest, ReplacementNamingAMissingGroupIsRefused)
{
    EXPECT_THROW(ReplacePattern(regex("(a)", "\\2")), UserError);
    EXPECT_NO_THROW(ReplacePattern(regex("(a)", "\\1")));
    // Without a regular expression a backslash is text.
    EXPECT_NO_THROW(ReplacePattern(plain("(a)", "\\2")));
}

} // namespace
