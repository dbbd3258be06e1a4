// What following the open file on disk costs: the look the window takes when it becomes active
// and right before a save, one stat() of the file compared with the state it was read at.

#include "document/DiskWatch.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

void BM_DiskLook(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doc.txt"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write("abc = def;\r\n") < 0) {
        state.SkipWithError("no file to follow");
        return;
    }
    file.close();
    DiskWatch watch;
    watch.follow(path, FileStamp::ofPath(path));
    for (auto _ : state)
        benchmark::DoNotOptimize(watch.untold());
}

BENCHMARK(BM_DiskLook)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
