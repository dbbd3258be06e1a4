// The file commands and the guard against losing changes: new, open, save, save as, the encodings
// and line breaks the file is read and written in, and the window's close.

#include "app/MainUnit.h"

#include "app/OpenWindows.h"
#include "app/WaitCursor.h"
#include "app/WindowTexts.h"
#include "document/DocumentCodec.h"
#include "editor/DroppedFile.h"
#include "editor/EditArea.h"

#include <QAbstractItemView>
#include <QCloseEvent>
#include <QCompleter>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QTimer>

#include <optional>
#include <utility>

using zelvar::Encoding;

bool TMainForm::CheckSaveModified()
{
    if (!MainEdit->Modified())
        return true;
    const ClosingState::Question question(m_closing);
    switch (MessageBox(QStringLiteral("変更内容がまだ保存されていません。保存しますか？"), QStringLiteral("保存確認"),
                       mb::YesNoCancel | mb::IconQuestion)) {
    case mb::IdYes:
        ActionSaveExecute();
        return SaveSucceeded;
    case mb::IdNo:
        DropOwnRecoveryCopy();
        return true;
    default:
        return false;
    }
}

void TMainForm::SetTitleName(const QString &name)
{
    m_titleName = name;
    UpdateTitle();
}

void TMainForm::UpdateTitle()
{
    // The window keeps its first caption until the document has a name.
    if (m_titleName.isEmpty())
        return;
    setWindowTitle((MainEdit->Modified() ? QStringLiteral("*") : QString()) + m_titleName + QStringLiteral(" - ")
                   + VersionTitle);
}

void TMainForm::OpenFile(const QString &path, std::optional<Encoding> encoding)
{
    WaitCursor wait;
    MainEdit->Lines()->LoadFromFile(path, encoding);
    FileName = path;
    MainEdit->SetModified(false);
    m_openEncoding = encoding;
    FollowFile();
}

void TMainForm::SaveFile(const QString &path)
{
    // A failed save is reported, and leaves the document, its name and the panels as they were.
    SaveSucceeded = false;
    bool otherName = false;
    runCommand([&] {
        if (!allowUnheld(MainEdit->Codec(), QStringLiteral("このまま保存すると、これらの文字は「?」になります。保存しますか？"),
                         QStringLiteral("文字コードの確認")))
            return;
        const int overwrite = ConfirmDiskOverwrite(path);
        otherName = overwrite == mb::IdNo;
        if (overwrite != mb::IdYes)
            return;
        WaitCursor wait;
        const FileStamp before = FileStamp::ofPath(path);
        try {
            MainEdit->Lines()->SaveToFile(path);
        } catch (...) {
            // The failed save's own traces on the file are no outside change.
            m_disk.writeFailed(path, before);
            throw;
        }
        MainEdit->SetModified(false);
        SaveSucceeded = true;
        FileName = path;
        FollowFile();
        SetTitleName(fileNamePart(path));
        StatusPanels[0]->setText(path + QStringLiteral(" に保存しました。") + RememberRecentFile(path));
    });
    if (otherName) {
        ActionSaveAsExecute();
        return;
    }
    if (SaveSucceeded)
        DropOwnRecoveryCopy();
}

void TMainForm::ActionNewExecute()
{
    if (!CheckSaveModified())
        return;
    MainEdit->Clear();
    FileName.clear();
    FollowFile();
    SetTitleName(QStringLiteral("新規"));
    // A file still filling was stopped: what panel 0 says of it holds no more.
    if (!std::exchange(m_openedMessage, QString()).isEmpty())
        StatusPanels[0]->clear();
}

void TMainForm::ActionOpenExecute()
{
    if (!CheckSaveModified())
        return;
    const QString path = runFileDialog(OpenDialog(), m_openMemory);
    if (path.isEmpty())
        return;
    openAndReport(path);
}

void TMainForm::BringToFront()
{
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
}

bool TMainForm::showElsewhere(const QString &path)
{
    TMainForm *other = openwindows::showing(path, this);
    if (!other)
        return false;
    other->BringToFront();
    other->StatusPanels[0]->setText(path + QStringLiteral(" はこのウィンドウで開いています。"));
    return true;
}

