/*
 * Builds a snapshot from each row of a table and walks it line by line, comparing text, start
 * offset and first block with the row. The expected start is counted up separately from the
 * expected lines, so offsets are checked without being listed. Rows for long lines add flags that
 * join several blocks of the raw text into one line.
 */
#include "document/LineSnapshot.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

struct SnapshotCase {
    const char *name;
    QString rawText; // lines split by U+2029, as a text document gives them
    std::vector<QString> lines;
    std::vector<char> laterPieces = {}; // the later pieces of long lines
    std::vector<int> firstBlocks = {}; // each line's first block; its number when empty
};

void PrintTo(const SnapshotCase &c, std::ostream *out)
{
    *out << c.name;
}

const QChar separator = QChar::ParagraphSeparator;

class LineSnapshotTest : public testing::TestWithParam<SnapshotCase> {};

TEST_P(LineSnapshotTest, FindsEveryLineByNumber)
{
    const SnapshotCase &c = GetParam();
    const LineSnapshot snapshot(c.rawText, c.laterPieces);
    // Stops the test on a mismatch, since the loop indexes the expected lines by the snapshot's
    // own count.
    ASSERT_EQ(snapshot.lineCount(), int(c.lines.size()));
    int start = 0;
    for (int i = 0; i < snapshot.lineCount(); ++i) {
        const QString &line = c.lines[size_t(i)];
        EXPECT_EQ(snapshot.line(i).toString(), line) << "line " << i;
        EXPECT_EQ(snapshot.start(i), start) << "line " << i;
        // A paragraph separator inside an expected line can only come from joined pieces; U+2028
        // does not split a line and does not count.
        EXPECT_EQ(snapshot.heldAsPieces(i), line.contains(separator)) << "line " << i;
        EXPECT_EQ(snapshot.firstBlock(i), c.firstBlocks.empty() ? i : c.firstBlocks[size_t(i)]) << "line " << i;
        start += int(line.size()) + 1;
    }
    EXPECT_EQ(snapshot.hasPieces(), !c.firstBlocks.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Texts, LineSnapshotTest,
    testing::Values(SnapshotCase{"empty", QString(), {QString()}},
                    SnapshotCase{"one_line", QStringLiteral("a = b;"), {QStringLiteral("a = b;")}},
                    SnapshotCase{"trailing_break", QStringLiteral("ab") + separator, {QStringLiteral("ab"), QString()}},
                    SnapshotCase{"empty_lines_first", QString(separator) + separator + QStringLiteral("値"),
                                 {QString(), QString(), QStringLiteral("値")}},
                    SnapshotCase{"line_separator_inside_a_line",
                                 QStringLiteral("a\u2028b") + separator + QStringLiteral("c"),
                                 {QStringLiteral("a\u2028b"), QStringLiteral("c")}},
                    // Blocks: "ab" | "cd" "ef" | "g" | "h" "i" "j" | "k"
                    SnapshotCase{"lines_held_as_pieces",
                                 QStringLiteral("ab\u2029cd\u2029ef\u2029g\u2029h\u2029i\u2029j\u2029k"),
                                 {QStringLiteral("ab"), QStringLiteral("cd\u2029ef"), QStringLiteral("g"),
                                  QStringLiteral("h\u2029i\u2029j"), QStringLiteral("k")},
                                 {0, 0, 1, 0, 0, 1, 1, 0},
                                 {0, 1, 3, 4, 7}},
                    SnapshotCase{"first_line_held_as_pieces", QStringLiteral("ab\u2029cd\u2029e"),
                                 {QStringLiteral("ab\u2029cd"), QStringLiteral("e")},
                                 {0, 1, 0},
                                 {0, 2}}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
