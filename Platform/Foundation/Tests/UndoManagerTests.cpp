/*
 * Runs ns::UndoManager through registration, grouping, undo, redo, removal and notifications,
 * using a small document whose text shows which steps have taken effect. Changes go through
 * setText, which registers the old text before replacing it; undo calls setText again, and the
 * manager files that registration as the redo step. The fixture's play turns a short script into
 * such calls and run-loop turns, and the end of a turn closes the group its first registration
 * opened. Block actions are covered through registerSwapping, which re-registers its own inverse.
 */
#include "Platform/Foundation/Values/Exception.hpp"
#include "Platform/Foundation/Undo/UndoManager.hpp"
#include "Platform/Testing/NotificationRecorder.hpp"
#include "Platform/Testing/PlatformTest.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// A text holder that registers the text it replaces, as an editor's
// replacement does; undoing calls setText again, which registers the inverse.
// It does not keep its manager, as block actions keep their document.
class Document final : public ns::Object {
public:
    explicit Document(const std::shared_ptr<ns::UndoManager>& manager) : undo(manager) {}
    std::weak_ptr<ns::UndoManager> undo;
    std::string text;

    void setText(const ns::Id& value) {
        // The document must be owned by a shared_ptr, since shared_from_this throws
        // std::bad_weak_ptr otherwise.
        auto self = std::static_pointer_cast<Document>(shared_from_this());
        // Registration comes before the assignment because it has to capture the old text: going
        // from "a" to "b" records "a". Once the manager is gone the lock fails and the text
        // changes without a record.
        if (auto manager = undo.lock())
            manager->registerUndoWithTarget_selector_object(self, &Document::setText, "setText:",
                                                            ns::Id(ns::String(text)));
        text = value.stringValue().value_or(ns::String()).UTF8String();
    }
};

// Registers a step whose undo runs `undoBlock` and whose inverse swaps the two
// blocks, so undo and redo keep trading places however often they alternate.
void registerSwapping(const std::shared_ptr<ns::UndoManager>& manager, const std::shared_ptr<Document>& target,
                      const ns::String& name, ns::Block<void()> undoBlock, ns::Block<void()> redoBlock) {
    // The manager stores the handler, so a strong pointer captured in it would keep the manager
    // alive through its own action.
    std::weak_ptr<ns::UndoManager> weak = manager;
    manager->registerUndoWithTarget_handler<Document>(target, [=](const std::shared_ptr<Document>& document) {
        // The inverse is registered first, with the blocks swapped, and then the block runs. With
        // revert and apply, an undo registers a step that runs apply and calls revert; the redo
        // then does the opposite. Captures are copies because the handler outlives this call.
        if (auto strong = weak.lock()) registerSwapping(strong, document, name, redoBlock, undoBlock);
        undoBlock();
    });
    // Naming happens on every pass, so the inverse registered during an undo or redo carries the
    // name too.
    manager->setActionName(name);
}

class UndoManagerTest : public ns::testing::PlatformTest {
public:
    // Members are initialized in order of declaration, and the initializer of document reads
    // manager, so manager has to come first.
    std::shared_ptr<ns::UndoManager> manager = std::make_shared<ns::UndoManager>();
    std::shared_ptr<Document> document = std::make_shared<Document>(manager);

    // Runs a script of words: a lowercase letter sets the text to it, "|" ends
    // the run-loop turn, "u"/"r" undo/redo, "(" and ")" group by hand, "-" and
    // "+" disable and enable registration, "L<n>" sets the levels of undo.
    void play(const std::string& script) {
        // Words must be separated by whitespace. Whatever matches no command becomes the text, so
        // "uu" would set the text to "uu" instead of undoing twice.
        std::istringstream words(script);
        std::string word;
        while (words >> word) {
            if (word == "|") runLoop().runOnce();
            else if (word == "u") manager->undo();
            else if (word == "r") manager->redo();
            else if (word == "(") manager->beginUndoGrouping();
            else if (word == ")") manager->endUndoGrouping();
            else if (word == "-") manager->disableUndoRegistration();
            else if (word == "+") manager->enableUndoRegistration();
            else if (word[0] == 'L') manager->setLevelsOfUndo(std::stoull(word.substr(1)));
            else document->setText(ns::Id(ns::String(word)));
        }
    }
};

