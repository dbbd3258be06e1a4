#include "app/ApplicationLook.h"
#include "app/MainUnit.h"
#include "app/OpenWindows.h"
#include "app/StartFile.h"
#include "app/TerminationSignals.h"
#include "app/Version.h"
#include "document/UserError.h"
#include "editor/LargeAllocations.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QTimer>
#include <QTranslator>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The text of every window is kept should the program end from inside Qt: when the connection to
// the display breaks (the X server ends with the session), Qt calls exit() and nothing else runs.
void keepTextAtExit()
{
    for (TMainForm *window : openwindows::all())
        window->KeepTextAtExit();
}

// A window of its own for a file given at start; it goes when it closes.
TMainForm *newWindow()
{
    auto *window = new TMainForm;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    return window;
}

const char usage[] =
    "使い方: zelvar [+行番号 | --line 行番号] [--] [ファイル...]\n"
    "\n"
    "ファイルを開いてエディタを起動します。ファイルごとにウィンドウを開きます。\n"
    "  +N, --line N   最初のファイルを N 行目で開きます。\n"
    "  --             これより後の引数はすべてファイル名として扱います。\n"
    "  -h, --help     この説明を表示します。\n"
    "  -v, --version  名前と版を表示します。\n";

// Writes `text` to standard output: the exit code, 0 or, when it could not be written, 2.
int answer(const char *text)
{
    return std::fputs(text, stdout) >= 0 && std::fflush(stdout) == 0 ? 0 : 2;
}

} // namespace

int main(int argc, char *argv[])
{
    // Qt takes its own options (-reverse, -platform, …) out of all it is given, even after "--":
    // it gets only what stands before the first "--", and what follows it is left to be names.
    int optionsEnd = 1;
    while (optionsEnd < argc && std::strcmp(argv[optionsEnd], "--") != 0)
        ++optionsEnd;
    // Help and the version are answered before Qt starts, so that they need no display.
    for (int i = 1; i < optionsEnd; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
            return answer(usage);
        if (std::strcmp(argv[i], "--version") == 0 || std::strcmp(argv[i], "-v") == 0)
            return answer((std::string(zelvar::versionTitle) + '\n').c_str());
    }
    mapLargeAllocations();
    int qtArgc = optionsEnd;
    QApplication app(qtArgc, argv);
    QStringList arguments = QCoreApplication::arguments();
    for (int i = optionsEnd; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    StartRequest start;
    try {
        start = startRequest(arguments);
    } catch (const UserError &error) {
        std::fprintf(stderr, "zelvar: %s\n%s", error.message().toLocal8Bit().constData(), usage);
        return 2;
    }
    QApplication::setApplicationName(AppTitle);
    // Lets the desktop show the program's name and icon from its desktop entry.
    QGuiApplication::setDesktopFileName(QString::fromUtf8(zelvar::desktopId));
    setApplicationLook();

    // Qt's own texts (box buttons, file dialogs) in Japanese, whatever the locale.
    QTranslator qtTexts;
    if (qtTexts.load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);

    // The signal that ended the program, which it then ends by, as whoever sent it expects.
    int endedBy = 0;
    try {
        TerminationSignals terminationSignals;
        QObject::connect(&terminationSignals, &TerminationSignals::received, [&](int signal) {
            // Every window's text is kept first; one that cannot be kept keeps the program going.
            bool kept = true;
            for (TMainForm *window : openwindows::all())
                kept = window->KeepTextForQuit() && kept;
            if (!kept)
                return;
            endedBy = signal;
            QCoreApplication::exit(0);
        });
        static const bool registered = std::atexit(keepTextAtExit) == 0;
        Q_UNUSED(registered);
        TMainForm *first = newWindow();
        // Once the first window shows: the text that earlier runs could not ask about is offered
        // there, then the files given at start (`zelvar A B`) open as Open opens them, the first
        // in that window, through the guard, so that restored text is not lost to it, each other
        // in a window of its own.
        QTimer::singleShot(0, first, [first, start] {
            first->runCommand([&] { first->OfferRecoveryCopies(); });
            for (qsizetype i = 0; i < start.paths.size(); ++i) {
                const QString &path = start.paths[i];
                if (openwindows::showing(path))
                    continue;
                TMainForm *window = i == 0 ? first : newWindow();
                window->runCommand([&] { window->OpenFromDesktop(path, i == 0 ? start.line : 0); });
            }
            first->BringToFront();
        });
        QApplication::exec();
        // Windows still there (the program was ended by a signal or the session) go with it.
        while (!openwindows::all().empty())
            delete openwindows::all().front();
    } catch (const std::exception &error) {
        QMessageBox::critical(nullptr, AppTitle, errorBoxText(QString::fromLocal8Bit(error.what())));
    }
    if (endedBy != 0)
        std::raise(endedBy);
    return 0;
}
