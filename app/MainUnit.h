#pragma once

#include "app/ClosingState.h"
#include "app/MessageBox.h"
#include "bytes/Encoding.h"
#include "bytes/Lines.h"
#include "document/DiskWatch.h"
#include "document/RecoveryCopy.h"

#include <QMainWindow>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class DocumentCodec;
class EditArea;
class FindDialog;
class ReplaceDialog;
class ReplacePattern;
class QAction;
class QFileDialog;
class QLabel;
class QMenu;
class QSessionManager;
class QTextCursor;
class SessionRequest;
class QToolBar;
class QToolButton;
class RecoveryKeeper;

inline const QString AppTitle = QStringLiteral("Quillon Zelvar");

// A window of the program, holding one document: the editing area, the commands and the status
// bar. Its code is split by job, a file each: MainWindowSetup.cpp builds it; FileCommands.cpp has
// the file commands and the guard; SessionEnd.cpp the recovery copies and the session's end;
// StatusBar.cpp the status bar's presenter; SearchCommands.cpp find, go to a line and replace;
// RecentFiles.cpp the recent files and what is remembered; DiskChanges.cpp what it does when the
// open file changes on disk; MainUnit.cpp the rest of its commands (the swap, view, help) and events.
class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainForm(QWidget *parent = nullptr);
    ~TMainForm() override;

    // The tests' one way to the window's private parts; tests/app/TestAccess.h defines it.
    struct TestAccess;

    // The size the window opens at, as designed.
    static constexpr QSize DesignSize{696, 480};

    // The boxes the window shows, whose answers tests and benchmarks can give instead.
    MessageBoxes &messageBoxes() { return m_messageBoxes; }

    // Runs a command; an error that escapes it goes to the error box and the result is false.
    bool runCommand(const std::function<void()> &command);

    // Ending without a question (the session ends, a termination signal): keeps modified text
    // that nobody has answered for as a recovery copy and lets the window close. False when the
    // text could not be kept (the error box says why): the program must go on.
    bool KeepTextForQuit();
    // The program is ending without its window closing (Qt ends it when the display's
    // connection breaks): modified text is kept as a recovery copy, without a box.
    void KeepTextAtExit() noexcept;
    // Offers the recovery copies left by earlier runs, newest first, until one is restored.
    void OfferRecoveryCopies();
    // A file given by the desktop (on the command line, dropped on the window), opened through
    // the guard as Open opens it; at line `line` when it is not 0.
    void OpenFromDesktop(const QString &path, int line = 0);
    // The caret to the start of line `line` (counted from 1; one out of range goes to the nearest
    // line), scrolled into view; waits for the whole text when the line is not in yet.
    void GoToLine(int line);

    // The file the document belongs to; empty for one never saved.
    const QString &DocumentFile() const { return FileName; }
    // Shows the window in front of the others, ready for the keyboard.
    void BringToFront();
    // The 表示 menu's states: line numbers, lines wrapped at the window's width, and the text's
    // zoom step (EditArea::Zoom; 0 is the text's own size). The user-interface font stays.
    bool lineNumbersShown() const;
    void setLineNumbersShown(bool shown);
    bool wrapped() const;
    void setWrapped(bool wrapped);
    int zoom() const;
    void setZoom(int zoom);

    // No menu of the bars: the window has no command to hide them.
    QMenu *createPopupMenu() override { return nullptr; }

    // The first show restores what earlier runs remembered.
    void setVisible(bool visible) override;

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Components
    EditArea *MainEdit = nullptr;
    QToolBar *ToolBarMain = nullptr;
    QToolBar *PanelWorkBar = nullptr;
    QToolButton *BtnZelvar = nullptr;
    std::array<QLabel *, 4> StatusPanels{};
    // The document's encoding and its line break, at the right after the other panels.
    QLabel *StatusPanelEncoding = nullptr;
    QLabel *StatusPanelBreak = nullptr;
    QMenu *PopupMenu = nullptr;
    // The bar that tells, without stopping the typing, that the file changed on disk or went.
    QToolBar *DiskNoticeBar = nullptr;
    QLabel *DiskNoticeText = nullptr;
    // The file dialogs, made at their first use and kept until the window goes.
    QFileDialog *OpenDialog();
    QFileDialog *SaveDialog();
    FindDialog *FindDialogBox = nullptr;
    ReplaceDialog *ReplaceDialogBox = nullptr;

    // Commands
    QAction *ActionNew = nullptr;
    QAction *ActionOpen = nullptr;
    QAction *ActionSave = nullptr;
    QAction *ActionSaveAs = nullptr;
    // Submenus: the file read again in the encoding chosen, and the encoding the next save writes.
    QAction *ActionReopen = nullptr;
    QAction *ActionReopenShiftJis = nullptr;
    QAction *ActionReopenUtf8 = nullptr;
    QAction *ActionReopenUtf16Le = nullptr;
    QAction *ActionReopenUtf16Be = nullptr;
    QAction *ActionReopenEucJp = nullptr;
    QAction *ActionReopenIso2022Jp = nullptr;
    QAction *ActionSaveEncoding = nullptr;
    QAction *ActionSaveShiftJis = nullptr;
    QAction *ActionSaveUtf8 = nullptr;
    QAction *ActionSaveUtf8Bom = nullptr;
    QAction *ActionSaveUtf16LeBom = nullptr;
    QAction *ActionSaveUtf16Le = nullptr;
    QAction *ActionSaveUtf16BeBom = nullptr;
    QAction *ActionSaveUtf16Be = nullptr;
    QAction *ActionSaveEucJp = nullptr;
    QAction *ActionSaveIso2022Jp = nullptr;
    // Submenu: the line break every line takes.
    QAction *ActionLineBreak = nullptr;
    QAction *ActionBreakCrLf = nullptr;
    QAction *ActionBreakLf = nullptr;
    QAction *ActionBreakCr = nullptr;
    QAction *ActionCopytoClipboard = nullptr;
    // Submenu: the files opened or saved last, its items made from the list when it shows; the
    // item it shows when the list is empty.
    QAction *ActionRecent = nullptr;
    QAction *ActionRecentNone = nullptr;
    QAction *FileExit1 = nullptr;
    QAction *EditUndo1 = nullptr;
    QAction *EditCut1 = nullptr;
    QAction *EditCopy1 = nullptr;
    QAction *EditPaste1 = nullptr;
    QAction *EditDelete1 = nullptr;
    QAction *EditSelectAll1 = nullptr;
    QAction *SearchFind1 = nullptr;
    QAction *SearchFindNext = nullptr;
    QAction *SearchFindPrevious = nullptr;
    QAction *SearchGoToLine = nullptr;
    QAction *ActionReplace = nullptr;
    QAction *ViewLineNumbers = nullptr;
    QAction *ViewWrap = nullptr;
    QAction *ViewZoomIn = nullptr;
    QAction *ViewZoomOut = nullptr;
    QAction *ViewZoomReset = nullptr;
    QAction *ActionZelvar = nullptr;
    QAction *ActionZelvarSelection = nullptr;
    QAction *ActionHelp = nullptr;
    QAction *ActionVerInfo = nullptr;
    // The disk notice's commands: the file read again, and the notice put away.
    QAction *ActionReloadFromDisk = nullptr;
    QAction *ActionCloseDiskNotice = nullptr;

    // The document
    QString FileName;
    bool SaveSucceeded = false;

    int MessageBox(const QString &text, const QString &caption, unsigned flags);
    void ShowErrorBox(const QString &message);

    // Swap command
    bool SwapLineSides(int index);
    // Whether lines `first` to `last` hold something to swap; a box says why not.
    bool CheckTargetText(int first, int last);
    // Swaps lines `first` to `last` as one edit and reports the count.
    void SwapLines(int first, int last);
    void ActionZelvarExecute();
    // The swap of the lines the selection touches (the caret's line without one).
    void ActionZelvarSelectionExecute();

    // Files and the unsaved-changes guard
    bool CheckSaveModified();
    void SetTitleName(const QString &name);
    // The caption: the document's name, after "*" while it is modified.
    void UpdateTitle();
    QString m_titleName;
    // Reads the file in `encoding`, or in the encoding its bytes are in.
    void OpenFile(const QString &path, std::optional<zelvar::Encoding> encoding = std::nullopt);
    void SaveFile(const QString &path);
    void ActionNewExecute();
    void ActionOpenExecute();
    void ActionSaveExecute();
    void ActionSaveAsExecute();
    void FormCloseQuery(bool &CanClose);
    // Every close request of the window: the guard, then the window closes.
    void CloseAfterGuard();
    // Exit: every window closes after its guard, until one is cancelled.
    void CloseAllAfterGuard();

    // The open file on disk (DiskWatch): followed from the state the text was read or written
    // at; a change is looked at when the watch has settled, when the window becomes active and
    // right before a save onto it.
    DiskWatch m_disk;
    // The encoding the file was opened in by choice; none when its bytes chose it.
    std::optional<zelvar::Encoding> m_openEncoding;
    // A look at the disk came while the file's text went in: it is taken once all is in.
    bool m_diskLookWaits = false;
    // The document follows FileName from the state its text was last read or written at.
    void FollowFile();
    // Looks whether the file changed on disk since, and deals with what the user was not told
    // yet: an unmodified text is read again; otherwise the notice says what happened.
    void LookAtDisk();
    // The file read again after another program changed it, the caret kept on its line.
    void ReloadFromDisk();
    // The disk notice's reload command: the text's changes go, after a question.
    void ActionReloadFromDiskExecute();
    // Shows the disk notice with `message`, whose %1 stands for the file, in panel 0 too, where
    // `reason` follows it; `canReload` offers reading it again.
    void TellDiskChange(const QString &message, bool canReload, const QString &reason = {});
    void HideDiskNotice();
    // Before a save to `path`: where it is the open file and another program changed it, asks
    // whether to overwrite it (mb::IdYes, also when nothing needs asking), to save under
    // another name (mb::IdNo) or not to save.
    int ConfirmDiskOverwrite(const QString &path);
    // Whether a save to `path` writes over the open file where another program changed it.
    bool OverwritesOtherChange(const QString &path) const;

    // The recovery copies go to RecoveryFolder (replaceable by tests).
    QString RecoveryFolder;

    // What is remembered between runs is kept in SettingsFile (replaceable by tests; empty: nothing
    // is). Read at the first show, the window's size and the find box's search written when the
    // window closes, the recent files whenever they change; a file that cannot be read or written
    // changes nothing else.
    QString SettingsFile;
    void RestoreSettings();
    void StoreSettings();
    // The files opened or saved last, newest first, as full paths.
    QStringList RecentFiles;
    // Takes the recent files from the settings file, where every window writes them; without
    // a file that can be read, the window keeps its own.
    void ReadRecentFiles();
    // Puts `path` first in the recent files; what panel 0 adds to its message when they could not
    // be written.
    QString RememberRecentFile(const QString &path);
    void ForgetRecentFile(const QString &path);
    // Writes the recent files; false when they could not be written.
    bool StoreRecentFiles();
    // The recent files' submenu, made afresh as it shows.
    void FillRecentMenu();
    // A recent file, opened through the guard; one that is gone is said so and forgotten.
    void OpenRecentFile(const QString &path);
    // The session manager asks the program to commit its data: the guard where the manager
    // allows a question, a recovery copy where it does not.
    void CommitSessionData(SessionRequest &request);

    // The file read again in `encoding`, through the guard.
    void ReopenInEncoding(zelvar::Encoding encoding);
    // The encoding the next save writes; asks first when it cannot hold every character.
    void ChooseSaveEncoding(zelvar::Encoding encoding);
    // The save encodings' commands, in the order of their menu.
    std::vector<std::pair<zelvar::Encoding, QAction *>> saveEncodingChoices() const;
    // Every line takes `lineBreak`, as one edit that undo takes back.
    void ChooseLineBreak(textlines::LineBreak lineBreak);

    // Status bar and first show
    void UpdateStatusBar();
    void MainEditSelectionChange();
    void FormShow();

    // Help, version, copy all
    void ActionCopytoClipboardExecute();
    void ActionHelpExecute();
    void ActionVerInfoExecute();

    // The folder the help file is looked for in, and how a document is opened with the
    // desktop's program for it (both replaceable by tests).
    QString ProgramFolder;
    std::function<void(const QString &path)> OpenDocument;

    // Refreshes the enabled state of the editing commands.
    void UpdateActions();

    struct DialogMemory {
        QString directory;
        QString path;
        QString filter;
    };

    // The window's parts (MainWindowSetup.cpp).
    void createActions();
    void createMenus();
    void createEncodingMenus();
    void createToolBars();
    void createStatusBar();
    void createDialogs();

    QString runFileDialog(QFileDialog *dialog, DialogMemory &memory);
    void openAndReport(const QString &path);
    // Brings the other window that shows the file at `path` to the front; false when none does.
    bool showElsewhere(const QString &path);
    // Panel 0 says a file was opened: with how far its text is in while it still fills.
    void ReportOpened(const QString &message);
    void MainEditFillProgress(int percent);
    void MainEditFillFinished();
    // Whether the user lets the characters of the text that `codec` cannot hold become "?",
    // asked with `consequence` (what then happens, and the question) under `caption`; true at
    // once when there are none.
    bool allowUnheld(const DocumentCodec &codec, const QString &consequence, const QString &caption);
    // Finds what the find box holds, downward or upward (the box's direction by default); with
    // nothing to find yet, shows the box.
    void findNext(std::optional<bool> down = std::nullopt);
    // Asks for a line number and goes there.
    void askGoToLine();
    // The plain box that says `what` was not found.
    void showNotFound(const QString &what);
    // The hit `find` gives in the text filled so far, or in the whole text where the hit may go
    // on in what is still to come.
    QTextCursor findInWholeText(const std::function<QTextCursor()> &find);
    // The replace box's commands: find the next hit; replace the selected hit and find the next;
    // replace every hit of the text, or of the selection, as one undo step.
    void ReplaceFindNext();
    void ReplaceExecute();
    void ReplaceAllExecute();
    // Selects the next hit of `pattern` in the replace box's direction, or says there is none.
    void selectNextHit(const ReplacePattern &pattern);
    void readClipboardState();
    void followFocus(QWidget *now);
    void commitData(QSessionManager &manager);
    void KeepRecoveryCopy();
    void DropOwnRecoveryCopy();
    void RestoreRecoveryCopy(const recovery::Copy &copy);

    MessageBoxes m_messageBoxes;
    QFileDialog *m_openDialog = nullptr;
    QFileDialog *m_saveDialog = nullptr;
    DialogMemory m_openMemory;
    DialogMemory m_saveMemory;
    bool m_shown = false;
    bool m_settingsRestored = false;
    // What panel 0 says once the file that is filling is all in; empty when none is.
    QString m_openedMessage;
    bool m_clipboardHasText = false;
    // The control that has the keyboard focus for the commands: the menu bar and menus take it
    // while they are used from the keyboard, yet their commands act on the control before them.
    QPointer<QWidget> m_commandFocus;
    // How the window stands towards closing and the program's end (ClosingState's table).
    ClosingState m_closing;
    // This run's recovery copy, written again as the text changes.
    RecoveryKeeper *m_recoveryKeeper = nullptr;
};
