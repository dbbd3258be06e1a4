/*
 * Checks textformat::decode and textformat::encode, first against fixed tables of line breaks and
 * then by round trips. Decoding turns CR LF, LF and a lone CR into one '\n' each and reports the
 * byte length of every line without its break. Encoding writes every break as CR LF, so a file
 * with mixed breaks keeps its lines but not its original break bytes. The random test builds a
 * file and its expected form side by side, then compares text, lengths and bytes.
 */
#include "document/TextFormat.h"

#include "document/Cp932Codec.h"

#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

QByteArray encoded(QStringView text)
{
    return textformat::encode(text);
}

// ---------------------------------------------------------------------------------------------
// Reading line breaks

struct DecodeCase {
    const char *name;
    std::string bytes;
    QString text;
    // One entry per line with the break bytes left out, so there is one entry more than there are
    // breaks: "ab\r\n" gives {2, 0}, and empty input gives {0}.
    std::vector<int> lineBytes;
};

// GoogleTest finds this by argument-dependent lookup, so a failing case is shown by its name
// instead of a dump of the struct.
void PrintTo(const DecodeCase &c, std::ostream *out)
{
    *out << c.name;
}

class TextFormatDecodeTest : public testing::TestWithParam<DecodeCase> {};

TEST_P(TextFormatDecodeTest, SplitsLines)
{
    const textformat::DecodedText decoded = textformat::decode(GetParam().bytes);
    EXPECT_EQ(decoded.text, GetParam().text);
    EXPECT_EQ(decoded.lineBytes, GetParam().lineBytes);
}

