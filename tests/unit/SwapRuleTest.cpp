/*
 * Checks the rule that swaps the two sides of one line, first on Shift-JIS bytes and then with the
 * encoding given, and after that the check of a target text and the result messages. A line is cut
 * at its first '=', blanks around both sides are dropped, and one final ';' of the right side is
 * moved to the end of the result. A line with an empty side is refused, which the helpers turn
 * into nullopt so that table rows can hold either outcome. The sjis helper supplies the Shift-JIS
 * bytes of the few characters used.
 */
#include "SwapCommand.h"
#include "SwapRule.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// Lines written in UTF-8 for readability are turned into Shift-JIS bytes for the rule.
std::string sjis(std::string_view utf8);

// Passes no encoding, which gives the Shift-JIS reading of the bytes.
std::optional<std::string> swapped(std::string_view line)
{
    std::string out;
    if (!zelvar::swapLineSides(line, out))
        return std::nullopt;
    return out;
}

struct RuleCase {
    const char *name;
    std::string line;
    std::optional<std::string> expected;
};

class SwapRuleTest : public testing::TestWithParam<RuleCase> {};

TEST_P(SwapRuleTest, SwapsOrRefuses)
{
    EXPECT_EQ(swapped(GetParam().line), GetParam().expected);
}

// An empty optional differs from an empty string, so a row expecting refusal cannot be met by a
// swap that wrote nothing.
const std::optional<std::string> refused;

// Just one ';' is taken off: "a = b;;" leaves "b;" on the right and gives "b;=a;". In "a = ;"
// nothing is left after that, so the line is refused, while "a = ;;" keeps one ';' as its right
// side. The row with control bytes gives its length, 8, because a NUL would end a plain literal.
INSTANTIATE_TEST_SUITE_P(
    Lines, SwapRuleTest,
    testing::Values(
        RuleCase{"spaced_with_semicolon", "abc = def;", "def=abc;"},
        RuleCase{"bare", "a=b", "b=a"},
        RuleCase{"blanks_everywhere", "  a = b ;  ", "b=a;"},
        RuleCase{"tabs", "\tx\t=\ty;", "y=x;"},
        RuleCase{"two_semicolons", "a = b;;", "b;=a;"},
        RuleCase{"blank_before_second_semicolon_stays", "a = b ;;", "b ;=a;"},
        RuleCase{"right_only_semicolons", "a = ;;", ";=a;"},
        RuleCase{"right_only_one_semicolon", "a = ;", refused},
        RuleCase{"left_empty", "=b", refused},
        RuleCase{"right_empty", "a=", refused},
        RuleCase{"blank_sides", " = ", refused},
        RuleCase{"no_equals", "no equals sign here", refused},
        RuleCase{"only_equals", "=", refused},
        RuleCase{"blanks_only", " \t  ", refused},
        RuleCase{"empty", "", refused},
        RuleCase{"double_equals", "a==b", "=b=a"},
        RuleCase{"first_equals_only", "a = b = c", "b = c=a"},
        RuleCase{"comparison", "if (a == b) {", "= b) {=if (a"},
        RuleCase{"for_loop", "for (i = 0; i < n; i++)", "0; i < n; i++)=for (i"},
        RuleCase{"comment_after_terminator", "a = b; // note", "b; // note=a"},
        RuleCase{"semicolon_on_left", "a; = b", "b=a;"},
        RuleCase{"two_statements", "a = b; c = d;", "b; c = d=a;"},
        RuleCase{"same_sides", "a=a", "a=a"},
        RuleCase{"control_bytes_are_blanks", std::string("\x01" "a\x1f=\x00" "b;\x01", 8), "b=a;"},
        RuleCase{"double_byte_right", sjis("x = 値"), sjis("値=x")},
        RuleCase{"trail_byte_in_lead_range", sjis("x = ぁ;"), sjis("ぁ=x;")},
        RuleCase{"full_width_semicolon", sjis("x = 値；"), sjis("値；=x")},
        RuleCase{"full_width_spaces_stay", sjis("ｘ　=　ｙ"), sjis("　ｙ=ｘ　")},
        // A stray lead byte swallows the ';' into one double-byte character.
        RuleCase{"stray_lead_byte_before_semicolon", "x = a\x81;", "a\x81;=x"},
        RuleCase{"two_lead_bytes_before_semicolon", "x = \x81\x81;", "\x81\x81=x;"},
        RuleCase{"half_width_katakana", "\xb1 = \xb2;", "\xb2=\xb1;"}));

// The same rule on the bytes of the document's encoding: only a final ';' depends on it.
using zelvar::Encoding;

// Here the line is held as the bytes of `encoding`, so the same bytes can appear in two rows with
// different results.
struct EncodedRuleCase {
    const char *name;
    std::string line;
    Encoding encoding;
    std::optional<std::string> expected;
};

class EncodedSwapRuleTest : public testing::TestWithParam<EncodedRuleCase> {};

// Traced for ぁ; in UTF-8, the bytes E3 81 81 3B read as Shift-JIS pair up as E3 81 and 81 3B. The
// ';' is then part of a character and stays on the right side, where the UTF-8 reading moves it to
// the end.
TEST_P(EncodedSwapRuleTest, SwapsOrRefuses)
{
    std::string out;
    std::optional<std::string> result;
    // `result` stays empty when the line is refused, so the row is compared with the outcome and
    // not with leftover output.
    if (zelvar::swapLineSides(GetParam().line, out, GetParam().encoding))
        result = out;
    EXPECT_EQ(result, GetParam().expected);
}

