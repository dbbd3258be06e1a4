#include "document/RegexMatcher.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <string>

namespace {

// A pattern matched in a subject from an offset, case ignored unless asked.
struct MatchCase {
    const char *name;
    QString pattern;
    QString subject;
    qsizetype offset = 0;
    bool matchCase = false;
};

class RegexMatcherTest : public testing::TestWithParam<MatchCase> {};

// Every group of the first match starts and ends where QRegularExpression has it, or there is
// no match for either.
TEST_P(RegexMatcherTest, MatchesAsQRegularExpressionDoes)
{
    const MatchCase &c = GetParam();
    QRegularExpression::PatternOptions options = QRegularExpression::UseUnicodePropertiesOption;
    if (!c.matchCase)
        options |= QRegularExpression::CaseInsensitiveOption;
    const QRegularExpression expression(c.pattern, options);
    ASSERT_TRUE(expression.isValid());
    const QRegularExpressionMatch expected = expression.match(c.subject, c.offset);

    RegexMatcher matcher(c.pattern, c.matchCase);
    ASSERT_EQ(matcher.match(c.subject, c.offset), expected.hasMatch());
    for (int group = 0; group <= expression.captureCount(); ++group) {
        EXPECT_EQ(matcher.start(group), expected.capturedStart(group)) << group;
        EXPECT_EQ(matcher.end(group), expected.capturedEnd(group)) << group;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RegexMatcherTest,
    testing::Values(MatchCase{"Groups", "(\\w+)_(\\d+)", "  value_12 = x"},
                    MatchCase{"FromAnOffset", "(\\w+)_(\\d+)", "a_1 b_2", 2},
                    MatchCase{"LooksBehindTheOffset", "(?<=a)_\\d", "a_1 b_2", 1},
                    MatchCase{"LineStartOnlyAtTheStart", "^b", "ab", 1},
                    MatchCase{"NoMatch", "x+", "abc"},
                    MatchCase{"EmptyMatchAtTheEnd", "$", "abc", 3},
                    MatchCase{"EmptySubject", "a*", ""},
                    MatchCase{"GroupThatTookNoPart", "a(x)?(b)", "ab"},
                    MatchCase{"WordsAreUnicode", "\\w+", "  日本語abc"},
                    MatchCase{"DigitsAreUnicode", "\\d+", "x１２3"},
                    MatchCase{"CaseIgnoredBeyondAscii", "ä+", "xÄä"},
                    MatchCase{"CaseMatched", "ä+", "xÄä", 0, true},
                    MatchCase{"AnyCharacterTakesASurrogatePair", ".", QStringLiteral("𠀋a")},
                    MatchCase{"WordBoundary", "\\bab\\b", "cab ab"},
                    // Deeper than the machine stack that PCRE2's JIT takes by default, within Qt's own stack.
                    MatchCase{"LongRepetition", "(a|b)*c", QString(3000, u'a') + u'c'}),
    [](const testing::TestParamInfo<MatchCase> &info) { return std::string(info.param.name); });

} // namespace
