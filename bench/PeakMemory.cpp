// Opens a file in a shown editing area, lets the first paint happen, and prints the process's
// peak resident memory against the file's size, as JSON on one line:
// zelvar_bench_memory <path>

#include "app/MainUnit.h"
#include "editor/EditArea.h"
#include "editor/LargeAllocations.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace {

// The peak resident set size so far, in bytes (VmHWM), or -1.
qint64 peakResidentBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').constFirst().toLongLong() * 1024;
    }
    return -1;
}

void settle(QApplication &app)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 300)
        app.processEvents(QEventLoop::AllEvents, 50);
}

} // namespace

int main(int argc, char **argv)
{
    mapLargeAllocations();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <path>\n", argv[0]);
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);

    EditArea edit;
    edit.resize(TMainForm::DesignSize);
    edit.show();
    settle(app);
    const qint64 emptyPeak = peakResidentBytes();

    edit.Lines()->LoadFromFile(path);
    edit.viewport()->repaint();
    while (edit.Filling())
        QApplication::processEvents();
    settle(app);
    const qint64 peak = peakResidentBytes();
    const qint64 fileBytes = QFileInfo(path).size();

    std::printf("{\"file_bytes\": %lld, \"peak_bytes\": %lld, \"empty_window_peak_bytes\": %lld, \"lines\": %d}\n",
                fileBytes, peak, emptyPeak, edit.Lines()->Count());
    return peak > 0 ? 0 : 1;
}
