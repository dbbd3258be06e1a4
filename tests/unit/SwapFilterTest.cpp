/*
 * Feeds whole texts to swapAllLines and puts the pieces it hands to the callback together again,
 * comparing the result byte for byte and the returned number of swapped lines. Small texts in a
 * table cover line breaks, encodings and lines that stay as they are; a long one checks that
 * output comes in several bounded pieces.
 */
#include "swap/SwapFilter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using zelvar::Encoding;

struct FilterCase {
    const char *name;
    Encoding encoding;
    std::string text;
    std::string swapped;
    // Lines changed, not lines read: "breaks_of_every_kind" has four lines, and "plain" has no
    // "=", which leaves three.
    long long count;
};

class SwapFilterTest : public testing::TestWithParam<FilterCase> {};

TEST_P(SwapFilterTest, SwapsEveryLineAndJoinsThemWithCrLf)
{
    std::string out;
    const long long count =
        swapAllLines(GetParam().text, GetParam().encoding, [&](std::string_view piece) { out.append(piece); });
    EXPECT_EQ(out, GetParam().swapped);
    EXPECT_EQ(count, GetParam().count);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, SwapFilterTest,
    testing::Values(
        FilterCase{"empty", Encoding::ShiftJis, "", "", 0},
        FilterCase{"breaks_of_every_kind", Encoding::ShiftJis, "a = b;\nplain\r\nc=d\re = f\r\n",
                   "b=a;\nplain\r\nd=c\rf=e\r\n", 3},
        FilterCase{"a_missing_last_break_stays_missing", Encoding::ShiftJis, "#!/bin/sh\nx = 1\necho ok",
                   "#!/bin/sh\n1=x\necho ok", 1},
        FilterCase{"lines_that_cannot_be_swapped_kept", Encoding::ShiftJis, "=x\r\n  y =  \r\n\x81=",
                   "=x\r\n  y =  \r\n\x81=", 0},
        FilterCase{"shift_jis_bytes_kept", Encoding::ShiftJis, "\x92\x6c = \x95\x5c;", "\x95\x5c=\x92\x6c;", 1},
        // あ is E3 81 82 in UTF-8: read as Shift-JIS, its last byte would take the ';' as its own.
        FilterCase{"utf8_rule", Encoding::Utf8, "x = \xE3\x81\x82;", "\xE3\x81\x82=x;", 1},
        FilterCase{"shift_jis_rule_on_the_same_bytes", Encoding::ShiftJis, "x = \xE3\x81\x82;", "\xE3\x81\x82;=x", 1},
        FilterCase{"mark_kept_ahead", Encoding::Utf8Bom, "\xEF\xBB\xBF" "a = b\n", "\xEF\xBB\xBF" "b=a\n", 1}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(SwapFilterPieces, ALargeTextComesInPiecesThatMakeItWhole)
{
    std::string text;
    std::string expected;
    // The input comes to 4,777,780 bytes and the output to 4,377,780, so no single piece under 2
    // MiB could hold it.
    for (int i = 0; i < 200000; ++i) {
        const std::string n = std::to_string(i);
        text += "key" + n + " = value" + n + ";\n";
        expected += "value" + n + "=key" + n + ";\n";
    }
    std::vector<size_t> pieces;
    std::string out;
    const long long count = swapAllLines(text, Encoding::ShiftJis, [&](std::string_view piece) {
        pieces.push_back(piece.size());
        out.append(piece);
    });
    EXPECT_EQ(count, 200000);
    EXPECT_EQ(out, expected);
    EXPECT_GT(pieces.size(), 1u);
    // Writing i + 1 on the left avoids the unsigned wrap of size() - 1 when there are no pieces,
    // and leaves the last piece out of the check.
    for (size_t i = 0; i + 1 < pieces.size(); ++i)
        EXPECT_LT(pieces[i], size_t(2) << 20) << "piece " << i;
}

} // namespace
