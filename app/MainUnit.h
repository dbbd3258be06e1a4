#pragma once

#include "MessageBox.h"
#include "RecoveryCopy.h"

#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <array>
#include <functional>
#include <optional>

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

inline const QString AppTitle = QStringLiteral("Quillon Zelvar");

// The program's one window: the editing area, the commands and the status bar.
class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainForm(QWidget *parent = nullptr);
    ~TMainForm() override;

    // Components
    EditArea *MainEdit = nullptr;
    QToolBar *ToolBarMain = nullptr;
    QToolBar *PanelWorkBar = nullptr;
    QToolButton *BtnZelvar = nullptr;
    std::array<QLabel *, 4> StatusPanels{};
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
    MessageBoxes &messageBoxes() { return m_messageBoxes; }

    // Swap command
    bool SwapLineSides(int index);
    bool CheckTargetText();
    void ActionZelvarExecute();

    // Files and the unsaved-changes guard
    bool CheckSaveModified();
    void SetTitleName(const QString &name);
    void OpenFile(const QString &path);
    void SaveFile(const QString &path);
    void ActionNewExecute();
    void ActionOpenExecute();
    void ActionSaveExecute();
    void ActionSaveAsExecute();
    void FormCloseQuery(bool &CanClose);
    // Exit, and every close request of the window: the guard, then the window closes.
    void CloseAfterGuard();

    // Ending without a question (the session ends, a termination signal). The recovery copies
    // go to RecoveryFolder (replaceable by tests).
    QString RecoveryFolder;
    // Keeps modified text that nobody has answered for as a recovery copy and lets the window
    // close. False when the text could not be kept (the error box says why): the program must
    // go on.
    bool KeepTextForQuit();
    // The session manager asks the program to commit its data: the guard where the manager
    // allows a question, a recovery copy where it does not.
    void CommitSessionData(SessionRequest &request);
    // Offers the recovery copies left by earlier runs, newest first, until one is restored.
    void OfferRecoveryCopies();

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

    // Runs a command; an error that escapes it goes to the error box and the result is false.
    bool runCommand(const std::function<void()> &command);
    void ShowErrorBox(const QString &message);

    // Refreshes the enabled state of the editing commands.
    void UpdateActions();

    // No menu of the bars: the window has no command to hide them.
    QMenu *createPopupMenu() override { return nullptr; }

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct DialogMemory {
        QString directory;
        QString path;
        QString filter;
    };

    void createActions();
    void createMenus();
    void createToolBars();
    void createStatusBar();
    void createFindDialog();
    QString runFileDialog(QFileDialog *dialog, DialogMemory &memory);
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
    // This run's recovery copy, written again in place of the last one.
    std::optional<recovery::Copy> m_ownCopy;
};
