/*
 * Checks how single byte values are classed in Shift-JIS, one table row per value, with the rows
 * set on both sides of each change between classes.
 */
#include "bytes/ShiftJis.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct ByteCase {
    const char *name;
    unsigned char byte;
    // The flags are independent of each other: 0x81 can begin a character or end one, 0xA1 is a
    // katakana by itself or the end of a pair, and 0x40 can just end one. What a byte is in a text
    // therefore depends on the bytes before it.
    bool lead;
    bool trail;
    bool halfWidthKatakana;
};

class ShiftJisByteTest : public testing::TestWithParam<ByteCase> {};

TEST_P(ShiftJisByteTest, Kind)
{
    const ByteCase &c = GetParam();
    EXPECT_EQ(shiftjis::isLeadByte(c.byte), c.lead);
    EXPECT_EQ(shiftjis::isTrailByte(c.byte), c.trail);
    EXPECT_EQ(shiftjis::isHalfWidthKatakana(c.byte), c.halfWidthKatakana);
}

// The edges of each range.
INSTANTIATE_TEST_SUITE_P(
    Bytes, ShiftJisByteTest,
    testing::Values(ByteCase{"below_trails", 0x3F, false, false, false},
                    ByteCase{"first_trail", 0x40, false, true, false},
                    ByteCase{"tilde", 0x7E, false, true, false},
                    ByteCase{"delete", 0x7F, false, false, false},
                    ByteCase{"x80", 0x80, false, true, false},
                    ByteCase{"first_lead", 0x81, true, true, false},
                    ByteCase{"x9f", 0x9F, true, true, false},
                    ByteCase{"xa0", 0xA0, false, true, false},
                    ByteCase{"first_katakana", 0xA1, false, true, true},
                    ByteCase{"last_katakana", 0xDF, false, true, true},
                    ByteCase{"xe0", 0xE0, true, true, false},
                    ByteCase{"last_lead", 0xFC, true, true, false},
                    ByteCase{"xfd", 0xFD, false, false, false}),
    [](const testing::TestParamInfo<ByteCase> &info) { return std::string(info.param.name); });

} // namespace
