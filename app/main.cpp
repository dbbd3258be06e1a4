#include "MainUnit.h"
#include "StartFile.h"
#include "ToolTipStyle.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QTimer>
#include <QTranslator>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(AppTitle);
    // Lets the desktop show the program's name and icon from its desktop entry.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.quillonzelvar.Zelvar"));
    QApplication::setStyle(new ToolTipStyle);

    // Qt's own texts (box buttons, file dialogs) in Japanese, whatever the locale.
    QTranslator qtTexts;
    if (qtTexts.load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);

    try {
        TMainForm MainForm;
        MainForm.show();
        // A file given at start opens once the window shows, as if it had been opened there.
        if (const QString path = startFile(QCoreApplication::arguments()); !path.isEmpty())
            QTimer::singleShot(0, &MainForm, [&MainForm, path] {
                MainForm.runCommand([&MainForm, &path] { MainForm.OpenFromDesktop(path); });
            });
        QApplication::exec();
    } catch (const std::exception &error) {
        QMessageBox::critical(nullptr, AppTitle, errorBoxText(QString::fromLocal8Bit(error.what())));
    }
    return 0;
}
