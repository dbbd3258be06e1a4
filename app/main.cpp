#include "ApplicationLook.h"
#include "MainUnit.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QTranslator>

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

    try {
        TMainForm MainForm;
        MainForm.show();
        QApplication::exec();
    } catch (const std::exception &error) {
        QMessageBox::critical(nullptr, AppTitle, errorBoxText(QString::fromLocal8Bit(error.what())));
    }
    return 0;
}