void TMainForm::openAndReport(const QString &path)
{
    // One file, one window: two would each save over the other's changes.
    if (showElsewhere(path))
        return;
    OpenFile(path);
    SetTitleName(fileNamePart(path));
    ReportOpened(path + QStringLiteral(" を開きました。") + RememberRecentFile(path));
}

void TMainForm::ReportOpened(const QString &message)
{
    m_openedMessage = MainEdit->Filling() ? message : QString();
    StatusPanels[0]->setText(m_openedMessage.isEmpty() ? message : fillingMessage(message, MainEdit->FillPercent()));
}

void TMainForm::MainEditFillProgress(int percent)
{
    if (!m_openedMessage.isEmpty())
        StatusPanels[0]->setText(fillingMessage(m_openedMessage, percent));
}

void TMainForm::MainEditFillFinished()
{
    if (!m_openedMessage.isEmpty())
        StatusPanels[0]->setText(std::exchange(m_openedMessage, QString()));
    UpdateActions();
    // A change on disk while the text went in was left until now.
    if (std::exchange(m_diskLookWaits, false))
        LookAtDisk();
}

void TMainForm::OpenFromDesktop(const QString &path, int line)
{
    if (showElsewhere(path))
        return;
    if (!CheckSaveModified())
        return;
    openAndReport(path);
    if (line > 0 && FileName == path)
        GoToLine(line);
}

void TMainForm::ReopenInEncoding(Encoding encoding)
{
    if (FileName.isEmpty()) {
        MessageBox(QStringLiteral("開き直すファイルがありません。\n\nファイルを開くか保存してから選んで下さい。"),
                   QStringLiteral("開き直し"), mb::Ok | mb::IconInformation);
        return;
    }
    if (!CheckSaveModified())
        return;
    OpenFile(FileName, encoding);
    SetTitleName(fileNamePart(FileName));
    ReportOpened(FileName + QStringLiteral(" を %1 で開き直しました。").arg(MainEdit->Codec().name())
                 + RememberRecentFile(FileName));
}

void TMainForm::ChooseSaveEncoding(Encoding encoding)
{
    const DocumentCodec codec(encoding);
    if (codec == MainEdit->Codec())
        return;
    if (!allowUnheld(codec,
                     QStringLiteral("文字コードを %1 にすると、これらの文字は「?」に置き換わります（元に戻せません）。変更しますか？")
                         .arg(codec.name()),
                     QStringLiteral("文字コードの変更"))) {
        UpdateStatusBar();
        return;
    }
    MainEdit->ChangeCodec(codec);
    StatusPanels[0]->setText(QStringLiteral("次の保存から %1 で書き込みます。").arg(codec.name()));
}

void TMainForm::ChooseLineBreak(textlines::LineBreak lineBreak)
{
    if (lineBreak == MainEdit->DocumentBreak() && !MainEdit->MixedBreaks()) {
        UpdateStatusBar();
        return;
    }
    MainEdit->ChangeBreaks(lineBreak);
    StatusPanels[0]->setText(QStringLiteral("すべての行の改行を %1 にしました。").arg(breakName(lineBreak)));
}

bool TMainForm::allowUnheld(const DocumentCodec &codec, const QString &consequence, const QString &caption)
{
    const std::vector<DocumentCodec::Unheld> unheld = MainEdit->UnheldIn(codec);
    if (unheld.empty())
        return true;
    // The characters themselves, the first few kinds of them, and how many there are in all.
    constexpr size_t shown = 10;
    qsizetype count = 0;
    QString characters;
    for (size_t i = 0; i < unheld.size(); ++i) {
        count += unheld[i].count;
        if (i < shown)
            characters += u'「' + QString::fromUcs4(&unheld[i].character, 1) + u'」';
    }
    if (unheld.size() > shown)
        characters += QStringLiteral(" ほか %1 種類").arg(unheld.size() - shown);
    const QString text = QStringLiteral("この文書には %1 で保存できない文字が %2 個あります。\n\n%3\n\n")
                             .arg(codec.name())
                             .arg(count)
                             .arg(characters)
                         + consequence;
    return MessageBox(text, caption, mb::YesNo | mb::IconWarning | mb::DefaultButton2) == mb::IdYes;
}

