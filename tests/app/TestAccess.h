/*
 * Gives test code a way into a TMainForm by binding references to its members and forwarding calls
 * to its methods. Being nested in TMainForm, the struct may name the window's private members, and
 * it needs the full class from MainUnit.h. The references are bound once, at construction, and
 * hold no copies: reading one gives the window's present value, and assigning through one changes
 * the window. An instance must therefore not outlive its window; WindowHarness keeps to that by
 * declaring the window first.
 */
#pragma once

#include "app/MainUnit.h"

// The window's private parts as the tests reach them: its components and commands, the document
// fields, what tests replace (the recovery, settings, help and document-opening hooks) and the
// handlers a test runs directly. Each refers to the window's own.
struct TMainForm::TestAccess {
    // The body is empty because the default initializers below do the binding, each of them
    // through `form`.
    explicit TestAccess(TMainForm &window) : form(window) {}

    // Has to stay the first member: members are initialized in the order they are declared, and
    // the references below are bound through this one.
    TMainForm &form;

    // A reference to the pointer, not a copy of it: if the window sets or replaces the pointer
    // later, the tests see the new one.
    EditArea *&MainEdit = form.MainEdit;
    QToolBar *&ToolBarMain = form.ToolBarMain;
    QToolBar *&PanelWorkBar = form.PanelWorkBar;
    QToolButton *&BtnZelvar = form.BtnZelvar;
    // ViewMenuTest reads the caret's line and column at index 1 and the total of lines at index 2.
    std::array<QLabel *, 4> &StatusPanels = form.StatusPanels;
    QLabel *&StatusPanelEncoding = form.StatusPanelEncoding;
    QLabel *&StatusPanelBreak = form.StatusPanelBreak;
    QMenu *&PopupMenu = form.PopupMenu;
    QToolBar *&DiskNoticeBar = form.DiskNoticeBar;
    QLabel *&DiskNoticeText = form.DiskNoticeText;
    FindDialog *&FindDialogBox = form.FindDialogBox;
    ReplaceDialog *&ReplaceDialogBox = form.ReplaceDialogBox;
    // WindowHarness compares the pointers these two calls return with the one stored in a queued
    // answer, so repeated calls have to return the same dialog.
    QFileDialog *OpenDialog() { return form.OpenDialog(); }
    QFileDialog *SaveDialog() { return form.SaveDialog(); }

    QAction *&ActionNew = form.ActionNew;
    QAction *&ActionOpen = form.ActionOpen;
    QAction *&ActionSave = form.ActionSave;
    QAction *&ActionSaveAs = form.ActionSaveAs;
    QAction *&ActionReopen = form.ActionReopen;
    QAction *&ActionReopenShiftJis = form.ActionReopenShiftJis;
    QAction *&ActionReopenUtf8 = form.ActionReopenUtf8;
    QAction *&ActionSaveEncoding = form.ActionSaveEncoding;
    QAction *&ActionSaveShiftJis = form.ActionSaveShiftJis;
    QAction *&ActionSaveUtf8 = form.ActionSaveUtf8;
    QAction *&ActionSaveUtf8Bom = form.ActionSaveUtf8Bom;
    QAction *&ActionBreakCrLf = form.ActionBreakCrLf;
    QAction *&ActionBreakLf = form.ActionBreakLf;
    QAction *&ActionBreakCr = form.ActionBreakCr;
    QAction *&ActionCopytoClipboard = form.ActionCopytoClipboard;
    QAction *&ActionRecent = form.ActionRecent;
    QAction *&ActionRecentNone = form.ActionRecentNone;
    QAction *&FileExit1 = form.FileExit1;
    QAction *&EditUndo1 = form.EditUndo1;
    QAction *&EditCut1 = form.EditCut1;
    QAction *&EditCopy1 = form.EditCopy1;
    QAction *&EditPaste1 = form.EditPaste1;
    QAction *&EditDelete1 = form.EditDelete1;
    QAction *&EditSelectAll1 = form.EditSelectAll1;
    QAction *&SearchFind1 = form.SearchFind1;
    QAction *&SearchFindNext = form.SearchFindNext;
    QAction *&SearchFindPrevious = form.SearchFindPrevious;
    QAction *&SearchGoToLine = form.SearchGoToLine;
    QAction *&ActionReplace = form.ActionReplace;
    QAction *&ViewLineNumbers = form.ViewLineNumbers;
    QAction *&ViewWrap = form.ViewWrap;
    QAction *&ViewZoomIn = form.ViewZoomIn;
    QAction *&ViewZoomOut = form.ViewZoomOut;
    QAction *&ViewZoomReset = form.ViewZoomReset;
    QAction *&ActionZelvar = form.ActionZelvar;
    QAction *&ActionZelvarSelection = form.ActionZelvarSelection;
    QAction *&ActionHelp = form.ActionHelp;
    QAction *&ActionVerInfo = form.ActionVerInfo;
    QAction *&ActionReloadFromDisk = form.ActionReloadFromDisk;
    QAction *&ActionCloseDiskNotice = form.ActionCloseDiskNotice;

    QString &FileName = form.FileName;
    bool &SaveSucceeded = form.SaveSucceeded;

    // WindowHarness sets this and SettingsFile just after the window is constructed, so the
    // constructor itself still runs with the window's own values.
    QString &RecoveryFolder = form.RecoveryFolder;
    QString &SettingsFile = form.SettingsFile;
    QStringList &RecentFiles = form.RecentFiles;
    RecoveryKeeper *&Keeper = form.m_recoveryKeeper;
    QString &ProgramFolder = form.ProgramFolder;
    std::function<void(const QString &path)> &OpenDocument = form.OpenDocument;

    void SetTitleName(const QString &name) { form.SetTitleName(name); }
    void OpenFile(const QString &path) { form.OpenFile(path); }
    void SaveFile(const QString &path) { form.SaveFile(path); }
    bool SwapLineSides(int index) { return form.SwapLineSides(index); }
    void ActionZelvarExecute() { form.ActionZelvarExecute(); }
    void ReplaceAllExecute() { form.ReplaceAllExecute(); }
    // The request goes on by reference, so whatever the window changes in it is there for the test
    // to check.
    void CommitSessionData(SessionRequest &request) { form.CommitSessionData(request); }
    void UpdateActions() { form.UpdateActions(); }
    void UpdateStatusBar() { form.UpdateStatusBar(); }
    void OpenFromDesktop(const QString &path) { form.OpenFromDesktop(path); }
    void GoToLine(int line) { form.GoToLine(line); }
};
