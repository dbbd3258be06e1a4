#include "app/ApplicationLook.h"
#include "app/MainUnit.h"
#include "app/StartFile.h"
#include "app/TerminationSignals.h"
#include "app/Version.h"
#include "editor/LargeAllocations.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QTimer>
#include <QTranslator>

#include <csignal>
#include <cstdlib>

namespace {

// The window whose text is kept should the program end from inside Qt: when the connection to
// the display breaks (the X server ends with the session), Qt calls exit() and nothing else runs.
TMainForm *runningForm = nullptr;

void keepTextAtExit()
{
    if (runningForm)
        runningForm->KeepTextAtExit();
}

// Names the running window for keepTextAtExit while it lives.
class RunningForm {
public:
    explicit RunningForm(TMainForm &form)
    {
        runningForm = &form;
        static const bool registered = std::atexit(keepTextAtExit) == 0;
        Q_UNUSED(registered);
    }
    ~RunningForm() { runningForm = nullptr; }
    RunningForm(const RunningForm &) = delete;
    RunningForm &operator=(const RunningForm &) = delete;
};

} // namespace

int main(int argc, char *argv[])
{
    mapLargeAllocations();
    QApplication app(argc, argv);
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
        TMainForm MainForm;
        TerminationSignals terminationSignals;
        QObject::connect(&terminationSignals, &TerminationSignals::received, &MainForm, [&](int signal) {
            if (!MainForm.KeepTextForQuit())
                return;
            endedBy = signal;
            QCoreApplication::exit(0);
        });
        const RunningForm running(MainForm);
        MainForm.show();
        // Once the window shows: the text that earlier runs could not ask about is offered, then
        // a file given at start (`zelvar PATH`) opens as Open opens it, through the guard, so that
        // restored text is not lost to it.
        QTimer::singleShot(0, &MainForm, [&MainForm, path = startFile(QCoreApplication::arguments())] {
            MainForm.runCommand([&] { MainForm.OfferRecoveryCopies(); });
            if (!path.isEmpty())
                MainForm.runCommand([&] { MainForm.OpenFromDesktop(path); });
        });
        QApplication::exec();
    } catch (const std::exception &error) {
        QMessageBox::critical(nullptr, AppTitle, errorBoxText(QString::fromLocal8Bit(error.what())));
    }
    if (endedBy != 0)
        std::raise(endedBy);
    return 0;
}
