// Recovery copies and the end of the session: what the window does when it must end without asking,
// and the copies earlier runs left.

#include "app/MainUnit.h"

#include "app/RecoveryKeeper.h"
#include "app/SessionRequest.h"
#include "app/WaitCursor.h"
#include "app/WindowTexts.h"
#include "document/UserError.h"
#include "editor/EditArea.h"

#include <QApplication>
#include <QLabel>
#include <QSessionManager>

#include <optional>

namespace {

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

} // namespace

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

bool TMainForm::eventFilter(QObject *watched, QEvent *event)
{
    // The session ends now (the manager's Die): no question can be asked any more.
    if (watched == qApp && event->type() == QEvent::Quit)
        return !KeepTextForQuit();
    return QMainWindow::eventFilter(watched, event);
}
