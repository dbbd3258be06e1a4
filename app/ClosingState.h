#pragma once

// How a window stands towards closing and the program's end: the guard's questions, the session
// manager's questions, the end without a question (a termination signal, the session's Die, the
// display gone), the recovery copy kept for it and the close requests that come meanwhile. One
// state, moved by requests through one table (ClosingState.cpp); each step says what the window
// does. A new way to close or end adds rows, not flags.
class ClosingState {
public:
    enum class State {
        // Nothing under way.
        Open,
        // A close request waits for the guard, which runs once the request's event is over.
        ClosePending,
        // A question about the text is open (the guard with its save dialogs, the overwrite
        // question, the recovery offer): close requests meanwhile are ignored.
        Asking,
        // The user answered the guard for the session's end: its Die closes without a question,
        // until the text is edited or the session asks again.
        Answered,
        // The recovery copy is written for an end without a question (and its error box may be
        // open): a second request to end meanwhile is left to the first.
        Keeping,
        // The same while a question is open.
        KeepingWhileAsking,
        // The window closes: the text was saved, let go or never changed; its copy goes.
        Closing,
        // The window closes keeping its recovery copy: the text went nowhere else.
        KeptForQuit,
    };

    enum class Request {
        // A close request (the close box, the task bar, close()) with the text modified, unmodified.
        Close,
        CloseUnmodified,
        // The guard of a close request or of Exit is due; it passed (saved, let go, nothing to ask).
        GuardDue,
        GuardPassed,
        // A question about the text opens, and closes again.
        QuestionBegins,
        QuestionEnds,
        // The session manager asks the program to commit its data, with the text modified and a
        // question allowed, with no question allowed, with the text unmodified.
        SessionQuestion,
        SessionQuestionSilent,
        SessionUnmodified,
        // The guard asked for the session passed.
        SessionGuardPassed,
        // The program is to end without a question (a termination signal, the session's Die),
        // with the text modified, unmodified.
        Quit,
        QuitUnmodified,
        // The recovery copy for that end was written, could not be written (its box was shown).
        CopyKept,
        CopyFailed,
        // The program ends without the window closing (the display is gone), the text modified.
        ProgramExits,
        // A character of the text changed.
        TextEdited,
    };

    enum class Action {
        None,
        // The close request is granted: the window closes and its copy goes, or stays.
        Accept,
        AcceptKeepingCopy,
        // The close request is refused for now; the guard runs once its event is over.
        QueueGuard,
        // The guard runs now; it passed: the window closes.
        RunGuard,
        CloseWindow,
        // The guard asks for the session's end.
        AskGuard,
        // The recovery copy is written; and the session's end is cancelled, as the user is
        // answering a box.
        KeepCopy,
        KeepCopyAndCancel,
        // The recovery copy is written for the end; CopyKept or CopyFailed follows.
        WriteCopy,
        // The window may end (its text is dealt with), may not (the program goes on).
        End,
        GoOn,
    };

    struct Step {
        State next;
        Action action;
        bool operator==(const Step &) const = default;
    };

    // The step `request` makes from `state`: the table's row, or the state kept and nothing done.
    static Step step(State state, Request request);

    State state() const { return m_state; }
    // Moves by `request` and says what the window does.
    Action apply(Request request);
    // Whether a question about the text is open.
    bool asking() const { return m_state == State::Asking || m_state == State::KeepingWhileAsking; }

    // A question about the text open for the scope's life; one inside another leaves it open.
    class Question {
    public:
        explicit Question(ClosingState &closing);
        ~Question();
        Question(const Question &) = delete;
        Question &operator=(const Question &) = delete;

    private:
        ClosingState &m_closing;
        bool m_inner;
    };

private:
    State m_state = State::Open;
};
