#include "ApplicationLook.h"
#include "MainUnit.h"
#include "TerminationSignals.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QTimer>
#include <QTranslator>

#include <csignal>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(AppTitle);
    // Lets the desktop show the program's name and icon from its desktop entry.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.quillonzelvar.Zelvar"));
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
        MainForm.show();
        // The text that earlier runs could not ask about is offered once the window shows.
        QTimer::singleShot(0, &MainForm, [&] { MainForm.runCommand([&] { MainForm.OfferRecoveryCopies(); }); });
        QApplication::exec();
    } catch (const std::exception &error) {
        QMessageBox::critical(nullptr, AppTitle, errorBoxText(QString::fromLocal8Bit(error.what())));
    }
    if (endedBy != 0)
        std::raise(endedBy);
    return 0;
}
