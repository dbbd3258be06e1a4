#include "app/ClosingState.h"

#include <algorithm>
#include <array>

namespace {

using State = ClosingState::State;
using Request = ClosingState::Request;
using Action = ClosingState::Action;

struct Row {
    State state;
    Request request;
    State next;
    Action action;
};

// Every step that changes the state or does something; any other request leaves the state as
// it is and does nothing.
constexpr std::array table{
    // The guard asks after the close request's event, never inside it: while Qt handles one close
    // of the window, it takes a second close request (the close box again, the task bar) as
    // granted, closes the window under the open box and ends the program. A request that comes
    // while a question or the copy's box is open is ignored.
    Row{State::Open, Request::Close, State::ClosePending, Action::QueueGuard},
    Row{State::Answered, Request::Close, State::ClosePending, Action::QueueGuard},
    Row{State::Closing, Request::Close, State::Closing, Action::Accept},
    Row{State::KeptForQuit, Request::Close, State::KeptForQuit, Action::AcceptKeepingCopy},

    Row{State::Open, Request::CloseUnmodified, State::Closing, Action::Accept},
    Row{State::ClosePending, Request::CloseUnmodified, State::Closing, Action::Accept},
    Row{State::Answered, Request::CloseUnmodified, State::Closing, Action::Accept},
    Row{State::Keeping, Request::CloseUnmodified, State::Closing, Action::Accept},
    Row{State::Closing, Request::CloseUnmodified, State::Closing, Action::Accept},
    Row{State::KeptForQuit, Request::CloseUnmodified, State::KeptForQuit, Action::AcceptKeepingCopy},

    Row{State::Open, Request::GuardDue, State::Open, Action::RunGuard},
    Row{State::ClosePending, Request::GuardDue, State::Open, Action::RunGuard},
    Row{State::Answered, Request::GuardDue, State::Answered, Action::RunGuard},
    Row{State::KeptForQuit, Request::GuardDue, State::KeptForQuit, Action::RunGuard},

    Row{State::Open, Request::GuardPassed, State::Closing, Action::CloseWindow},
    Row{State::Answered, Request::GuardPassed, State::Closing, Action::CloseWindow},
    Row{State::Closing, Request::GuardPassed, State::Closing, Action::CloseWindow},
    Row{State::KeptForQuit, Request::GuardPassed, State::KeptForQuit, Action::CloseWindow},

    // A close request waiting meanwhile finds the question open when its guard is due.
    Row{State::Open, Request::QuestionBegins, State::Asking, Action::None},
    Row{State::ClosePending, Request::QuestionBegins, State::Asking, Action::None},
    Row{State::Answered, Request::QuestionBegins, State::Asking, Action::None},
    // The program went on after another window's copy failed: this window asks again.
    Row{State::KeptForQuit, Request::QuestionBegins, State::Asking, Action::None},
    Row{State::Asking, Request::QuestionEnds, State::Open, Action::None},

    // The session's end waits for no box: the text is kept as a recovery copy, never written over
    // its file, and the end is cancelled while the user is answering.
    Row{State::Open, Request::SessionQuestion, State::Open, Action::AskGuard},
    Row{State::ClosePending, Request::SessionQuestion, State::ClosePending, Action::AskGuard},
    Row{State::Answered, Request::SessionQuestion, State::Open, Action::AskGuard},
    Row{State::Asking, Request::SessionQuestion, State::Asking, Action::KeepCopyAndCancel},
    Row{State::Keeping, Request::SessionQuestion, State::Keeping, Action::KeepCopyAndCancel},
    Row{State::KeepingWhileAsking, Request::SessionQuestion, State::KeepingWhileAsking, Action::KeepCopyAndCancel},
    Row{State::Closing, Request::SessionQuestion, State::Closing, Action::AskGuard},
    Row{State::KeptForQuit, Request::SessionQuestion, State::KeptForQuit, Action::AskGuard},

    Row{State::Open, Request::SessionQuestionSilent, State::Open, Action::KeepCopy},
    Row{State::ClosePending, Request::SessionQuestionSilent, State::ClosePending, Action::KeepCopy},
    Row{State::Answered, Request::SessionQuestionSilent, State::Open, Action::KeepCopy},
    Row{State::Asking, Request::SessionQuestionSilent, State::Asking, Action::KeepCopyAndCancel},
    Row{State::Keeping, Request::SessionQuestionSilent, State::Keeping, Action::KeepCopy},
    Row{State::KeepingWhileAsking, Request::SessionQuestionSilent, State::KeepingWhileAsking, Action::KeepCopyAndCancel},
    Row{State::Closing, Request::SessionQuestionSilent, State::Closing, Action::KeepCopy},
    Row{State::KeptForQuit, Request::SessionQuestionSilent, State::KeptForQuit, Action::KeepCopy},

    // Each question of the session takes the answer to the one before back, as an edit does.
    Row{State::Answered, Request::SessionUnmodified, State::Open, Action::None},
    Row{State::Open, Request::SessionGuardPassed, State::Answered, Action::None},
    Row{State::ClosePending, Request::SessionGuardPassed, State::Answered, Action::None},
    Row{State::Answered, Request::TextEdited, State::Open, Action::None},
    // Text typed after its copy was kept for a quit that did not come is no longer in the copy:
    // closing asks again.
    Row{State::KeptForQuit, Request::TextEdited, State::Open, Action::None},

    // Qt quits on its own once the window has closed: the guard has dealt with the text then.
    Row{State::Open, Request::Quit, State::Keeping, Action::WriteCopy},
    Row{State::ClosePending, Request::Quit, State::Keeping, Action::WriteCopy},
    Row{State::Asking, Request::Quit, State::KeepingWhileAsking, Action::WriteCopy},
    Row{State::Answered, Request::Quit, State::Closing, Action::End},
    Row{State::Keeping, Request::Quit, State::Keeping, Action::GoOn},
    Row{State::KeepingWhileAsking, Request::Quit, State::KeepingWhileAsking, Action::GoOn},
    Row{State::Closing, Request::Quit, State::Closing, Action::End},
    Row{State::KeptForQuit, Request::Quit, State::KeptForQuit, Action::End},

    Row{State::Open, Request::QuitUnmodified, State::Closing, Action::End},
    Row{State::ClosePending, Request::QuitUnmodified, State::Closing, Action::End},
    Row{State::Asking, Request::QuitUnmodified, State::Closing, Action::End},
    Row{State::Answered, Request::QuitUnmodified, State::Closing, Action::End},
    Row{State::Keeping, Request::QuitUnmodified, State::Closing, Action::End},
    Row{State::KeepingWhileAsking, Request::QuitUnmodified, State::Closing, Action::End},
    Row{State::Closing, Request::QuitUnmodified, State::Closing, Action::End},
    Row{State::KeptForQuit, Request::QuitUnmodified, State::KeptForQuit, Action::End},

    // A copy that cannot be written keeps the program going, back where it stood.
    Row{State::Keeping, Request::CopyKept, State::KeptForQuit, Action::End},
    Row{State::KeepingWhileAsking, Request::CopyKept, State::KeptForQuit, Action::End},
    Row{State::Keeping, Request::CopyFailed, State::Open, Action::GoOn},
    Row{State::KeepingWhileAsking, Request::CopyFailed, State::Asking, Action::GoOn},

    // Nothing more can be done, nor shown, while the program ends.
    Row{State::Open, Request::ProgramExits, State::Open, Action::KeepCopy},
    Row{State::ClosePending, Request::ProgramExits, State::ClosePending, Action::KeepCopy},
    Row{State::Asking, Request::ProgramExits, State::Asking, Action::KeepCopy},
    Row{State::Answered, Request::ProgramExits, State::Answered, Action::KeepCopy},
    Row{State::Keeping, Request::ProgramExits, State::Keeping, Action::KeepCopy},
    Row{State::KeepingWhileAsking, Request::ProgramExits, State::KeepingWhileAsking, Action::KeepCopy},
};

} // namespace

ClosingState::Step ClosingState::step(State state, Request request)
{
    const auto row = std::find_if(table.begin(), table.end(),
                                  [&](const Row &row) { return row.state == state && row.request == request; });
    if (row == table.end())
        return {state, Action::None};
    return {row->next, row->action};
}

ClosingState::Action ClosingState::apply(Request request)
{
    const Step next = step(m_state, request);
    m_state = next.next;
    return next.action;
}

ClosingState::Question::Question(ClosingState &closing) : m_closing(closing), m_inner(closing.asking())
{
    m_closing.apply(Request::QuestionBegins);
}

ClosingState::Question::~Question()
{
    if (!m_inner)
        m_closing.apply(Request::QuestionEnds);
}
