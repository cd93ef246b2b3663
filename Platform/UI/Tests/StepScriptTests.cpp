// The step language: each verb on a small text, and each error with its line.
#include "Platform/Foundation/Values/Clock.hpp"
#include "Platform/Foundation/Values/Exception.hpp"
#include "Platform/Foundation/Runtime/DispatchQueue.hpp"
#include "Platform/Foundation/Runtime/NotificationCenter.hpp"
#include "Platform/Testing/TestFiles.hpp"
#include "Platform/Text/Font.hpp"
#include "Platform/UI/Application.hpp"
#include "Platform/UI/MenuController.hpp"
#include "Platform/UI/Pasteboard.hpp"
#include "Platform/UI/StepScript.hpp"
#include "Platform/UI/Testing/UITest.hpp"
#include "Platform/UI/TextView.hpp"
#include "Platform/UI/Window.hpp"

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>
#include <gtest/gtest.h>

namespace {

using ui::testing::StepScript;
using ui::testing::StepSession;

// One table row: the text to start from, the script to run on it, and what must come out. A row
// checks either the success fields or the error, so rows with an error leave expectedText empty
// and expectedSelection at {0, 0}, and neither is compared.
struct StepCase {
    const char* name;
    // Raw bytes rather than UTF-16, which is what lets the last rows hand over malformed UTF-8.
    const char* script;
    const char16_t* text;          // the text before the script runs
    const char16_t* expectedText;  // after it, when it succeeds
    // Counted in UTF-16 units, like all offsets in the step language.
    ns::Range expectedSelection;
    const char* error;  // the error's message, or "" when the script succeeds
};

const StepCase kStepCases[] = {
    {"TypeWithEscapes", "type a\\tb\\nc\\\\", u"", u"a\tb\nc\\", {6, 0}, ""},
    {"SelectThenType", "select 0 5\ntype Howdy", u"Hello world", u"Howdy world", {5, 0}, ""},
    {"CaretEndAndNumber", "caret end\ntype !\ncaret 0\ntype >", u"Hi", u">Hi!", {1, 0}, ""},
    {"KeysMoveAndDelete", "caret 2\nkey shift+right\nkey backspace\nkey left\nkey delete", u"abcd", u"ad", {1, 0}, ""},
    {"KeyTypesACharacter", "key x\nkey shift+y\nkey space\nkey return\nkey tab", u"", u"xY \n\t", {5, 0}, ""},
    {"CommentsAndBlankLinesSkipped", "# a comment\n\n   \n  # indented\ntype ok\r\n", u"", u"ok", {2, 0}, ""},
    {"MenuCut", "select 0 3\nmenu Cut", u"cut me", u" me", {0, 0}, ""},
    {"PasteReplacesTheSelection", "select 6 5\npaste there\\n", u"hello world", u"hello there\n", {12, 0}, ""},
    {"UndoAndRedo", "type one\nwait 0\nundo\nredo\nundo", u"", u"", {0, 0}, ""},
    {"SelectAllByKey", "key cmd+a", u"all of it", u"all of it", {0, 9}, ""},
    {"WaitMovesTheClock", "wait 2.5", u"x", u"x", {1, 0}, ""},
    // Errors name their line; nothing after the failing step runs.
    {"SelectionOutsideTheText", "type abc\n\nselect 50 2\ntype never",
     u"0123456789012345678901234567890123456", u"", {0, 0}, "line 3: selection 50+2 is outside the text (length 40)"},
    {"CaretOutside", "caret 9", u"short", u"", {0, 0}, "line 1: caret 9 is outside the text (length 5)"},
    {"CaretInsideASurrogatePair", "caret 2", u"a\U0001F600b", u"", {0, 0}, "line 1: caret 2 splits a surrogate pair"},
    {"SelectionEndingInsideASurrogatePair", "select 0 2", u"a\U0001F600b", u"", {0, 0}, "line 1: selection 0+2 splits a surrogate pair"},
    {"UnknownVerb", "type a\ndance", u"", u"", {0, 0}, "line 2: unknown step \"dance\""},
    {"UnknownKey", "key cmd+frobnicate", u"", u"", {0, 0}, "line 1: unknown key \"frobnicate\""},
    {"UnknownModifier", "key hyper+a", u"", u"", {0, 0}, "line 1: unknown modifier \"hyper\""},
    {"UnknownEscape", "type a\\qb", u"", u"", {0, 0}, "line 1: unknown escape \\q"},
    {"SelectNeedsNumbers", "select 1", u"", u"", {0, 0}, "line 1: select needs a location and a length (two whole numbers)"},
    {"NegativeOffset", "select -1 2", u"", u"", {0, 0}, "line 1: select needs a location and a length (two whole numbers)"},
    {"WaitTooLong", "wait 1e9", u"", u"", {0, 0}, "line 1: wait needs seconds (a number from 0 to 86400)"},
    {"TypeNeedsText", "type", u"", u"", {0, 0}, "line 1: no text given"},
    {"NothingToUndo", "undo", u"x", u"", {0, 0}, "line 1: nothing to undo"},
    {"KeyNobodyTakes", "key cmd+q", u"x", u"", {0, 0}, "line 1: no command takes key cmd+q"},
    {"MenuItemMissing", "select 0 1\nmenu Frobnicate", u"x", u"", {0, 0}, "line 2: the edit menu offers no \"Frobnicate\""},
    {"SaveWithoutAHook", "save", u"x", u"", {0, 0}, "line 1: save is not available here"},
    {"MemoryNeedsWarning", "memory low", u"x", u"", {0, 0}, "line 1: memory needs \"warning\""},
    {"TouchNeedsAPath", "touch  ", u"", u"", {0, 0}, "line 1: touch needs a path"},
    {"TouchInAMissingFolder", "touch /nonexistent-folder/sign", u"", u"", {0, 0}, "line 1: cannot create /nonexistent-folder/sign"},
    {"WaitForFileNeedsSeconds", "wait-for-file /tmp/sign", u"", u"", {0, 0},
     "line 1: wait-for-file needs a path and seconds (a number from 0 to 3600)"},
    {"WaitForFileNeedsAPath", "wait-for-file 5", u"", u"", {0, 0},
     "line 1: wait-for-file needs a path and seconds (a number from 0 to 3600)"},
    {"WaitForFileTooLong", "wait-for-file /tmp/sign 4000", u"", u"", {0, 0},
     "line 1: wait-for-file needs a path and seconds (a number from 0 to 3600)"},
    {"WaitForFileRunsOut", "wait-for-file /nonexistent-folder/sign 0.05\ntype never", u"", u"", {0, 0},
     "line 1: no file /nonexistent-folder/sign after 0.05 s"},
    {"InvalidUTF8", "type ok\ntype \xC3\x28", u"", u"", {0, 0}, "line 2: the line is not valid UTF-8"},
    {"OverlongUTF8", "type \xC0\xAF", u"", u"", {0, 0}, "line 1: the line is not valid UTF-8"},
    {"EncodedSurrogate", "type \xED\xA0\x80", u"", u"", {0, 0}, "line 1: the line is not valid UTF-8"},
};

// Runs each row of kStepCases on a text view of its own, since GoogleTest builds a new fixture for
// every parameter.
class StepScriptTests : public ui::testing::UITest, public testing::WithParamInterface<StepCase> {
protected:
    // The base SetUp goes first because window() is used right after it.
    void SetUp() override {
        UITest::SetUp();
        view = ui::TextView::textViewWithFrame(ui::MakeRect(0, 0, 320, 400));
        view->setFont(ui::Font::fontWithName_size(u"HelveticaNeue", 12));
        window().addSubview(view);
    }
    std::shared_ptr<ui::TextView> view;
};

// Reading and running are treated as one operation: a row does not say whether its error comes
// from the parser or from a step, only which message and line it carries.
TEST_P(StepScriptTests, RunsOrReportsTheLine) {
    const StepCase& c = GetParam();
    view->setText(ns::String(c.text));
    // Shared by both calls below, so whichever one fails leaves its message here.
    ns::ErrorPtr error;
    StepSession session(driver());
    session.setTextView(view);
    auto script = StepScript::read(c.script, &error);
    // A script that could not be read is null, and the short circuit keeps it from being run.
    bool ran = script && script->runInSession(session, &error);
    // An empty error string marks a row that must succeed, so its first character decides the
    // branch.
    if (*c.error) {
        ASSERT_FALSE(ran);
        // An ASSERT, since the next lines dereference the error and would crash on null.
        ASSERT_TRUE(error);
        EXPECT_EQ(error->domain(), ui::testing::StepScriptErrorDomain);
        EXPECT_EQ(error->localizedDescription().UTF8String(), c.error);
        return;
    }
    // The streamed message is evaluated only when the assertion fails, so a successful run does
    // not dereference its null error.
    ASSERT_TRUE(ran) << error->localizedDescription().UTF8String();
    EXPECT_EQ(view->text(), ns::String(c.expectedText));
    EXPECT_EQ(view->selectedRange(), c.expectedSelection);
}

// The row's name becomes the last part of the test name, as in
// StepLanguage/StepScriptTests.RunsOrReportsTheLine/MenuCut. GoogleTest wants these names unique
// and made of letters, digits and underscores, so a new row must follow that too.
INSTANTIATE_TEST_SUITE_P(StepLanguage, StepScriptTests, testing::ValuesIn(kStepCases),
                         [](const auto& row) { return std::string(row.param.name); });

// For behaviour that a row of text in and text out cannot express: hooks, added verbs, threads,
// files and notifications. No text view is set on these sessions.
class StepScriptSessionTests : public ui::testing::UITest {};

TEST_F(StepScriptSessionTests, ALineOverTheCapIsRefusedBeforeDecoding) {
    // "type " adds 5 bytes to a run of 'a' that already has the maximum length, so the second line
    // is 5 bytes over. The short first line shows that the error names the right line.
    std::string script = "type ok\ntype " + std::string(StepScript::cMaximumLineLength, 'a') + "\n";
    ns::ErrorPtr error;
    EXPECT_FALSE(StepScript::read(script, &error));
    EXPECT_EQ(error->code(), ui::testing::StepScriptLineTooLongError);
    EXPECT_EQ(error->localizedDescription(), ns::String(u"line 2: the line is longer than 1048576 bytes"));
}

TEST_F(StepScriptSessionTests, HooksAndRegisteredVerbsExtendTheLanguage) {
    int saves = 0;
    // A verb answers with an empty optional for success or with its failure message. This one
    // refuses the argument "fail" itself and otherwise passes on whatever the session's hook of
    // the same name returns.
    StepScript::registerVerb(u"ping", {nullptr, [](StepSession& session, const ns::String& argument) -> std::optional<ns::String> {
                                           return argument == u"fail" ? std::optional<ns::String>(u"pong refused") : session.callHook(u"ping");
                                       }});
    StepSession session(driver());
    // Hooks are set on one session, whereas verbs are registered through StepScript itself. The
    // lambda refers to saves, which is declared before the session and so outlives it.
    session.setHook(u"save", [&]() -> std::optional<ns::String> {
        ++saves;
        return std::nullopt;
    });
    session.setHook(u"ping", [] { return std::optional<ns::String>(); });
    ns::ErrorPtr error;
    auto script = StepScript::read("save\nping\nsave\nping fail\nsave", &error);
    ASSERT_TRUE(script);
    EXPECT_FALSE(script->runInSession(session, &error));
    EXPECT_EQ(saves, 2);
    EXPECT_EQ(error->localizedDescription(), ns::String(u"line 4: pong refused"));
}

// A step that throws (a platform exception, a failed assertion, anything
// else) fails with one line at its own line; the session goes on to report,
// never ends the process, and the steps after it do not run.
TEST_F(StepScriptSessionTests, AStepThatThrowsIsThatStepsFailure) {
    // One way for a step to throw, with the message the session has to make of it.
    struct Case {
        const char* name;
        std::function<void()> raise;
        const char16_t* message;
    };
    // A platform exception is reported as its name and reason joined by a colon, and a failed
    // NS_ASSERT arrives the same way. A standard exception gives its what() text, and a thrown int
    // has nothing to show, so it becomes "unknown error".
    const Case cases[] = {
        {"exception", [] { ns::Exception::raise(ns::NSInternalInconsistencyException, u"no root path"); },
         u"line 2: NSInternalInconsistencyException: no root path"},
        {"assertion", [] { NS_ASSERT(1 + 1 == 3, "the bar is not bound"); },
         u"line 2: NSInternalInconsistencyException: the bar is not bound"},
        {"standard", [] { throw std::out_of_range("index 9 past 3"); }, u"line 2: index 9 past 3"},
        {"other", [] { throw 42; }, u"line 2: unknown error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int after = 0;
        // Registering the same name again has to replace the earlier verb: every round expects its
        // own message. The lambda refers to c and after, which belong to the current round.
        StepScript::registerVerb(u"explode", {nullptr, [&](StepSession&, const ns::String&) -> std::optional<ns::String> {
                                                  c.raise();
                                                  return std::nullopt;
                                              }});
        StepSession session(driver());
        // Counts steps run after the failing one; it must stay at 0.
        session.setHook(u"save", [&]() -> std::optional<ns::String> {
            ++after;
            return std::nullopt;
        });
        ns::ErrorPtr error;
        auto script = StepScript::read("wait 0.1\nexplode\nsave\n", &error);
        ASSERT_TRUE(script);
        EXPECT_FALSE(script->runInSession(session, &error));
        // The code is the same for all four kinds of throw; only the text differs.
        EXPECT_EQ(error->code(), ui::testing::StepScriptStepFailedError);
        EXPECT_EQ(error->localizedDescription(), ns::String(c.message));
        EXPECT_EQ(after, 0);
    }
}

// Under the real clock (an app run) the time of a wait runs out whether or
// not the work started in it has finished, and a loaded machine makes that
// work slower than the wait: the step after it would see the screen before
// the lookup's answer. The wait ends once the work has handed its result over.
TEST_F(StepScriptSessionTests, AWaitUnderTheRealClockEndsOnceBackgroundWorkHasSettled) {
    // Takes away the current clock, so that the wait below passes in real time.
    ns::Clock::setCurrent(nullptr);
    // Shared ownership lets the worker and the main block keep the flag alive even if they run
    // after this function has returned. A plain bool is enough, as it is written and read on the
    // main thread.
    auto delivered = std::make_shared<bool>(false);
    ns::DispatchQueue::global(ns::QualityOfService::Background).async([delivered] {
        // Six times the 0.05 s wait: when the wait's own time is up, the worker is still asleep. A
        // wait that went by time alone would end with the flag still false.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        // The result counts as delivered only once this block has run on the main thread, so the
        // wait has to cover the hand-over as well as the worker's sleep.
        ns::dispatchMain([delivered] { *delivered = true; });
    });
    StepSession session(driver());
    ns::ErrorPtr error;
    auto script = StepScript::read("wait 0.05", &error);
    ASSERT_TRUE(script);
    EXPECT_TRUE(script->runInSession(session, &error));
    EXPECT_TRUE(*delivered);
}

// A test and an app run take turns through files: the run leaves a sign
// once it is ready, the other side acts and answers with its own sign, and
// the run goes on only then, however long either side took.
TEST_F(StepScriptSessionTests, FileSignsLetAnotherProcessTakeItsTurn) {
    const std::string ready = ns::testing::homePath("signs/ready");
    // The space is deliberate: wait-for-file must take the last word as the seconds and everything
    // before it as the path.
    const std::string done = ns::testing::homePath("signs/answer done");
    // Written beforehand so that the touch of it can be seen to leave existing contents alone.
    ns::testing::writeFile(ns::testing::homePath("signs/kept"), "earlier sign");
    auto sawReady = std::make_shared<std::atomic<bool>>(false);
    // Plays the other process. Everything is captured by value, so the thread uses nothing of this
    // function's locals.
    std::thread other([ready, done, sawReady] {
        // A limit on the polling, so the thread ends and can be joined even if the ready sign does
        // not appear.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        // An absent file reads as "<missing>", while the empty one made by touch reads as "" and
        // ends the loop.
        while (ns::testing::readFile(ready) == "<missing>" && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        *sawReady = ns::testing::readFile(ready) != "<missing>";
        // Slower than the run's first looks for the answer.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        // The answer is written even after giving up; sawReady is what tells the two outcomes
        // apart.
        ns::testing::writeFile(done, "");
    });
    StepSession session(driver());
    ns::ErrorPtr error;
    auto script = StepScript::read("touch " + ready + "\ntouch " + ns::testing::homePath("signs/kept") + "\nwait-for-file " + done +
                                       " 60\n",
                                   &error);
    ASSERT_TRUE(script);
    const bool ran = script->runInSession(session, &error);
    // Joined before the checks, so sawReady and the answer file have their final state when they
    // are read.
    other.join();
    EXPECT_TRUE(ran) << (error ? error->localizedDescription().UTF8String() : "");
    EXPECT_TRUE(*sawReady);
    EXPECT_EQ(ns::testing::readFile(done), "");
    EXPECT_EQ(ns::testing::readFile(ns::testing::homePath("signs/kept")), "earlier sign");
}

TEST_F(StepScriptSessionTests, AMemoryWarningReachesTheAppsObservers) {
    int warnings = 0;
    // The block counts into a local by reference, so the observer is removed again before the test
    // ends.
    auto token = ns::NotificationCenter::defaultCenter().addObserverForName_object_usingBlock(
        ui::UIApplicationDidReceiveMemoryWarningNotification, {}, [&](const ns::Notification&) { ++warnings; });
    StepSession session(driver());
    ns::ErrorPtr error;
    auto script = StepScript::read("memory warning\nmemory warning", &error);
    ASSERT_TRUE(script);
    EXPECT_TRUE(script->runInSession(session, &error));
    ns::NotificationCenter::defaultCenter().removeObserver(token);
    // One notification for each step: a second warning is not merged with the first.
    EXPECT_EQ(warnings, 2);
}

}  // namespace
