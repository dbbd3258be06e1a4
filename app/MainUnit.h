#pragma once

#include "app/MessageBox.h"
#include "bytes/Encoding.h"
#include "bytes/Lines.h"
#include "document/RecoveryCopy.h"

#include <QMainWindow>
#include <QPointer>
#include <QSize>
#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class DocumentCodec;
class EditArea;
class FindDialog;
class QAction;
class QFileDialog;
class QLabel;
class QMenu;
class QSessionManager;
class SessionRequest;
class QToolBar;
class QToolButton;
class RecoveryKeeper;

inline const QString AppTitle = QStringLiteral("Quillon Zelvar");

// The program's one window: the editing area, the commands and the status bar. Its parts are
// made in MainWindowSetup.cpp; its commands and handlers live in MainUnit.cpp.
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
    // the guard as Open opens it.
    void OpenFromDesktop(const QString &path);

    // No menu of the bars: the window has no command to hide them.
    QMenu *createPopupMenu() override { return nullptr; }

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
    // The file dialogs, made at their first use and kept until the window goes.
    QFileDialog *OpenDialog();
    QFileDialog *SaveDialog();
    FindDialog *FindDialogBox = nullptr;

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
    QAction *FileExit1 = nullptr;
    QAction *EditUndo1 = nullptr;
    QAction *EditCut1 = nullptr;
    QAction *EditCopy1 = nullptr;
    QAction *EditPaste1 = nullptr;
    QAction *EditDelete1 = nullptr;
    QAction *EditSelectAll1 = nullptr;
    QAction *SearchFind1 = nullptr;
    QAction *ActionZelvar = nullptr;
    QAction *ActionHelp = nullptr;
    QAction *ActionVerInfo = nullptr;

    // The document
    QString FileName;
    bool SaveSucceeded = false;

    int MessageBox(const QString &text, const QString &caption, unsigned flags);
    void ShowErrorBox(const QString &message);

    // Swap command
    bool SwapLineSides(int index);
    bool CheckTargetText();
    void ActionZelvarExecute();

    // Files and the unsaved-changes guard
    bool CheckSaveModified();
    void SetTitleName(const QString &name);
    // Reads the file in `encoding`, or in the encoding its bytes are in.
    void OpenFile(const QString &path, std::optional<zelvar::Encoding> encoding = std::nullopt);
    void SaveFile(const QString &path);
    void ActionNewExecute();
    void ActionOpenExecute();
    void ActionSaveExecute();
    void ActionSaveAsExecute();
    void FormCloseQuery(bool &CanClose);
    // Exit, and every close request of the window: the guard, then the window closes.
    void CloseAfterGuard();

    // The recovery copies go to RecoveryFolder (replaceable by tests).
    QString RecoveryFolder;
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
    // The characters that take no column (selectors, breaks between pieces) in the text from
    // `lineStart` to `position`.
    qsizetype columnlessBefore(int lineStart, int position);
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
    // Panel 0 says a file was opened: with how far its text is in while it still fills.
    void ReportOpened(const QString &message);
    void MainEditFillProgress(int percent);
    void MainEditFillFinished();
    // Whether the user lets the characters of the text that `codec` cannot hold become "?",
    // asked with `consequence` (what then happens, and the question) under `caption`; true at
    // once when there are none.
    bool allowUnheld(const DocumentCodec &codec, const QString &consequence, const QString &caption);
    void findNext();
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
    // What panel 0 says once the file that is filling is all in; empty when none is.
    QString m_openedMessage;
    // The characters without a column counted last: in the text from `lineStart` to `position`,
    // as `encoding` reads it. A change before `position` makes them counted afresh.
    struct ColumnlessCount {
        int lineStart = -1;
        int position = -1;
        zelvar::Encoding encoding = zelvar::Encoding::ShiftJis;
        qsizetype characters = 0;
    };
    ColumnlessCount m_columnless;
    bool m_clipboardHasText = false;
    // The control that has the keyboard focus for the commands: the menu bar and menus take it
    // while they are used from the keyboard, yet their commands act on the control before them.
    QPointer<QWidget> m_commandFocus;
    // A question about the document is open (the guard with its save dialogs, the recovery
    // offer): a close request meanwhile is ignored.
    bool m_asking = false;
    // A close request waits for the guard to run.
    bool m_closePending = false;
    // The window closes without asking: the guard or a recovery copy has dealt with the text.
    bool m_closeAllowed = false;
    // The close keeps this run's recovery copy: the text went nowhere else.
    bool m_closeKeepsCopy = false;
    // The user answered the guard for the session's end; an edit since takes the answer back.
    bool m_sessionAnswered = false;
    // A recovery copy is being written: a second request to end meanwhile is left to the first.
    bool m_keeping = false;
    // This run's recovery copy, written again as the text changes.
    RecoveryKeeper *m_recoveryKeeper = nullptr;
};
