#include "app/MainUnit.h"

#include "app/FindDialog.h"
#include "app/OpenWindows.h"
#include "app/ReplaceDialog.h"
#include "app/RecoveryKeeper.h"
#include "app/SessionRequest.h"
#include "app/Version.h"
#include "document/DocumentCodec.h"
#include "document/ReplacePattern.h"
#include "document/HomeFolder.h"
#include "document/Settings.h"
#include "document/UserError.h"
#include "editor/DroppedFile.h"
#include "editor/EditArea.h"
#include "editor/LineRewrite.h"
#include "swap/SwapCommand.h"
#include "swap/SwapRule.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QCompleter>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QSessionManager>
#include <QStatusTipEvent>
#include <QTextCursor>
#include <QTimer>

#include <algorithm>
#include <limits>
#include <new>
#include <utility>

using zelvar::Encoding;

namespace {

const QString VersionTitle = QString::fromUtf8(zelvar::versionTitle);

// What the message panel says while a file's text is still going in.
QString fillingMessage(const QString &opened, int percent)
{
    return QStringLiteral("読み込み中… %1%　").arg(percent) + opened;
}

// Everything after the last '/'.
QString fileNamePart(const QString &path)
{
    return path.mid(path.lastIndexOf(u'/') + 1);
}

// A recent file's menu item: its access key (1 to 9, then 0), its name and, after it, its folder
// with the home folder as "~", both cut short in the middle when they are long. The menu takes
// "&" for an access key and a tab for the start of a key's name; a line break would make the item
// two lines.
QString recentItemText(int index, const QString &path)
{
    const auto shortened = [](QString text, qsizetype longest) {
        for (QChar &c : text) {
            if (c.category() == QChar::Other_Control)
                c = u' ';
        }
        if (text.size() > longest)
            text = text.left(longest / 2) + u'…' + text.right(longest - longest / 2 - 1);
        return text.replace(u'&', QStringLiteral("&&"));
    };
    QString folder = path.left(std::max<qsizetype>(path.lastIndexOf(u'/'), 1));
    const QString home = QFile::decodeName(homeFolder());
    if (!home.isEmpty() && home != QStringLiteral("/")
        && (folder == home || folder.startsWith(home + u'/')))
        folder = u'~' + folder.mid(home.size());
    return QStringLiteral("&%1 %2  (%3)").arg((index + 1) % 10).arg(shortened(fileNamePart(path), 60), shortened(folder, 50));
}

// The session manager's request as Qt hands it to the window.
class QtSessionRequest : public SessionRequest {
public:
    explicit QtSessionRequest(QSessionManager &manager) : m_manager(manager) {}
    bool allowsInteraction() override { return m_manager.allowsInteraction(); }
    void release() override { m_manager.release(); }
    void cancel() override { m_manager.cancel(); }

private:
    QSessionManager &m_manager;
};

class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

} // namespace

int TMainForm::MessageBox(const QString &text, const QString &caption, unsigned flags)
{
    return m_messageBoxes.show(text, caption, flags);
}

bool TMainForm::runCommand(const std::function<void()> &command)
{
    // A composition open in the text goes in where it stands before the command reads or moves
    // the text: a toolbar button leaves the focus where it was, and the composition open.
    MainEdit->CommitComposition();
    try {
        command();
        return true;
    } catch (const UserError &error) {
        ShowErrorBox(error.message());
    } catch (const std::bad_alloc &) {
        // A text too large for the memory left: the command stops, the window stays.
        ShowErrorBox(QStringLiteral("メモリが不足しているため、処理を完了できませんでした"));
    } catch (const std::exception &error) {
        ShowErrorBox(QString::fromLocal8Bit(error.what()));
    }
    return false;
}

void TMainForm::ShowErrorBox(const QString &message)
{
    MessageBox(errorBoxText(message), AppTitle, mb::Ok | mb::IconError);
}

// --- Swap command ---

