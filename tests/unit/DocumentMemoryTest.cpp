/*
 * Checks the estimate of the memory a text needs and the figure for what the process can still
 * get. The estimate has to count lines by itself and agree with the one computed from a given size
 * and line count.
 */
#include "document/DocumentMemory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <ostream>
#include <string>
#include <sys/resource.h>

namespace {

struct NeededCase {
    const char *name;
    std::string text;
    qint64 lines; // as the editor counts them: the last one whether or not it ends
};

void PrintTo(const NeededCase &c, std::ostream *out)
{
    *out << c.name;
}

class NeededTest : public testing::TestWithParam<NeededCase> {};

TEST_P(NeededTest, CountsEveryKindOfLineBreakOnce)
{
    const NeededCase &c = GetParam();
    EXPECT_EQ(documentmemory::needed(c.text), documentmemory::forText(qint64(c.text.size()), c.lines));
}

// The mixed case has four breaks, CR LF, LF, CR and CR LF, hence five lines.
INSTANTIATE_TEST_SUITE_P(Texts, NeededTest,
                         testing::Values(NeededCase{"empty", "", 1}, NeededCase{"no_break", "a = b;", 1},
                                         NeededCase{"lf", "a\nb\n", 3}, NeededCase{"cr_lf", "a\r\nb\r\nc", 3},
                                         NeededCase{"cr", "a\rb\r", 3}, NeededCase{"mixed", "\r\n\n\r\r\n", 5},
                                         NeededCase{"cr_at_the_end", "a\r", 2}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(DocumentMemoryTest, ShortLinesNeedManyTimesTheirSize)
{
    const std::string lines(1000, '\n');
    // A thousand bytes of line feeds must be put at more than 100,000, so the cost per line has to
    // count, not just the text.
    EXPECT_GT(documentmemory::needed(lines), 100 * qint64(lines.size()));
}

// The process's address space in bytes, as the system counts it against its limit.
qint64 addressSpace()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        // The value is in units of 1024 bytes; stoll() skips the blanks before the number and
        // stops at the unit after it.
        if (line.rfind("VmSize:", 0) == 0)
            return std::stoll(line.substr(7)) * 1024;
    }
    return -1;
}

// The child allows itself 64 MiB beyond its present size and reports through its exit code.
TEST(DocumentMemoryTest, AvailableKeepsWithinTheProcessLimit)
{
    EXPECT_GT(documentmemory::available(), 0);
    // In a child of its own, so that the limit stays there.
    EXPECT_EXIT(
        {
            constexpr qint64 room = 64 * 1024 * 1024;
            rlimit limit{};
            getrlimit(RLIMIT_AS, &limit);
            limit.rlim_cur = rlim_t(addressSpace() + room);
            setrlimit(RLIMIT_AS, &limit);
            const qint64 available = documentmemory::available();
            std::exit(available > 0 && available <= room ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

} // namespace
