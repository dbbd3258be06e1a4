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
};

void PrintTo(const SnapshotCase &c, std::ostream *out)
{
    *out << c.name;
}

class LineSnapshotTest : public testing::TestWithParam<SnapshotCase> {};

TEST_P(LineSnapshotTest, FindsEveryLineByNumber)
{
    const LineSnapshot snapshot(GetParam().rawText);
    const std::vector<QString> &lines = GetParam().lines;
    ASSERT_EQ(snapshot.lineCount(), int(lines.size()));
    int start = 0;
    for (int i = 0; i < snapshot.lineCount(); ++i) {
        EXPECT_EQ(snapshot.line(i).toString(), lines[size_t(i)]) << "line " << i;
        EXPECT_EQ(snapshot.start(i), start) << "line " << i;
        start += int(lines[size_t(i)].size()) + 1;
    }
}

const QChar separator = QChar::ParagraphSeparator;

INSTANTIATE_TEST_SUITE_P(
    Texts, LineSnapshotTest,
    testing::Values(SnapshotCase{"empty", QString(), {QString()}},
                    SnapshotCase{"one_line", QStringLiteral("a = b;"), {QStringLiteral("a = b;")}},
                    SnapshotCase{"trailing_break", QStringLiteral("ab") + separator, {QStringLiteral("ab"), QString()}},
                    SnapshotCase{"empty_lines_first", QString(separator) + separator + QStringLiteral("値"),
                                 {QString(), QString(), QStringLiteral("値")}},
                    SnapshotCase{"line_separator_inside_a_line",
                                 QStringLiteral("a\u2028b") + separator + QStringLiteral("c"),
                                 {QStringLiteral("a\u2028b"), QStringLiteral("c")}}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
