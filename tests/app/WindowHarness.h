#pragma once

#include "app/ApplicationLook.h"
#include "app/MainUnit.h"
#include "tests/app/TestAccess.h"
#include "editor/EditArea.h"

#include <QFileDialog>
#include <QList>
#include <QMessageBox>
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <deque>
#include <memory>

// A main window whose message boxes are answered from a queue instead of being shown.
struct BoxCall {
    QString text;
    QString caption;
    unsigned flags;
};

// A file dialog's next run, answered from a queue: `path` is chosen and confirmed (after picking
// `nameFilter`, when one is given), or the dialog is cancelled when `path` is null.
struct DialogAnswer {
    QFileDialog *dialog;
    QString path;
    QString nameFilter;
};

// What a file dialog offered when it came up; `answered` is false for a run nobody expected,
// which is cancelled so that a test never waits on it.
struct DialogRun {
    QFileDialog *dialog;
    QString directory;
    QString nameFilter;
    bool answered;
};

class WindowHarness {
public:
    WindowHarness() : form(makeWindow()), parts(*form)
    {
        // Recovery copies and settings go to a folder of the test's own, never to the user's.
        parts.RecoveryFolder = recoveryDir.filePath(QStringLiteral("zelvar"));
        parts.SettingsFile = recoveryDir.filePath(QStringLiteral("config/zelvar/zelvar.conf"));
        form->messageBoxes().setResponder([this](const QString &text, const QString &caption, unsigned flags) {
            boxes.append({text, caption, flags});
            if (answers.empty())
                return mb::IdOk;
            const int answer = answers.front();
            answers.pop_front();
            return answer;
        });
    }

    // Shows the window as the program does at start (the first show empties the text).
    void show()
    {
        form->show();
        form->activateWindow();
        parts.MainEdit->setFocus();
    }

    // Shows the window and waits until it is active with the focus in the editing area, as
    // the command keys and the editing commands need.
    [[nodiscard]] bool showActive()
    {
        show();
        if (!QTest::qWaitForWindowActive(form.get()))
            return false;
        parts.MainEdit->setFocus();
        return parts.MainEdit->hasFocus();
    }

    EditArea *edit() const { return parts.MainEdit; }

    // Queues the answer to the next run of a file dialog (OpenDialog or SaveDialog); from then
    // on every run of either dialog is recorded in dialogRuns.
    void answerDialog(QFileDialog *dialog, const QString &path, const QString &nameFilter = {})
    {
        dialogAnswers.push_back({dialog, path, nameFilter});
        if (dialogWatch)
            return;
        dialogWatch = std::make_unique<QTimer>();
        dialogWatch->setInterval(10);
        QObject::connect(dialogWatch.get(), &QTimer::timeout, [this] {
            for (QFileDialog *dialog : {parts.OpenDialog(), parts.SaveDialog()}) {
                if (dialog->isVisible())
                    answerVisibleDialog(dialog);
            }
        });
        dialogWatch->start();
    }

    // Opens `path` with the open command, answering its dialog as the user would.
    void openThroughDialog(const QString &path)
    {
        answerDialog(parts.OpenDialog(), path);
        parts.ActionOpen->trigger();
    }

    QTemporaryDir recoveryDir;
    std::unique_ptr<TMainForm> form;
    // The window's private parts.
    TMainForm::TestAccess parts;
    QList<BoxCall> boxes;
    std::deque<int> answers;
    std::deque<DialogAnswer> dialogAnswers;
    QList<DialogRun> dialogRuns;
    // Questions a file dialog asked on its own while confirming (e.g. whether to replace a
    // file); each is declined.
    QStringList dialogQuestions;

private:
    // The window, in the program's look as main() sets it before the first window.
    static std::unique_ptr<TMainForm> makeWindow()
    {
        static const bool looked = [] {
            setApplicationLook();
            return true;
        }();
        Q_UNUSED(looked);
        return std::make_unique<TMainForm>();
    }

    void answerVisibleDialog(QFileDialog *dialog)
    {
        const bool expected = !dialogAnswers.empty() && dialogAnswers.front().dialog == dialog;
        dialogRuns.append({dialog, dialog->directory().absolutePath(), dialog->selectedNameFilter(), expected});
        if (!expected) {
            dialog->reject();
            return;
        }
        const DialogAnswer answer = dialogAnswers.front();
        dialogAnswers.pop_front();
        if (answer.path.isNull()) {
            dialog->reject();
            return;
        }
        if (!answer.nameFilter.isEmpty())
            dialog->selectNameFilter(answer.nameFilter);
        // selectFile() leaves the name field alone while it has the focus.
        if (QWidget *focused = dialog->focusWidget())
            focused->clearFocus();
        dialog->selectFile(answer.path);
        // A question comes up inside accept(), where the watch timer cannot fire again.
        QTimer::singleShot(0, dialog, [this, dialog] {
            for (QMessageBox *question : dialog->findChildren<QMessageBox *>()) {
                if (question->isVisible()) {
                    dialogQuestions.append(question->text());
                    question->reject();
                }
            }
        });
        // QFileDialog::accept() is protected; through QDialog it is the same virtual call.
        static_cast<QDialog *>(dialog)->accept();
    }

    // Declared after the window so that it stops before the window goes.
    std::unique_ptr<QTimer> dialogWatch;
};
