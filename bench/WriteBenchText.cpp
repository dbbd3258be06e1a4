// Writes the benchmarks' generated text to a file: zelvar_bench_text <path> [lines].

#include "bench/BenchText.h"

#include <QFile>

#include <cstdio>
#include <cstdlib>

// Exits with 2 for a wrong number of arguments and with 1 when opening or writing fails.
int main(int argc, char **argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s <path> [lines]\n", argv[0]);
        return 2;
    }
    const int lines = argc == 3 ? std::atoi(argv[2]) : benchtext::defaultLines;
    const QByteArray text = benchtext::make(lines);
    QFile file(QString::fromLocal8Bit(argv[1]));
    // Opened without text mode, so the CR LF breaks go out unchanged; a file already there is
    // emptied first.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
