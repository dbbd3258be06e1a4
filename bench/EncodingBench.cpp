// Speed of reading the benchmark text in UTF-8: finding its encoding (done on every open), decoding
// it next to Qt's own decoder, encoding it, and the swap rule on its lines.

#include "BenchText.h"
#include "Cp932Codec.h"
#include "SwapRule.h"
#include "TextFormat.h"

#include "bytes/Encoding.h"
#include "document/Utf8Codec.h"

#include <QByteArray>
#include <QString>

#include <benchmark/benchmark.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

// The generated Shift-JIS text, decoded and written out as UTF-8; made once.
const QByteArray &utf8Text()
{
    static const QByteArray text = Cp932Codec::instance().decode(std::string_view(benchtext::make())).toUtf8();
    return text;
}

std::string_view view(const QByteArray &bytes)
{
    return std::string_view(bytes.constData(), size_t(bytes.size()));
}

void BM_DetectEncoding(benchmark::State &state)
{
    const QByteArray &bytes = utf8Text();
    for (auto _ : state)
        benchmark::DoNotOptimize(zelvar::detectEncoding(view(bytes)));
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

void BM_Utf8Decode(benchmark::State &state)
{
    const QByteArray &bytes = utf8Text();
    for (auto _ : state)
        benchmark::DoNotOptimize(Utf8Codec::decode(view(bytes)));
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

// Qt's decoder, the speed to compare with; it turns invalid bytes into U+FFFD and so is not
// byte-exact.
void BM_QtFromUtf8(benchmark::State &state)
{
    const QByteArray &bytes = utf8Text();
    for (auto _ : state)
        benchmark::DoNotOptimize(QString::fromUtf8(bytes));
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

void BM_Utf8Encode(benchmark::State &state)
{
    const QString text = QString::fromUtf8(utf8Text());
    for (auto _ : state)
        benchmark::DoNotOptimize(Utf8Codec::encode(text));
    state.SetBytesProcessed(state.iterations() * utf8Text().size());
}

void BM_QtToUtf8(benchmark::State &state)
{
    const QString text = QString::fromUtf8(utf8Text());
    for (auto _ : state)
        benchmark::DoNotOptimize(text.toUtf8());
    state.SetBytesProcessed(state.iterations() * utf8Text().size());
}

void BM_SwapRuleUtf8(benchmark::State &state)
{
    std::vector<std::string_view> lines;
    textformat::forEachLine(view(utf8Text()), [&](std::string_view line) { lines.push_back(line); });
    int64_t lineBytes = 0;
    for (const std::string_view line : lines)
        lineBytes += int64_t(line.size());

    std::string out;
    for (auto _ : state) {
        int64_t swapped = 0;
        for (const std::string_view line : lines) {
            out.clear();
            swapped += zelvar::swapLineSides(line, out, zelvar::Encoding::Utf8);
        }
        benchmark::DoNotOptimize(swapped);
    }
    state.SetBytesProcessed(state.iterations() * lineBytes);
}

BENCHMARK(BM_DetectEncoding)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Utf8Decode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QtFromUtf8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Utf8Encode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QtToUtf8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SwapRuleUtf8)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
