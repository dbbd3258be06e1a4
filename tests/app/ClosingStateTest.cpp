/*
 * Checks the rules by which a window decides what to do when it is asked to close, when the
 * program quits and when the session ends. The table tests take each pair of state and request on
 * its own and compare the static `step` with a hand-written cell. The path tests send a series of
 * requests through `apply` on one object, so each step starts from the state the last one left.
 * The closing tests hold `Question` objects in nested scopes, where the scope's end is what ends a
 * question. The arrays of states, requests and names are tied together by position alone.
 */
#include "app/ClosingState.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using State = ClosingState::State;
using Request = ClosingState::Request;
using Action = ClosingState::Action;

// The position here is the column in `expected` and the index into `stateNames`. A state added or
// moved has to be changed in all three, since the compiler checks the column count but not the
// order.
constexpr std::array states{State::Open,    State::ClosePending,       State::Asking,  State::Answered,
                            State::Keeping, State::KeepingWhileAsking, State::Closing, State::KeptForQuit};
const char *const stateNames[] = {"Open",    "ClosePending",       "Asking",  "Answered",
                                  "Keeping", "KeepingWhileAsking", "Closing", "KeptForQuit"};

// The position here is the row in `expected`. The order must also be that of the enumerators' own
// values, because the path test finds a request's name by casting the enumerator to an index.
constexpr std::array requests{Request::Close,
                              Request::CloseUnmodified,
                              Request::GuardDue,
                              Request::GuardPassed,
                              Request::QuestionBegins,
                              Request::QuestionEnds,
                              Request::SessionQuestion,
                              Request::SessionQuestionSilent,
                              Request::SessionUnmodified,
                              Request::SessionGuardPassed,
                              Request::Quit,
                              Request::QuitUnmodified,
                              Request::CopyKept,
                              Request::CopyFailed,
                              Request::ProgramExits,
                              Request::TextEdited};
// Read in two ways: by position in `requests` for the table's cases, and by enumerator value in
// the path test's failure message. Both give the right name only while the orders agree.
const char *const requestNames[] = {"Close",
                                    "CloseUnmodified",
                                    "GuardDue",
                                    "GuardPassed",
                                    "QuestionBegins",
                                    "QuestionEnds",
                                    "SessionQuestion",
                                    "SessionQuestionSilent",
                                    "SessionUnmodified",
                                    "SessionGuardPassed",
                                    "Quit",
                                    "QuitUnmodified",
                                    "CopyKept",
                                    "CopyFailed",
                                    "ProgramExits",
                                    "TextEdited"};

// One cell of the table: the next state (none: the state stays) and what the window does.
struct Cell {
    std::optional<State> next;
    Action action = Action::None;
};

// Both members keep their defaults: no next state and `Action::None`. The request is expected to
// be ignored.
constexpr Cell stay{};
// A change of state; without a second argument it is expected to happen with nothing for the
// window to do, as in `to(Asking)`.
constexpr Cell to(State next, Action action = Action::None)
{
    return {next, action};
}
// Something to do without a change of state. In the Closing column `act(Action::Accept)` stands
// for the step {Closing, Accept}.
constexpr Cell act(Action action)
{
    return {std::nullopt, action};
}

// Short names, so that a row of eight cells stays readable in the table below.
constexpr State Open = State::Open;
constexpr State Pending = State::ClosePending;
constexpr State Asking = State::Asking;
constexpr State Answered = State::Answered;
constexpr State Keeping = State::Keeping;
constexpr State KeepingAsking = State::KeepingWhileAsking;
constexpr State Closing = State::Closing;
constexpr State Kept = State::KeptForQuit;