bool TMainForm::SwapLineSides(int index)
{
    const QByteArray line = MainEdit->Lines()->Strings(index);
    std::string swapped;
    if (!zelvar::swapLineSides(std::string_view(line.constData(), size_t(line.size())), swapped,
                               MainEdit->Codec().encoding()))
        return false;
    // SetStrings reads the bytes before it returns: they need no copy of their own.
    MainEdit->Lines()->SetStrings(index, QByteArray::fromRawData(swapped.data(), qsizetype(swapped.size())));
    return true;
}

bool TMainForm::CheckTargetText(int first, int last)
{
    const bool whole = first == 0 && last == MainEdit->Lines()->Count() - 1;
    // The character '=' is the byte '=', which is no blank: a text holding one passes both
    // checks, and only other texts are encoded to be checked.
    if (whole && MainEdit->Holds(QStringLiteral("=")))
        return true;
    // In UTF-16 and ISO-2022-JP the byte '=' may be part of another character: their text is
    // checked as UTF-8.
    const DocumentCodec &codec = MainEdit->Codec();
    const bool asUtf8 = codec.isUtf16() || !codec.countsByUnit();
    QByteArray text;
    if (whole) {
        text = asUtf8 ? DocumentCodec(Encoding::Utf8).encode(MainEdit->toPlainText()) : MainEdit->Text();
    } else {
        for (int i = first; i <= last; ++i) {
            const QByteArray line = MainEdit->Lines()->Strings(i);
            text += asUtf8 ? DocumentCodec(Encoding::Utf8).encode(codec.decode(std::string_view(line.constData(), size_t(line.size()))))
                           : line;
            text += '\n';
        }
    }
    switch (zelvar::checkTarget(std::string_view(text.constData(), size_t(text.size())))) {
    case zelvar::TargetCheck::Blank:
        MessageBox(QString::fromUtf8(zelvar::swapText::blankMessage), QString::fromUtf8(zelvar::swapText::blankCaption),
                   mb::Ok | mb::IconInformation);
        return false;
    case zelvar::TargetCheck::NoEquals:
        MessageBox(QString::fromUtf8(zelvar::swapText::noEqualsMessage),
                   QString::fromUtf8(zelvar::swapText::noEqualsCaption), mb::Ok | mb::IconWarning);
        return false;
    case zelvar::TargetCheck::Ok:
        break;
    }
    return true;
}

void TMainForm::SwapLines(int first, int last)
{
    if (!CheckTargetText(first, last))
        return;
    long long count = 0;
    {
        WaitCursor wait;
        LineRewrite rewrite(*MainEdit);
        for (int i = first; i <= last; ++i) {
            if (SwapLineSides(i))
                ++count;
        }
    }
    MessageBox(QString::fromStdString(zelvar::swapResultMessage(count)), QString::fromUtf8(zelvar::swapText::doneCaption),
               mb::Ok | mb::IconInformation);
}

void TMainForm::ActionZelvarExecute()
{
    SwapLines(0, MainEdit->Lines()->Count() - 1);
}

void TMainForm::ActionZelvarSelectionExecute()
{
    const QTextCursor cursor = MainEdit->textCursor();
    const int first = MainEdit->LineFromChar(cursor.selectionStart());
    int last = MainEdit->LineFromChar(cursor.selectionEnd());
    // A selection that ends at the start of a line, as whole lines selected do, leaves that line.
    if (last > first && MainEdit->LineIndex(last) == cursor.selectionEnd())
        --last;
    SwapLines(first, last);
}

// --- Files and the unsaved-changes guard ---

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

// --- Recent files and what is remembered between runs ---

void TMainForm::RestoreSettings()
{
    const Settings settings = Settings::load(SettingsFile);
    RecentFiles = settings.recentFiles;
    FindDialogBox->setSearch(settings.findText, settings.findWholeWord, settings.findMatchCase);
    // A size from a larger screen, or a hand's, still fits this one.
    if (settings.windowSize.isValid())
        resize(settings.windowSize.boundedTo(screen()->availableGeometry().size()).expandedTo(minimumSizeHint()));
    if (settings.maximized)
        setWindowState(windowState() | Qt::WindowMaximized);
    setLineNumbersShown(settings.lineNumbers);
    setWrapped(settings.wrap);
    setZoom(settings.zoom);
    ReplaceDialogBox->setTexts(settings.replaceWhat, settings.replaceWith);
}

