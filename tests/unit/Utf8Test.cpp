/*
 * Checks that utf8::sequenceLength gives the byte length of the character at the start of a range,
 * or 0 if no complete valid one stands there. The cases sit on both sides of each limit of UTF-8,
 * so a check that is off by one fails at least one of them.
 */
#include "bytes/Utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct SequenceCase {
    const char *name;
    // Holds only the sequence under test. The NUL case is built with a count, since a literal
    // would give an empty string; NUL is an ordinary character of length 1 here.
    std::string bytes;
    int length; // of the character at the start, 0 for none
};

class Utf8SequenceTest : public testing::TestWithParam<SequenceCase> {};

TEST_P(Utf8SequenceTest, LengthOfTheFirstCharacter)
{
    // Exactly the bytes, so that a read past them is caught by the address sanitizer.
    const std::vector<unsigned char> bytes(GetParam().bytes.begin(), GetParam().bytes.end());
    // The second pointer is one past the last byte, and a lead byte may promise more than is left:
    // E3 81 must give 0, without reading a third byte. The second byte can decide as well: ED 9F
    // BF is U+D7FF and gives 3, while ED A0 80 would be a surrogate and gives 0.
    EXPECT_EQ(utf8::sequenceLength(bytes.data(), bytes.data() + bytes.size()), GetParam().length);
}

// The edges of each form, on both sides.
INSTANTIATE_TEST_SUITE_P(
    Bytes, Utf8SequenceTest,
    testing::Values(SequenceCase{"nul", std::string(1, '\0'), 1},
                    SequenceCase{"last_ascii", "\x7f", 1},
                    SequenceCase{"continuation_alone", "\x80", 0},
                    SequenceCase{"overlong_two_bytes", "\xc1\xbf", 0},
                    SequenceCase{"first_two_bytes", "\xc2\x80", 2},
                    SequenceCase{"two_bytes_without_continuation", "\xc2\x41", 0},
                    SequenceCase{"last_two_bytes", "\xdf\xbf", 2},
                    SequenceCase{"overlong_three_bytes", "\xe0\x9f\xbf", 0},
                    SequenceCase{"first_three_bytes", "\xe0\xa0\x80", 3},
                    SequenceCase{"before_surrogates", "\xed\x9f\xbf", 3},
                    SequenceCase{"surrogate", "\xed\xa0\x80", 0},
                    SequenceCase{"after_surrogates", "\xee\x80\x80", 3},
                    SequenceCase{"last_three_bytes", "\xef\xbf\xbf", 3},
                    SequenceCase{"overlong_four_bytes", "\xf0\x8f\xbf\xbf", 0},
                    SequenceCase{"first_four_bytes", "\xf0\x90\x80\x80", 4},
                    SequenceCase{"last_code_point", "\xf4\x8f\xbf\xbf", 4},
                    SequenceCase{"above_last_code_point", "\xf4\x90\x80\x80", 0},
                    SequenceCase{"never_a_lead", "\xf5\x80\x80\x80", 0},
                    SequenceCase{"ff", "\xff", 0},
                    SequenceCase{"cut_off_three_bytes", "\xe3\x81", 0},
                    SequenceCase{"cut_off_four_bytes", "\xf0\x9f\x98", 0},
                    SequenceCase{"third_byte_not_continuation", "\xe3\x81\x41", 0},
                    SequenceCase{"fourth_byte_not_continuation", "\xf0\x9f\x98\x41", 0}),
    [](const testing::TestParamInfo<SequenceCase> &info) { return std::string(info.param.name); });

} // namespace