// What each request does in each state, a row a request, a column a state in the order of
// `states`: Open, ClosePending, Asking, Answered, Keeping, KeepingWhileAsking, Closing, KeptForQuit.
const Cell expected[requests.size()][states.size()] = {
    // Close
    {to(Pending, Action::QueueGuard), stay, stay, to(Pending, Action::QueueGuard), stay, stay, act(Action::Accept),
     act(Action::AcceptKeepingCopy)},
    // CloseUnmodified
    {to(Closing, Action::Accept), to(Closing, Action::Accept), stay, to(Closing, Action::Accept),
     to(Closing, Action::Accept), stay, act(Action::Accept), act(Action::AcceptKeepingCopy)},
    // GuardDue
    {act(Action::RunGuard), to(Open, Action::RunGuard), stay, act(Action::RunGuard), stay, stay, stay,
     act(Action::RunGuard)},
    // GuardPassed
    {to(Closing, Action::CloseWindow), stay, stay, to(Closing, Action::CloseWindow), stay, stay,
     act(Action::CloseWindow), act(Action::CloseWindow)},
    // QuestionBegins
    {to(Asking), to(Asking), stay, to(Asking), stay, stay, stay, to(Asking)},
    // QuestionEnds
    {stay, stay, to(Open), stay, stay, stay, stay, stay},
    // SessionQuestion
    {act(Action::AskGuard), act(Action::AskGuard), act(Action::KeepCopyAndCancel), to(Open, Action::AskGuard),
     act(Action::KeepCopyAndCancel), act(Action::KeepCopyAndCancel), act(Action::AskGuard), act(Action::AskGuard)},
    // SessionQuestionSilent
    {act(Action::KeepCopy), act(Action::KeepCopy), act(Action::KeepCopyAndCancel), to(Open, Action::KeepCopy),
     act(Action::KeepCopy), act(Action::KeepCopyAndCancel), act(Action::KeepCopy), act(Action::KeepCopy)},
    // SessionUnmodified
    {stay, stay, stay, to(Open), stay, stay, stay, stay},
    // SessionGuardPassed
    {to(Answered), to(Answered), stay, stay, stay, stay, stay, stay},
    // Quit
    {to(Keeping, Action::WriteCopy), to(Keeping, Action::WriteCopy), to(KeepingAsking, Action::WriteCopy),
     to(Closing, Action::End), act(Action::GoOn), act(Action::GoOn), act(Action::End), act(Action::End)},
    // QuitUnmodified
    {to(Closing, Action::End), to(Closing, Action::End), to(Closing, Action::End), to(Closing, Action::End),
     to(Closing, Action::End), to(Closing, Action::End), act(Action::End), act(Action::End)},
    // CopyKept
    {stay, stay, stay, stay, to(Kept, Action::End), to(Kept, Action::End), stay, stay},
    // CopyFailed
    {stay, stay, stay, stay, to(Open, Action::GoOn), to(Asking, Action::GoOn), stay, stay},
    // ProgramExits
    {act(Action::KeepCopy), act(Action::KeepCopy), act(Action::KeepCopy), act(Action::KeepCopy),
     act(Action::KeepCopy), act(Action::KeepCopy), stay, stay},
    // TextEdited
    {stay, stay, stay, to(Open), stay, stay, stay, to(Open)},
};

// Holds indices, not enumerators, because the same two numbers pick the cell, the state, the
// request and both names.
struct TableCase {
    size_t state;
    size_t request;
};

// GoogleTest finds this through the argument's namespace, so it has to stay beside `TableCase`. A
// failure then reads "Asking x Close" in place of the struct's raw bytes.
void PrintTo(const TableCase &pair, std::ostream *out)
{
    *out << stateNames[pair.state] << " x " << requestNames[pair.request];
}

// Builds the full product, 8 states by 16 requests, so 128 cases, with the requests of one state
// next to each other.
std::vector<TableCase> everyPair()
{
    std::vector<TableCase> cases;
    for (size_t s = 0; s < states.size(); ++s) {
        for (size_t r = 0; r < requests.size(); ++r)
            cases.push_back({s, r});
    }
    return cases;
}

class ClosingTable : public testing::TestWithParam<TableCase> {};

TEST_P(ClosingTable, StepIsTheTablesCell)
{
    const auto [s, r] = GetParam();
    // The request comes first, as the table has a row for a request and a column for a state.
    const Cell &cell = expected[r][s];
    // A cell without a next state expects the starting state back: for Asking and Close, `stay`
    // becomes {Asking, None}.
    const ClosingState::Step want{cell.next.value_or(states[s]), cell.action};
    // `step` needs no object, so a case can start in a state such as KeepingWhileAsking without
    // first being led there. Comparing the whole step checks the state and the action together.
    EXPECT_EQ(ClosingState::step(states[s], requests[r]), want);
}

// The generator gives names such as `Asking_Close`. GoogleTest wants them unique and made of
// letters, digits and underscores, which holds as long as the two name arrays do the same.
INSTANTIATE_TEST_SUITE_P(EveryStateAndRequest, ClosingTable, testing::ValuesIn(everyPair()),
                         [](const testing::TestParamInfo<TableCase> &info) {
                             return std::string(stateNames[info.param.state]) + '_'
                                 + requestNames[info.param.request];
                         });

// A window's requests in order, each with what the window is told to do.
struct Path {
    // Also becomes the test's name, so it must be unique and free of spaces and punctuation.
    const char *name;
    std::vector<std::pair<Request, Action>> steps;
    // The state after the last step. The actions alone don't show it, since a request can change
    // the state and still return `None`.
    State last;
};

void PrintTo(const Path &path, std::ostream *out)
{
    *out << path.name;
}

class ClosingPath : public testing::TestWithParam<Path> {};

TEST_P(ClosingPath, EachRequestGetsItsAction)
{
    ClosingState closing;
    // The expectations don't stop the loop, so one wrong transition can make later steps of the
    // same path fail too. The first failure is the one to read.
    for (const auto &[request, action] : GetParam().steps)
        EXPECT_EQ(closing.apply(request), action) << requestNames[static_cast<int>(request)];
    EXPECT_EQ(closing.state(), GetParam().last);
}