void TMainForm::ActionSaveExecute()
{
    if (FileName.isEmpty()) {
        ActionSaveAsExecute();
        return;
    }
    // A file another program changed has its own question before it is written over.
    if (OverwritesOtherChange(FileName)
        || MessageBox(QStringLiteral("上書き保存しようとしています。上書き保存しても問題ありませんか？"),
                      QStringLiteral("上書き確認"), mb::YesNo | mb::IconQuestion)
               == mb::IdYes)
        SaveFile(FileName);
    else
        ActionSaveAsExecute();
}

void TMainForm::ActionSaveAsExecute()
{
    const QString path = runFileDialog(SaveDialog(), m_saveMemory);
    if (path.isEmpty()) {
        SaveSucceeded = false;
        return;
    }
    SaveFile(path);
}

QString TMainForm::runFileDialog(QFileDialog *dialog, DialogMemory &memory)
{
    // Each dialog offers what was last confirmed in it; a cancel changes nothing.
    dialog->setDirectory(memory.directory);
    dialog->selectFile(memory.path.isEmpty() ? QString() : fileNamePart(memory.path));
    // The name stands in the field without its file picked in the list. With the file picked,
    // a full path typed over the name can leave the folder itself picked beside the typed file
    // (when the file is the first one listed) and the dialog refuses to open.
    if (auto *list = dialog->findChild<QAbstractItemView *>(QStringLiteral("listView")))
        list->selectionModel()->clearSelection();
    if (!memory.filter.isEmpty())
        dialog->selectNameFilter(memory.filter);
    const int result = dialog->exec();
    // Return pressed while the file name's completion list shows leaves the list open after the
    // dialog closes, over the window and holding the keyboard.
    for (QCompleter *completer : dialog->findChildren<QCompleter *>())
        completer->popup()->hide();
    if (result != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return {};
    memory.path = dialog->selectedFiles().constFirst();
    memory.directory = QFileInfo(memory.path).absolutePath();
    memory.filter = dialog->selectedNameFilter();
    return memory.path;
}

void TMainForm::FormCloseQuery(bool &CanClose)
{
    if (!CheckSaveModified())
        CanClose = false;
}

void TMainForm::dragEnterEvent(QDragEnterEvent *event)
{
    if (!droppedFile(event->mimeData()).isEmpty())
        acceptFileDrop(event);
}

void TMainForm::dropEvent(QDropEvent *event)
{
    const QString path = droppedFile(event->mimeData());
    if (path.isEmpty())
        return;
    acceptFileDrop(event);
    // Opening may ask about unsaved changes: not while the program the file came from waits
    // for the drop to end.
    QTimer::singleShot(0, this, [this, path] { runCommand([this, path] { OpenFromDesktop(path); }); });
}

void TMainForm::CloseAfterGuard()
{
    if (m_closing.apply(ClosingState::Request::GuardDue) != ClosingState::Action::RunGuard)
        return;
    bool canClose = true;
    if (!runCommand([&] { FormCloseQuery(canClose); }) || !canClose)
        return;
    if (m_closing.apply(ClosingState::Request::GuardPassed) == ClosingState::Action::CloseWindow)
        close();
}

void TMainForm::CloseAllAfterGuard()
{
    // The program ends: every window closes through its guard, the others first, this one last,
    // and a window whose guard is cancelled keeps the program, with the windows not yet asked.
    std::vector<QPointer<TMainForm>> windows;
    for (TMainForm *window : openwindows::all()) {
        if (window != this)
            windows.emplace_back(window);
    }
    windows.emplace_back(this);
    for (const QPointer<TMainForm> &window : windows) {
        if (!window || !window->isVisible())
            continue;
        window->CloseAfterGuard();
        if (window && window->isVisible())
            return;
    }
}

void TMainForm::closeEvent(QCloseEvent *event)
{
    using Action = ClosingState::Action;
    const Action action = m_closing.apply(MainEdit->Modified() ? ClosingState::Request::Close
                                                               : ClosingState::Request::CloseUnmodified);
    if (action == Action::Accept || action == Action::AcceptKeepingCopy) {
        MainEdit->StopFill();
        if (action == Action::Accept)
            DropOwnRecoveryCopy();
        StoreSettings();
        event->accept();
        return;
    }
    event->ignore();
    if (action == Action::QueueGuard)
        QMetaObject::invokeMethod(this, &TMainForm::CloseAfterGuard, Qt::QueuedConnection);
}