void TMainForm::StoreSettings()
{
    // The recent files as another window may have left them since, or as this one knows them
    // where the file cannot be read.
    ReadRecentFiles();
    Settings settings = Settings::load(SettingsFile);
    settings.recentFiles = RecentFiles;
    const QSize normalSize = isMaximized() ? normalGeometry().size() : size();
    if (normalSize.isValid())
        settings.windowSize = normalSize;
    settings.maximized = isMaximized();
    settings.findText = FindDialogBox->findWhat();
    settings.findWholeWord = FindDialogBox->wholeWord();
    settings.findMatchCase = FindDialogBox->matchCase();
    settings.lineNumbers = lineNumbersShown();
    settings.wrap = wrapped();
    settings.zoom = zoom();
    settings.replaceWhat = ReplaceDialogBox->request().what;
    settings.replaceWith = ReplaceDialogBox->request().with;
    // The window is going: a failure has nobody left to tell.
    settings.save(SettingsFile);
}

void TMainForm::ReadRecentFiles()
{
    if (const std::optional<Settings> stored = Settings::read(SettingsFile))
        RecentFiles = stored->recentFiles;
}

QString TMainForm::RememberRecentFile(const QString &path)
{
    ReadRecentFiles();
    // The path as it was opened: "link/.." is not the folder the path names without it.
    addRecentFile(RecentFiles, QDir::isAbsolutePath(path) ? path : QDir::currentPath() + u'/' + path);
    return StoreRecentFiles() ? QString() : QStringLiteral("（最近使ったファイルの一覧は保存できませんでした）");
}

void TMainForm::ForgetRecentFile(const QString &path)
{
    ReadRecentFiles();
    RecentFiles.removeAll(path);
    if (!StoreRecentFiles())
        StatusPanels[0]->setText(QStringLiteral("最近使ったファイルの一覧を保存できませんでした。"));
}

bool TMainForm::StoreRecentFiles()
{
    if (SettingsFile.isEmpty())
        return true;
    Settings settings = Settings::load(SettingsFile);
    settings.recentFiles = RecentFiles;
    return settings.save(SettingsFile);
}

void TMainForm::FillRecentMenu()
{
    ReadRecentFiles();
    QMenu *menu = ActionRecent->menu();
    menu->clear();
    if (RecentFiles.isEmpty()) {
        menu->addAction(ActionRecentNone);
        return;
    }
    for (int i = 0; i < RecentFiles.size(); ++i) {
        const QString path = RecentFiles[i];
        QAction *item = menu->addAction(recentItemText(i, path));
        item->setObjectName(QStringLiteral("RecentFile%1").arg(i + 1));
        item->setStatusTip(path);
        connect(item, &QAction::triggered, this, [this, path] { runCommand([this, path] { OpenRecentFile(path); }); });
    }
}