// Lines without a sjis() call are UTF-8 as written.
INSTANTIATE_TEST_SUITE_P(
    Lines, EncodedSwapRuleTest,
    testing::Values(
        // ぁ is 82 9F in Shift-JIS and E3 81 81 in UTF-8: three lead-byte values before the ';'.
        EncodedRuleCase{"small_a_semicolon_shift_jis", sjis("x = ぁ;"), Encoding::ShiftJis, sjis("ぁ=x;")},
        EncodedRuleCase{"small_a_semicolon_utf8", "x = ぁ;", Encoding::Utf8, "ぁ=x;"},
        EncodedRuleCase{"small_a_semicolon_utf8_with_mark", "x = ぁ;", Encoding::Utf8Bom, "ぁ=x;"},
        EncodedRuleCase{"utf8_bytes_read_as_shift_jis", "x = ぁ;", Encoding::ShiftJis, "ぁ;=x"},
        EncodedRuleCase{"utf8_hiragana", "名前 = あ;", Encoding::Utf8, "あ=名前;"},
        EncodedRuleCase{"utf8_stray_byte_before_semicolon", "x = a\x81;", Encoding::Utf8, "a\x81=x;"},
        EncodedRuleCase{"utf8_spaced_with_semicolon", "abc = def;", Encoding::Utf8, "def=abc;"},
        EncodedRuleCase{"utf8_blanks_everywhere", "  a = b ;  ", Encoding::Utf8, "b=a;"},
        EncodedRuleCase{"utf8_blank_before_second_semicolon_stays", "a = b ;;", Encoding::Utf8, "b ;=a;"},
        EncodedRuleCase{"utf8_right_only_one_semicolon", "a = ;", Encoding::Utf8, refused},
        EncodedRuleCase{"utf8_left_empty", "=b", Encoding::Utf8, refused},
        EncodedRuleCase{"utf8_no_equals", "値", Encoding::Utf8, refused},
        EncodedRuleCase{"utf8_first_equals_only", "a = b = c", Encoding::Utf8, "b = c=a"},
        EncodedRuleCase{"utf8_full_width_semicolon", "x = 値；", Encoding::Utf8, "値；=x"},
        EncodedRuleCase{"utf8_full_width_spaces_stay", "ｘ　=　ｙ", Encoding::Utf8, "　ｙ=ｘ　"},
        EncodedRuleCase{"utf8_full_width_equals_is_no_separator", "a ＝ b", Encoding::Utf8, refused}),
    [](const testing::TestParamInfo<EncodedRuleCase> &info) { return std::string(info.param.name); });

TEST(SwapRule, VeryLongLineKeepsEveryByte)
{
    // The two lengths differ, so a mix-up of the sides' sizes would show as well as a fixed-size
    // buffer.
    const std::string left(200000, 'L');
    const std::string right(300000, 'R');
    EXPECT_EQ(swapped(left + " = " + right + ";"), right + "=" + left + ";");
}

TEST(SwapRule, AppendsWithoutTouchingEarlierOutput)
{
    std::string out = "kept|";
    // The refused line must leave the output as it was; the swap after it then appends straight
    // behind "kept|".
    EXPECT_FALSE(zelvar::swapLineSides("a=", out));
    EXPECT_TRUE(zelvar::swapLineSides("a=b", out));
    EXPECT_EQ(out, "kept|b=a");
}

TEST(SwapCommand, ChecksTarget)
{
    EXPECT_EQ(zelvar::checkTarget(""), zelvar::TargetCheck::Blank);
    EXPECT_EQ(zelvar::checkTarget(" \t\r\n\r\n "), zelvar::TargetCheck::Blank);
    // The full-width ＝ is the byte pair 81 81 and does not count as an equals sign.
    EXPECT_EQ(zelvar::checkTarget(sjis("a ＝ b")), zelvar::TargetCheck::NoEquals);
    // Any '=' in the target is enough here, even on a line that the rule itself would refuse.
    EXPECT_EQ(zelvar::checkTarget("\r\n=\r\n"), zelvar::TargetCheck::Ok);
}

TEST(SwapCommand, ResultMessage)
{
    // Zero has a sentence of its own; other counts are written as plain digits without grouping.
    EXPECT_EQ(zelvar::swapResultMessage(0), "両辺を置換できた式は1つもありませんでした。");
    EXPECT_EQ(zelvar::swapResultMessage(3), "3個の式を置換しました。");
    EXPECT_EQ(zelvar::swapResultMessage(1000000), "1000000個の式を置換しました。");
}

// The few Shift-JIS characters the cases use, so the rule's tests need no codec.
std::string sjis(std::string_view utf8)
{
    // A case that uses another Japanese character needs a row here. Without one its UTF-8 bytes
    // are copied as they are, and the line is no longer Shift-JIS.
    static const std::pair<std::string_view, std::string_view> table[] = {
        {"値", "\x92\x6c"}, {"ぁ", "\x82\x9f"}, {"；", "\x81\x47"}, {"ｘ", "\x82\x98"},
        {"ｙ", "\x82\x99"}, {"　", "\x81\x40"}, {"＝", "\x81\x81"},
    };
    std::string out;
    // The loop head has no step, because the body moves on by a whole character or by one byte.
    // For "x = 値" four ASCII bytes are copied singly, then the three bytes of 値 become 92 6C.
    for (size_t i = 0; i < utf8.size();) {
        bool matched = false;
        for (const auto &[from, to] : table) {
            // substr shortens the piece near the end of the text, so a longer table entry simply
            // does not match there.
            if (utf8.substr(i, from.size()) == from) {
                out += to;
                i += from.size();
                matched = true;
                break;
            }
        }
        if (!matched)
            out += utf8[i++];
    }
    return out;
}

} // namespace