// The first path runs Open, ClosePending, ClosePending, Open, Asking, Asking, Open, Closing,
// Closing: the second Close finds a guard already queued, and the one sent during the question is
// ignored. When a path is added, its actions should follow from the cells of `expected`, taking
// the state along from row to row.
const Path paths[] = {
    {"CloseAsksOnceThenCloses",
     {{Request::Close, Action::QueueGuard},
      {Request::Close, Action::None},
      {Request::GuardDue, Action::RunGuard},
      {Request::QuestionBegins, Action::None},
      {Request::Close, Action::None},
      {Request::QuestionEnds, Action::None},
      {Request::GuardPassed, Action::CloseWindow},
      {Request::Close, Action::Accept}},
     State::Closing},
    {"CancelledGuardLeavesTheWindowOpen",
     {{Request::Close, Action::QueueGuard},
      {Request::GuardDue, Action::RunGuard},
      {Request::QuestionBegins, Action::None},
      {Request::QuestionEnds, Action::None},
      {Request::Close, Action::QueueGuard}},
     State::ClosePending},
    {"SignalWhileTheGuardAsksKeepsTheCopyOnce",
     {{Request::QuestionBegins, Action::None},
      {Request::Quit, Action::WriteCopy},
      {Request::Quit, Action::GoOn},
      {Request::CopyKept, Action::End},
      {Request::QuestionEnds, Action::None},
      {Request::Close, Action::AcceptKeepingCopy}},
     State::KeptForQuit},
    {"FailedCopyWhileTheGuardAsksStillIgnoresCloseRequests",
     {{Request::QuestionBegins, Action::None},
      {Request::Quit, Action::WriteCopy},
      {Request::CopyFailed, Action::GoOn},
      {Request::Close, Action::None},
      {Request::QuestionEnds, Action::None},
      {Request::Close, Action::QueueGuard}},
     State::ClosePending},
    {"SessionAnswerClosesAtDieWithoutACopy",
     {{Request::SessionQuestion, Action::AskGuard},
      {Request::QuestionBegins, Action::None},
      {Request::QuestionEnds, Action::None},
      {Request::SessionGuardPassed, Action::None},
      {Request::Quit, Action::End},
      {Request::Close, Action::Accept}},
     State::Closing},
    {"AnEditTakesTheSessionAnswerBack",
     {{Request::SessionQuestion, Action::AskGuard},
      {Request::SessionGuardPassed, Action::None},
      {Request::TextEdited, Action::None},
      {Request::Quit, Action::WriteCopy},
      {Request::CopyKept, Action::End}},
     State::KeptForQuit},
    {"TypingAfterAQuitThatDidNotComeAsksAgain",
     {{Request::Quit, Action::WriteCopy},
      {Request::CopyKept, Action::End},
      {Request::TextEdited, Action::None},
      {Request::Close, Action::QueueGuard}},
     State::ClosePending},
    {"SessionWhileTheGuardAsksKeepsACopyAndCancels",
     {{Request::QuestionBegins, Action::None},
      {Request::SessionQuestion, Action::KeepCopyAndCancel},
      {Request::SessionQuestionSilent, Action::KeepCopyAndCancel},
      {Request::QuestionEnds, Action::None}},
     State::Open},
};

INSTANTIATE_TEST_SUITE_P(Paths, ClosingPath, testing::ValuesIn(paths),
                         [](const testing::TestParamInfo<Path> &info) { return std::string(info.param.name); });

// In the table QuestionEnds takes Asking to Open, whatever came before. The end of the inner
// object must therefore not count as the end of the question, or a Close would queue a second
// guard while the first still asks.
TEST(ClosingQuestion, AnInnerQuestionLeavesTheOuterOpen)
{
    ClosingState closing;
    {
        const ClosingState::Question guard(closing);
        {
            // The overwrite question inside the guard's save.
            const ClosingState::Question overwrite(closing);
            EXPECT_TRUE(closing.asking());
        }
        EXPECT_TRUE(closing.asking());
        EXPECT_EQ(closing.apply(Request::Close), Action::None);
    }
    EXPECT_FALSE(closing.asking());
    // With the outer object gone the state is Open again, which is where Close gives QueueGuard.
    EXPECT_EQ(closing.apply(Request::Close), Action::QueueGuard);
}

// The quit arrives while the question is still up and is settled before the question's scope ends.
// The late end must not move the state back to Open, where the next Close would ask again.
TEST(ClosingQuestion, AQuestionEndingAfterTheCopyWasKeptLeavesTheWindowClosing)
{
    ClosingState closing;
    {
        const ClosingState::Question guard(closing);
        EXPECT_EQ(closing.apply(Request::Quit), Action::WriteCopy);
        // Quit has moved the state from Asking to KeepingWhileAsking, and that still counts as
        // asking.
        EXPECT_TRUE(closing.asking());
        EXPECT_EQ(closing.apply(Request::CopyKept), Action::End);
    }
    EXPECT_EQ(closing.state(), State::KeptForQuit);
}

} // namespace