void TMainForm::OpenRecentFile(const QString &path)
{
    const auto gone = [this, &path] {
        if (QFileInfo::exists(path))
            return false;
        ForgetRecentFile(path);
        MessageBox(QStringLiteral("ファイル %1 が見つかりません。\n\n最近使ったファイルの一覧から外しました。").arg(path),
                   QStringLiteral("最近使ったファイル"), mb::Ok | mb::IconWarning);
        return true;
    };
    // Nothing is asked about a file that cannot be opened; the file may go while the guard asks.
    if (gone() || !CheckSaveModified() || gone())
        return;
    openAndReport(path);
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

namespace {

QString breakName(textlines::LineBreak lineBreak)
{
    switch (lineBreak) {
    case textlines::LineBreak::Lf:
        return QStringLiteral("LF");
    case textlines::LineBreak::Cr:
        return QStringLiteral("CR");
    case textlines::LineBreak::CrLf:
    case textlines::LineBreak::None:
        break;
    }
    return QStringLiteral("CRLF");
}

} // namespace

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

void TMainForm::commitData(QSessionManager &manager)
{
    QtSessionRequest request(manager);
    CommitSessionData(request);
}

void TMainForm::CommitSessionData(SessionRequest &request)
{
    using Action = ClosingState::Action;
    using Request = ClosingState::Request;
    if (!MainEdit->Modified()) {
        m_closing.apply(Request::SessionUnmodified);
        return;
    }
    const Action action =
        m_closing.apply(request.allowsInteraction() ? Request::SessionQuestion : Request::SessionQuestionSilent);
    if (action == Action::KeepCopy || action == Action::KeepCopyAndCancel) {
        // The session does not end while the user is answering, nor when the text could not be kept.
        try {
            KeepRecoveryCopy();
        } catch (const UserError &) {
            request.cancel();
            return;
        }
        if (action == Action::KeepCopyAndCancel)
            request.cancel();
        return;
    }
    if (action != Action::AskGuard)
        return;
    bool canClose = true;
    if (runCommand([&] { FormCloseQuery(canClose); }) && canClose) {
        // The answer holds for this session's end: its Die closes the window without a question.
        m_closing.apply(Request::SessionGuardPassed);
        request.release();
    } else {
        // Qt ends the question with the end of the session cancelled.
        request.cancel();
    }
}

bool TMainForm::KeepTextForQuit()
{
    using Action = ClosingState::Action;
    using Request = ClosingState::Request;
    switch (m_closing.apply(MainEdit->Modified() ? Request::Quit : Request::QuitUnmodified)) {
    case Action::End:
        return true;
    case Action::WriteCopy: {
        const bool kept = runCommand([this] { KeepRecoveryCopy(); });
        return m_closing.apply(kept ? Request::CopyKept : Request::CopyFailed) == Action::End;
    }
    default:
        return false;
    }
}

void TMainForm::KeepTextAtExit() noexcept
{
    if (!MainEdit->Modified() || m_closing.apply(ClosingState::Request::ProgramExits) != ClosingState::Action::KeepCopy)
        return;
    try {
        KeepRecoveryCopy();
    } catch (...) {
        // Nothing more can be done, nor shown, while the program ends.
    }
}

void TMainForm::KeepRecoveryCopy()
{
    m_recoveryKeeper->writeNow();
}

void TMainForm::DropOwnRecoveryCopy()
{
    // The text was saved, or the user let it go: a copy this run kept of it is stale.
    m_recoveryKeeper->drop();
}

void TMainForm::OfferRecoveryCopies()
{
    const ClosingState::Question question(m_closing);
    for (const recovery::Copy &copy : recovery::find(RecoveryFolder)) {
        const QString name = copy.fileName.isEmpty() ? QStringLiteral("新規") : copy.fileName;
        const QString refused =
            copy.nameRefused ? QStringLiteral("（ファイル名が読めないため、名前のない文書として復元します）\n") : QString();
        // Declining removes the text for good, so it takes "No" itself: Cancel, Escape and the
        // box's close button keep the copy for the next start.
        const int answer = MessageBox(QStringLiteral("保存されないまま終了した内容が残っています。復元しますか？\n\n%1\n%2"
                                                     "%3 時点の内容\n\n"
                                                     "「いいえ」を選ぶと破棄します。「キャンセル」を選ぶと次回の起動時に"
                                                     "もう一度尋ねます。")
                                          .arg(name, refused,
                                               copy.written.toLocalTime().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"))),
                                      QStringLiteral("復元確認"), mb::YesNoCancel | mb::IconQuestion);
        if (answer == mb::IdYes) {
            // Another run of the program may have taken it meanwhile: it is that run's then.
            if (const std::optional<recovery::Copy> claimed = recovery::claim(copy, recovery::newId())) {
                RestoreRecoveryCopy(*claimed);
                return;
            }
            continue;
        }
        if (answer != mb::IdNo)
            return;
        recovery::remove(copy);
    }
}

void TMainForm::RestoreRecoveryCopy(const recovery::Copy &copy)
{
    {
        WaitCursor wait;
        MainEdit->Lines()->LoadFromFile(copy.textPath, copy.encoding);
        // The restored text is modified from the start, which a text still filling cannot be.
        MainEdit->FinishFill();
    }
    // The text comes back as it was left: unsaved, under its file's name.
    FileName = copy.fileName;
    MainEdit->SetModified(true);
    // Changes on disk are seen from now on.
    m_disk.follow(FileName, FileStamp::ofPath(FileName));
    HideDiskNotice();
    SetTitleName(FileName.isEmpty() ? QStringLiteral("新規") : fileNamePart(FileName));
    StatusPanels[0]->setText(copy.nameRefused ? QStringLiteral("保存されていなかった内容を名前のない文書として復元しました"
                                                               "（ファイル名が読めませんでした）。")
                                              : QStringLiteral("保存されていなかった内容を復元しました。"));
    // The copy is this run's own from now on: it goes once the text is saved or let go, and is
    // there still if the program ends before.
    m_recoveryKeeper->adopt(copy);
}

// --- Status bar and first show ---

void TMainForm::UpdateStatusBar()
{
    const int position = MainEdit->SelStart();
    const int line = MainEdit->LineFromChar(position);
    const DocumentCodec &codec = MainEdit->Codec();
    StatusPanels[1]->setText(QStringLiteral("%1行 %2桁").arg(line + 1).arg(MainEdit->ColumnOf(position) + 1));
    StatusPanels[2]->setText(QStringLiteral("全 %1行 %2文字").arg(MainEdit->Lines()->Count()).arg(MainEdit->TextLength()));
    StatusPanels[3]->setText(QString());
    StatusPanelEncoding->setText(codec.name());
    for (const auto &[encoding, choice] : saveEncodingChoices())
        choice->setChecked(encoding == codec.encoding());
    // A document whose lines mix breaks shows the word for it; its own break is the one new
    // lines take.
    const bool mixed = MainEdit->MixedBreaks();
    StatusPanelBreak->setText(mixed ? QStringLiteral("混在") : breakName(MainEdit->DocumentBreak()));
    StatusPanelBreak->setToolTip(mixed ? QStringLiteral("行によって改行コードが異なります（新しい行は %1）")
                                             .arg(breakName(MainEdit->DocumentBreak()))
                                       : QString());
    const std::pair<textlines::LineBreak, QAction *> breaks[] = {
        {textlines::LineBreak::CrLf, ActionBreakCrLf}, {textlines::LineBreak::Lf, ActionBreakLf}, {textlines::LineBreak::Cr, ActionBreakCr}};
    for (const auto &[lineBreak, choice] : breaks)
        choice->setChecked(!mixed && lineBreak == MainEdit->DocumentBreak());
}

std::vector<std::pair<Encoding, QAction *>> TMainForm::saveEncodingChoices() const
{
    return {{Encoding::ShiftJis, ActionSaveShiftJis},     {Encoding::Utf8, ActionSaveUtf8},
            {Encoding::Utf8Bom, ActionSaveUtf8Bom},       {Encoding::Utf16LeBom, ActionSaveUtf16LeBom},
            {Encoding::Utf16Le, ActionSaveUtf16Le},       {Encoding::Utf16BeBom, ActionSaveUtf16BeBom},
            {Encoding::Utf16Be, ActionSaveUtf16Be},       {Encoding::EucJp, ActionSaveEucJp},
            {Encoding::Iso2022Jp, ActionSaveIso2022Jp}};
}

void TMainForm::MainEditSelectionChange()
{
    UpdateStatusBar();
    UpdateActions();
}

void TMainForm::FormShow()
{
    ActionNewExecute();
    StatusPanels[0]->setText(QStringLiteral("ようこそ！ ここにはヘルプや作業報告が表示されます。"));
    MainEdit->SetFocus();
    MainEditSelectionChange();
}

void TMainForm::setVisible(bool visible)
{
    // Before the window is made for the screen, so that it comes up at its remembered size.
    if (visible && !m_settingsRestored) {
        m_settingsRestored = true;
        RestoreSettings();
    }
    QMainWindow::setVisible(visible);
}

void TMainForm::showEvent(QShowEvent *event)
{
    if (!m_shown) {
        m_shown = true;
        runCommand([this] { FormShow(); });
    }
    QMainWindow::showEvent(event);
}

bool TMainForm::event(QEvent *event)
{
    // The long hint of whatever is under the mouse goes to the message panel.
    if (event->type() == QEvent::StatusTip) {
        StatusPanels[0]->setText(static_cast<QStatusTipEvent *>(event)->tip());
        return true;
    }
    // Coming back to the window, the user sees the file as it is on disk now.
    if (event->type() == QEvent::WindowActivate)
        LookAtDisk();
    return QMainWindow::event(event);
}

bool TMainForm::eventFilter(QObject *watched, QEvent *event)
{
    // The session ends now (the manager's Die): no question can be asked any more.
    if (watched == qApp && event->type() == QEvent::Quit)
        return !KeepTextForQuit();
    return QMainWindow::eventFilter(watched, event);
}

void TMainForm::UpdateActions()
{
    const bool focused = m_commandFocus == MainEdit;
    const bool selection = MainEdit->textCursor().hasSelection();
    const bool hasText = !MainEdit->IsEmpty();
    // While a file's text is going in, it cannot be changed, and what needs the whole text waits.
    const bool whole = !MainEdit->Filling();
    EditUndo1->setEnabled(whole && focused && MainEdit->UndoAvailable());
    EditCut1->setEnabled(whole && focused && selection);
    EditCopy1->setEnabled(focused && selection);
    EditDelete1->setEnabled(whole && focused && selection);
    EditPaste1->setEnabled(whole && focused && m_clipboardHasText);
    EditSelectAll1->setEnabled(whole && focused && hasText);
    SearchFind1->setEnabled(focused && hasText);
    SearchFindNext->setEnabled(focused && hasText);
    SearchFindPrevious->setEnabled(focused && hasText);
    SearchGoToLine->setEnabled(focused);
    ActionReplace->setEnabled(whole && focused && hasText);
    for (QAction *action : {ActionSave, ActionSaveAs, ActionReopen, ActionSaveEncoding, ActionLineBreak, ActionCopytoClipboard,
                            ActionZelvar, ActionZelvarSelection})
        action->setEnabled(whole);
    ViewZoomIn->setEnabled(zoom() < EditArea::MaxZoom);
    ViewZoomOut->setEnabled(zoom() > EditArea::MinZoom);
    ViewZoomReset->setEnabled(zoom() != 0);
}

bool TMainForm::lineNumbersShown() const
{
    return MainEdit->lineNumbersShown();
}

void TMainForm::setLineNumbersShown(bool shown)
{
    MainEdit->setLineNumbersShown(shown);
    ViewLineNumbers->setChecked(shown);
}

bool TMainForm::wrapped() const
{
    return MainEdit->wrapped();
}

void TMainForm::setWrapped(bool wrapped)
{
    MainEdit->setWrapped(wrapped);
    ViewWrap->setChecked(wrapped);
}

int TMainForm::zoom() const
{
    return MainEdit->Zoom();
}

void TMainForm::setZoom(int zoom)
{
    MainEdit->setZoom(zoom);
}

void TMainForm::followFocus(QWidget *now)
{
    if (!qobject_cast<QMenuBar *>(now) && !qobject_cast<QMenu *>(now))
        m_commandFocus = now;
    UpdateActions();
}

void TMainForm::readClipboardState()
{
    const QMimeData *data = QApplication::clipboard()->mimeData();
    m_clipboardHasText = data && data->hasText();
    UpdateActions();
}

QTextCursor TMainForm::findInWholeText(const std::function<QTextCursor()> &find)
{
    // The text filled so far starts the whole text: a hit in it going down from the caret, or
    // any hit going up, is the one the whole text gives. Only a search past it waits for the rest.
    QTextCursor hit = find();
    // A hit at the end of what is in may go on, or have a word go on, in what is still to come.
    const int filledEnd = MainEdit->TextEnd();
    if (MainEdit->Filling() && (hit.isNull() || hit.selectionEnd() == filledEnd)) {
        WaitCursor wait;
        MainEdit->FinishFill();
        hit = find();
    }
    return hit;
}

void TMainForm::findNext(std::optional<bool> down)
{
    if (FindDialogBox->findWhat().isEmpty()) {
        FindDialogBox->present();
        return;
    }
    const bool downward = down.value_or(FindDialogBox->searchDown());
    const QTextCursor hit = findInWholeText([this, downward] {
        return MainEdit->FindText(FindDialogBox->findWhat(), FindDialogBox->wholeWord(), FindDialogBox->matchCase(),
                                  downward);
    });
    if (hit.isNull()) {
        showNotFound(FindDialogBox->findWhat());
        return;
    }
    MainEdit->setTextCursor(hit);
}

void TMainForm::GoToLine(int line)
{
    // A line past what is in yet may be in the rest of the file.
    if (MainEdit->Filling() && line > MainEdit->Lines()->Count()) {
        WaitCursor wait;
        MainEdit->FinishFill();
    }
    const int index = std::clamp(line, 1, MainEdit->Lines()->Count()) - 1;
    QTextCursor cursor = MainEdit->textCursor();
    cursor.setPosition(MainEdit->LineIndex(index));
    MainEdit->setTextCursor(cursor);
    MainEdit->centerCursor();
}

void TMainForm::askGoToLine()
{
    QInputDialog dialog(this);
    dialog.setObjectName(QStringLiteral("GoToLineDialog"));
    dialog.setWindowTitle(QStringLiteral("行へ移動"));
    dialog.setInputMode(QInputDialog::IntInput);
    // The lines still to come while a file fills are not counted yet: any number is taken.
    const int lines = MainEdit->Filling() ? std::numeric_limits<int>::max() : MainEdit->Lines()->Count();
    dialog.setLabelText(MainEdit->Filling() ? QStringLiteral("行番号:") : QStringLiteral("行番号 (1 - %1):").arg(lines));
    dialog.setIntRange(1, lines);
    dialog.setIntValue(MainEdit->LineFromChar(MainEdit->SelStart()) + 1);
    dialog.setOkButtonText(QStringLiteral("移動"));
    dialog.setCancelButtonText(QStringLiteral("キャンセル"));
    if (dialog.exec() == QDialog::Accepted)
        GoToLine(dialog.intValue());
}

void TMainForm::showNotFound(const QString &what)
{
    MessageBox(QStringLiteral("テキストファイル \"%1\" が見つかりません。").arg(what), AppTitle, mb::Ok | mb::ScreenCentred);
}

// --- Replace ---

void TMainForm::selectNextHit(const ReplacePattern &pattern)
{
    const bool down = ReplaceDialogBox->searchDown();
    QTextCursor hit;
    {
        // A pattern is matched line by line: through a million lines, about a second.
        WaitCursor wait;
        hit = findInWholeText([&] { return MainEdit->FindPattern(pattern, down); });
    }
    if (hit.isNull()) {
        showNotFound(pattern.request().what);
        return;
    }
    MainEdit->setTextCursor(hit);
}

void TMainForm::ReplaceFindNext()
{
    selectNextHit(ReplacePattern(ReplaceDialogBox->request()));
}

void TMainForm::ReplaceExecute()
{
    // A pattern that is not valid stops here, before anything changes.
    const ReplacePattern pattern(ReplaceDialogBox->request());
    if (MainEdit->Filling()) {
        WaitCursor wait;
        MainEdit->FinishFill();
    }
    // The selection is replaced where it is a hit, within one line; otherwise the next hit is
    // only found.
    const QTextCursor selection = MainEdit->textCursor();
    const int start = selection.selectionStart();
    const int end = selection.selectionEnd();
    const int index = MainEdit->LineFromChar(start);
    QString text = MainEdit->Lines()->LineText(index);
    if (end <= MainEdit->PositionInLine(index, int(text.size()), true)) {
        const int from = MainEdit->OffsetInLine(start);
        const int to = MainEdit->OffsetInLine(end);
        const std::optional<LineHit> hit = pattern.next(text, from, to);
        if (hit && hit->start == from && hit->end == to) {
            const DocumentCodec &codec = MainEdit->Codec();
            const qsizetype length = pattern.replaceOne(text, *hit, codec);
            MainEdit->Lines()->SetLineText(index, text);
            // The search goes on from after the replacement, or from before it going up.
            const bool down = ReplaceDialogBox->searchDown();
            QTextCursor caret = MainEdit->textCursor();
            caret.setPosition(MainEdit->PositionInLine(index, int(down ? from + length : from), down));
            MainEdit->setTextCursor(caret);
        }
    }
    selectNextHit(pattern);
}

void TMainForm::ReplaceAllExecute()
{
    const ReplacePattern pattern(ReplaceDialogBox->request());
    const bool selectionOnly = ReplaceDialogBox->selectionOnly();
    // Where the selection starts and ends now: a cursor would move with the edits.
    const int start = MainEdit->textCursor().selectionStart();
    const int end = MainEdit->textCursor().selectionEnd();
    if (selectionOnly && start == end) {
        MessageBox(QStringLiteral("置換する範囲が選択されていません。\n\n範囲を選択してから「すべて置換」を選んで下さい。"),
                   QStringLiteral("置換"), mb::Ok | mb::IconInformation);
        return;
    }
    std::optional<WaitCursor> wait(std::in_place);
    MainEdit->FinishFill();
    const DocumentCodec &codec = MainEdit->Codec();
    // The lines to go through and where in the first and the last the range starts and ends.
    int firstLine = 0;
    int lastLine = MainEdit->Lines()->Count() - 1;
    int fromOffset = 0;
    int toOffset = -1;
    if (selectionOnly) {
        firstLine = MainEdit->LineFromChar(start);
        lastLine = MainEdit->LineFromChar(end);
        fromOffset = MainEdit->OffsetInLine(start);
        toOffset = MainEdit->OffsetInLine(end);
        // Lines selected whole end at the start of the next line, which is not among them.
        if (toOffset == 0 && lastLine > firstLine) {
            --lastLine;
            toOffset = -1;
        }
    }
    long long count = 0;
    qsizetype lastEnd = 0;
    {
        LineRewrite rewrite(*MainEdit);
        for (int i = firstLine; i <= lastLine; ++i) {
            QString text = MainEdit->Lines()->LineText(i);
            const qsizetype from = i == firstLine ? fromOffset : 0;
            qsizetype to = i == lastLine && toOffset >= 0 ? toOffset : text.size();
            if (const qsizetype replaced = pattern.replaceAll(text, codec, from, to)) {
                MainEdit->Lines()->SetLineText(i, text);
                count += replaced;
            }
            lastEnd = to;
        }
    }
    if (selectionOnly && count > 0) {
        // The selection holds what it held, replaced.
        QTextCursor replaced = MainEdit->textCursor();
        replaced.setPosition(start);
        replaced.setPosition(MainEdit->PositionInLine(lastLine, int(lastEnd), true), QTextCursor::KeepAnchor);
        MainEdit->setTextCursor(replaced);
    }
    wait.reset();
    if (count == 0) {
        showNotFound(pattern.request().what);
        return;
    }
    MessageBox(QStringLiteral("%1個の文字列を置換しました。").arg(count), QString::fromUtf8(zelvar::swapText::doneCaption),
               mb::Ok | mb::IconInformation);
}

// --- Help, version, copy all ---

void TMainForm::ActionCopytoClipboardExecute()
{
    MainEdit->SelectAll();
    MainEdit->CopyToClipboard();
    StatusPanels[0]->setText(QStringLiteral("クリップボードに %1バイト コピーしました。").arg(MainEdit->TextLength()));
}

void TMainForm::ActionHelpExecute()
{
    const QString folder = ProgramFolder + u'/';
    const QString chm = folder + QStringLiteral("Zelvar.chm");
    const QString txt = folder + QStringLiteral("Zelvar.txt");
    if (QFileInfo(chm).isFile())
        OpenDocument(chm);
    else if (QFileInfo(txt).isFile())
        OpenDocument(txt);
    else
        MessageBox(QStringLiteral("ヘルプファイルが見つかりません。プログラムと同じフォルダに存在するかどうか確認して下さい。\n\n")
                       + chm,
                   QStringLiteral("ヘルプ実行失敗"), mb::Ok | mb::IconWarning);
}

void TMainForm::ActionVerInfoExecute()
{
    MessageBox(VersionTitle
                   + QStringLiteral("\n\n"
                                    "イコール記号の左辺と右辺を入れ替えるテキストエディタ\n"
                                    "Copyright (C) 2026 Quillon Zelvar 開発チーム"),
               QStringLiteral("バージョン情報"), mb::Ok | mb::IconInformation);
}