TEST_F(UndoManagerTest, ScriptsOfChangesUndoAndRedoToTheExpectedText) {
    struct Case {
        const char* name;
        const char* script;
        const char* text;
        bool canUndo;
        bool canRedo;
    };
    // In the "L2" row three turns record "", "a" and "b"; the limit drops the first, so two undos
    // lead from "c" through "b" to "a" and the third does nothing. In the last row the disable
    // count goes 2, 1, 0, so neither change is recorded and "b" stays.
    const Case cases[] = {
        {"each turn is one step", "a | b | u", "a", true, true},
        {"changes of one turn undo together", "a b | c | u u", "", false, true},
        {"undo then redo round trip", "a | b | u u r", "a", true, true},
        {"redo keeps the later undone steps", "a | b | u u r r", "b", true, false},
        {"a fresh change clears the redo steps", "a | b | u c |", "c", true, false},
        {"undo closes the open event group first", "a | b u", "a", true, true},
        {"a hand-made group spans turns as one step", "a | ( b | c | ) | u", "a", true, true},
        {"nested hand-made groups undo as one step", "( b ( c ) d ) | u", "", false, true},
        {"levels of undo drop the oldest steps", "L2 a | b | c | u u u", "a", false, true},
        {"lowering the levels trims at once", "a | b | c | L1 u u", "b", false, true},
        {"disabled registration records nothing", "- a + b | u", "a", false, true},
        {"disabling is counted", "- - a + b + | u", "b", false, false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        manager = std::make_shared<ns::UndoManager>();
        // The document is rebuilt along with the manager because its weak pointer would otherwise
        // still refer to the previous row's.
        document = std::make_shared<Document>(manager);
        play(row.script);
        EXPECT_EQ(document->text, row.text);
        EXPECT_EQ(manager->canUndo(), row.canUndo);
        EXPECT_EQ(manager->canRedo(), row.canRedo);
        runLoop().reset();
    }
}

TEST_F(UndoManagerTest, FirstRegistrationOfATurnOpensAGroupThatTheTurnClosesAfterItsEvents) {
    runLoop().postEvent([&] {
        play("a b");
        // The second registration joins the group that the first one opened, so the level stays at
        // 1.
        EXPECT_EQ(manager->groupingLevel(), 1);
    });
    runLoop().postEvent([&] { play("c"); });
    runLoop().runOnce();  // one event per turn: the first group closes here
    EXPECT_EQ(manager->groupingLevel(), 0);
    runLoop().runOnce();
    manager->undo();
    EXPECT_EQ(document->text, "b");
    manager->undo();
    EXPECT_EQ(document->text, "");

    // Without grouping by event the caller owns the groups.
    manager->setGroupsByEvent(false);
    // These are two top-level groups, hence two steps; with grouping by event both would sit
    // inside one event group and undo together.
    play("( d ) ( e ) |");
    EXPECT_EQ(manager->groupingLevel(), 0);
    manager->undo();
    EXPECT_EQ(document->text, "d");
}

TEST_F(UndoManagerTest, AManagerFreedWithItsEventGroupOpenIsNotCalledByTheLoop) {
    play("a");
    ASSERT_EQ(manager->groupingLevel(), 1);
    // This is the last strong reference, as the document holds the manager weakly.
    manager.reset();
    runLoop().runOnce();  // the end of the turn must not reach the freed manager
    document->setText(ns::Id("b"));
    EXPECT_EQ(document->text, "b");
}

TEST_F(UndoManagerTest, SwappedBlocksAlternateBetweenUndoAndRedoAndKeepTheirName) {
    std::vector<std::string> calls;
    registerSwapping(manager, document, "replaceRange:", [&] { calls.push_back("revert"); },
                     [&] { calls.push_back("apply"); });
    EXPECT_EQ(manager->undoActionName().UTF8String(), "replaceRange:");
    runLoop().runOnce();
    // The second round undoes a step that a redo registered, which shows that the swapping carries
    // on past the first inverse.
    for (int round = 0; round < 2; ++round) {
        manager->undo();
        EXPECT_EQ(manager->redoActionName().UTF8String(), "replaceRange:");
        EXPECT_FALSE(manager->canUndo());
        manager->redo();
        EXPECT_FALSE(manager->canRedo());
        EXPECT_EQ(manager->undoActionName().UTF8String(), "replaceRange:");
    }
    EXPECT_EQ(calls, (std::vector<std::string>{"revert", "apply", "revert", "apply"}));
    EXPECT_EQ(manager->isUndoing(), false);
    EXPECT_EQ(manager->isRedoing(), false);
}

TEST_F(UndoManagerTest, ActionsSeeWhetherTheyRunForUndoOrRedo) {
    std::vector<std::string> seen;
    auto record = [&] {
        seen.push_back(manager->isUndoing() ? "undoing" : manager->isRedoing() ? "redoing" : "neither");
    };
    registerSwapping(manager, document, "step", record, record);
    // The turn has not ended, so undo first closes the open event group and then runs its action.
    manager->undo();
    manager->redo();
    EXPECT_EQ(seen, (std::vector<std::string>{"undoing", "redoing"}));
}

TEST_F(UndoManagerTest, UnbalancedOrReentrantCallsRaiseAndLeaveTheManagerUsable) {
    struct Case {
        const char* name;
        const char* setUp;
        ns::Block<void(UndoManagerTest&)> call;
    };
    // In the first two rows "(" sits inside an event group, which puts the level at 2, and undo
    // and redo refuse that. undoNestedGroup refuses even a single open event group, whereas undo
    // closes that one itself.
    const Case cases[] = {
        {"undo inside a nested group", "a (", [](UndoManagerTest& t) { t.manager->undo(); }},
        {"redo inside a nested group", "a | u (", [](UndoManagerTest& t) { t.manager->redo(); }},
        {"nested undo with an open group", "a", [](UndoManagerTest& t) { t.manager->undoNestedGroup(); }},
        {"end without begin", "a |", [](UndoManagerTest& t) { t.manager->endUndoGrouping(); }},
        {"enable without disable", "", [](UndoManagerTest& t) { t.manager->enableUndoRegistration(); }},
        {"registration without a group when not grouping by event", "",
         [](UndoManagerTest& t) {
             t.manager->setGroupsByEvent(false);
             t.play("a");
         }},
        {"undo from inside an undo action", "",
         [](UndoManagerTest& t) {
             // The inner undo raises from within the action, so the exception passes through the
             // outer undo.
             registerSwapping(t.manager, t.document, "step", [&t] { t.manager->undo(); }, [] {});
             t.manager->undo();
         }},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        manager = std::make_shared<ns::UndoManager>();
        document = std::make_shared<Document>(manager);
        play(row.setUp);
        try {
            row.call(*this);
            ADD_FAILURE() << "no exception";
        } catch (const ns::Exception& e) {
            EXPECT_EQ(e.name(), ns::NSInternalInconsistencyException);
        }
        // The flag has to be cleared even when an action throws, otherwise the manager would stay
        // in its undoing state for the calls that follow.
        EXPECT_FALSE(manager->isUndoing());
        // Once balanced again, the manager still undoes and redoes.
        manager->setGroupsByEvent(true);
        while (manager->groupingLevel() > 0) manager->endUndoGrouping();
        play("z |");
        manager->undo();
        EXPECT_TRUE(manager->canRedo());
        runLoop().reset();
    }
}

TEST_F(UndoManagerTest, UndoNestedGroupUndoesTheLatestClosedGroup) {
    play("a | b |");
    manager->undoNestedGroup();
    EXPECT_EQ(document->text, "a");
    EXPECT_TRUE(manager->canRedo());
}

TEST_F(UndoManagerTest, RemovingATargetsActionsKeepsTheOthersAndDropsEmptiedSteps) {
    auto other = std::make_shared<Document>(manager);
    // "a" and "x" fall into one group, while "b" and later "y" get steps of their own. Removing
    // the other document's actions leaves that of "a" in the mixed step, so the second undo still
    // restores the empty text.
    play("a");
    other->setText(ns::Id("x"));
    play("| b |");
    other->setText(ns::Id("y"));
    runLoop().runOnce();

    manager->removeAllActionsWithTarget(other);
    manager->undo();  // the step of "y" only held the other document's action: gone
    EXPECT_EQ(document->text, "a");
    EXPECT_EQ(other->text, "y");
    manager->undo();
    EXPECT_EQ(document->text, "");
    EXPECT_EQ(other->text, "y");
    EXPECT_FALSE(manager->canUndo());

    manager->removeAllActions();
    EXPECT_FALSE(manager->canRedo());
}

TEST_F(UndoManagerTest, BlockActionsKeepTheirTargetWhileSelectorActionsDoNot) {
    auto held = std::make_shared<Document>(manager);
    auto unheld = std::make_shared<Document>(manager);
    auto removed = std::make_shared<Document>(manager);
    std::weak_ptr<Document> watchHeld = held, watchUnheld = unheld, watchRemoved = removed;
    bool ran = false;
    manager->registerUndoWithTarget_handler<Document>(held, [&](const std::shared_ptr<Document>&) { ran = true; });
    unheld->setText(ns::Id("x"));
    runLoop().runOnce();
    manager->registerUndoWithTarget_handler<Document>(removed, [](const std::shared_ptr<Document>&) {});
    runLoop().runOnce();

    manager->removeAllActionsWithTarget(removed);
    held.reset();
    unheld.reset();
    removed.reset();
    EXPECT_FALSE(watchHeld.expired());
    EXPECT_TRUE(watchUnheld.expired());
    EXPECT_TRUE(watchRemoved.expired());

    manager->undo();  // the gone target's action is skipped; the held one runs, then is let go
    EXPECT_TRUE(ran);
    EXPECT_TRUE(watchHeld.expired());
}

TEST_F(UndoManagerTest, PostsNotificationsInThePlatformsOrder) {
    ns::testing::NotificationRecorder notes({}, manager);
    play("a |");
    manager->undo();
    manager->redo();
    play("( b ) |");
    // A checkpoint precedes each opening, closing, undo and redo. Registering "b" inside the open
    // group posts nothing of its own, and undo and redo add no open or close notifications.
    const std::vector<std::string> expected = {
        "NSUndoManagerCheckpointNotification", "NSUndoManagerDidOpenUndoGroupNotification",     // first registration
        "NSUndoManagerCheckpointNotification", "NSUndoManagerDidCloseUndoGroupNotification",    // end of turn
        "NSUndoManagerCheckpointNotification", "NSUndoManagerWillUndoChangeNotification",
        "NSUndoManagerDidUndoChangeNotification",
        "NSUndoManagerCheckpointNotification", "NSUndoManagerWillRedoChangeNotification",
        "NSUndoManagerDidRedoChangeNotification",
        "NSUndoManagerCheckpointNotification", "NSUndoManagerDidOpenUndoGroupNotification",     // event group
        "NSUndoManagerCheckpointNotification", "NSUndoManagerDidOpenUndoGroupNotification",     // "("
        "NSUndoManagerCheckpointNotification", "NSUndoManagerDidCloseUndoGroupNotification",    // ")"
        "NSUndoManagerCheckpointNotification", "NSUndoManagerDidCloseUndoGroupNotification",    // end of turn
    };
    EXPECT_EQ(notes.names(), expected);
}

}  // namespace