// A CR joins only an LF directly after it: in "a\r\r\nb" the first CR is a break alone and the
// next two bytes are one break, giving lengths 1, 0, 1. Lengths count bytes, not characters: two
// double-byte characters report 4. A lead byte such as 82 must not swallow the CR after it, or the
// line break would be lost.
INSTANTIATE_TEST_SUITE_P(
    Breaks, TextFormatDecodeTest,
    testing::Values(
        DecodeCase{"empty_is_one_empty_line", "", "", {0}},
        DecodeCase{"no_break", "abc", "abc", {3}},
        DecodeCase{"cr_lf", "ab\r\ncd", "ab\ncd", {2, 2}},
        DecodeCase{"lf", "ab\ncd", "ab\ncd", {2, 2}},
        DecodeCase{"cr", "ab\rcd", "ab\ncd", {2, 2}},
        DecodeCase{"mixed", "a\r\nb\nc\rd", "a\nb\nc\nd", {1, 1, 1, 1}},
        DecodeCase{"trailing_break", "ab\r\n", "ab\n", {2, 0}},
        DecodeCase{"only_a_break", "\r\n", "\n", {0, 0}},
        DecodeCase{"cr_cr_lf_is_two_breaks", "a\r\r\nb", "a\n\nb", {1, 0, 1}},
        DecodeCase{"lf_cr_is_two_breaks", "a\n\rb", "a\n\nb", {1, 0, 1}},
        DecodeCase{"trailing_lone_cr", "a\r", "a\n", {1, 0}},
        DecodeCase{"double_byte_lines", "\x82\xA0\x82\xA2\r\n\xB1", QStringLiteral("あい\nｱ"), {4, 1}},
        DecodeCase{"cut_off_lead_before_break", "\x82\r\n\xA0",
                   QString(QChar(0xF782)) + u'\n' + QChar(0xF7A0), {1, 1}},
        DecodeCase{"duplicate_code", "\x87\x90", QString(QChar(0x2252)) + QChar(0xFE00), {2}}),
    [](const auto &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Writing line breaks

struct EncodeCase {
    const char *name;
    QString text;
    QByteArray bytes;
};

void PrintTo(const EncodeCase &c, std::ostream *out)
{
    *out << c.name;
}

class TextFormatEncodeTest : public testing::TestWithParam<EncodeCase> {};

TEST_P(TextFormatEncodeTest, WritesCrLf)
{
    EXPECT_EQ(encoded(GetParam().text), GetParam().bytes);
}

// U+2029 counts as a break just as '\n' does. In the last case U+FE00 belongs to the U+2252 before
// it: together they give 87 90, and the '\n' after them must still come out as CR LF.
INSTANTIATE_TEST_SUITE_P(
    Breaks, TextFormatEncodeTest,
    testing::Values(EncodeCase{"empty", "", ""},
                    EncodeCase{"one_line", "abc", "abc"},
                    EncodeCase{"lf", "a\nb", "a\r\nb"},
                    EncodeCase{"paragraph_separator", QStringLiteral("a\u2029b"), "a\r\nb"},
                    EncodeCase{"trailing_break", "a\n", "a\r\n"},
                    EncodeCase{"empty_lines", "\n\n", "\r\n\r\n"},
                    EncodeCase{"double_byte", QStringLiteral("あ\nい"), "\x82\xA0\r\n\x82\xA2"},
                    EncodeCase{"selector_stays_with_its_line", QString(QChar(0x2252)) + QChar(0xFE00) + u'\n',
                               "\x87\x90\r\n"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(TextFormat, LfFileComesBackWithCrLf)
{
    // The third line ends in a lone 81 right before the LF, and an empty line follows; both must
    // survive the trip.
    const std::string lfFile = "first\n\x82\xA0\x82\xA2\n\x87\x90\x81\n\nlast\n";
    const textformat::DecodedText decoded = textformat::decode(lfFile);
    EXPECT_EQ(encoded(decoded.text), QByteArray("first\r\n\x82\xA0\x82\xA2\r\n\x87\x90\x81\r\n\r\nlast\r\n"));
}

TEST(TextFormat, SeededRandomFilesRoundTripWithCrLfAndLineLengths)
{
    // Lines of any bytes but CR and LF, joined by any of the three breaks: the text encodes to
    // the same lines joined by CR LF, and each line's byte length is reported.
    std::mt19937 random(1310);
    // Both ends are inclusive: a file has at least one line, which keeps lines.size() - 1 below
    // from wrapping, and a line may be empty.
    std::uniform_int_distribution<int> lineCount(1, 6), lineLength(0, 12), anyByte(0, 255), breakKind(0, 2);
    const char *const breaks[] = {"\r\n", "\n", "\r"};
    for (int round = 0; round < 2000; ++round) {
        std::vector<std::string> lines(size_t(lineCount(random)));
        for (std::string &line : lines) {
            for (int i = lineLength(random); i > 0; --i) {
                char b;
                // Redraws until the byte is no break, so the only breaks in the file are those
                // added below. NUL stays possible.
                do
                    b = char(anyByte(random));
                while (b == '\r' || b == '\n');
                line.push_back(b);
            }
        }
        std::string file, expected;
        std::vector<int> expectedLineBytes;
        for (size_t i = 0; i < lines.size(); ++i) {
            if (i > 0) {
                // Indexes breaks, where 1 is the lone LF. Lines hold no CR, so a file ending in CR
                // here means the last break was a lone CR and the line after it was empty.
                int kind = breakKind(random);
                // A lone CR, an empty line and a lone LF would read as one CR LF.
                while (kind == 1 && file.ends_with('\r'))
                    kind = breakKind(random);
                file += breaks[kind];
                expected += "\r\n";
            }
            file += lines[i];
            expected += lines[i];
            expectedLineBytes.push_back(int(lines[i].size()));
        }

        const textformat::DecodedText decoded = textformat::decode(file);
        EXPECT_EQ(decoded.lineBytes, expectedLineBytes);
        EXPECT_EQ(encoded(decoded.text).toStdString(), expected);
        // Catches a line byte that decodes to '\n', which would add a break.
        EXPECT_EQ(decoded.text.count(u'\n'), qsizetype(lines.size() - 1));
    }
}

} // namespace
