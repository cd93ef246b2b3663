/*
 * Edits a text storage singly, in batches, from inside the delegate's own call and with a layout
 * manager attached, and checks what is reported for it. The fixture supplies the eleven units of
 * "hello world" and a delegate that appends its will and did calls to one list. One processing
 * adds two entries, will first, so the tests tell processings apart by index. Pending state must
 * be read before the outermost endEditing, because processing resets it.
 */
#include "Platform/Text/TextStorage.hpp"

#include "Platform/Foundation/Values/Exception.hpp"
#include "Platform/Text/LayoutManager.hpp"
#include "Platform/Text/TextContainer.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace {

struct Processing {
    bool will = false;
    ns::UInteger mask = 0;
    ns::Range range;
    ns::Integer delta = 0;
};

// Stores the arguments before running onWill, so an entry shows the state at the moment of the
// call. What onWill edits shows up first in the did entry that follows.
struct RecordingDelegate : ui::TextStorageDelegate {
    std::vector<Processing> calls;
    std::function<void(ui::TextStorage&)> onWill;
    void textStorage_willProcessEditing_range_changeInLength(ui::TextStorage& storage, ns::UInteger mask, ns::Range range,
                                                            ns::Integer delta) override {
        calls.push_back({true, mask, range, delta});
        if (onWill) onWill(storage);
    }
    void textStorage_didProcessEditing_range_changeInLength(ui::TextStorage&, ns::UInteger mask, ns::Range range,
                                                           ns::Integer delta) override {
        calls.push_back({false, mask, range, delta});
    }
};

class TextStorageTests : public ::testing::Test {
protected:
    std::shared_ptr<ui::TextStorage> storage = std::make_shared<ui::TextStorage>(u"hello world");
    // The storage keeps its delegate through a weak pointer, so the fixture has to own it for the
    // whole test.
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    void SetUp() override { storage->setDelegate(delegate); }
};

constexpr ns::UInteger kCharacters = ns::TextStorageEditedCharacters;
constexpr ns::UInteger kAttributes = ns::TextStorageEditedAttributes;

TEST_F(TextStorageTests, EachEditOutsideABatchIsProcessedOnItsOwn) {
    storage->replaceCharactersInRange_withString(ns::MakeRange(0, 5), u"hi");
    storage->addAttribute_value_range(u"NSColor", ns::Id(u"red"), ns::MakeRange(0, 2));
    // Two edits, each with a will and a did call. ASSERT stops the test here, since the lines
    // below index the list.
    ASSERT_EQ(delegate->calls.size(), 4u);
    EXPECT_TRUE(delegate->calls[0].will);
    EXPECT_FALSE(delegate->calls[1].will);
    EXPECT_EQ(delegate->calls[1].mask & kCharacters, kCharacters);
    // The range is in the text after the edit: five units became two, so it is {0, 2} with a
    // change of 2 - 5 = -3.
    EXPECT_EQ(delegate->calls[1].range, ns::MakeRange(0, 2));
    EXPECT_EQ(delegate->calls[1].delta, -3);
    EXPECT_EQ(delegate->calls[3].mask, kAttributes);
    EXPECT_EQ(delegate->calls[3].range, ns::MakeRange(0, 2));
    EXPECT_EQ(delegate->calls[3].delta, 0);
    // Between batches nothing is pending.
    EXPECT_EQ(storage->editedMask(), 0u);
    EXPECT_TRUE(storage->editedRange().isNotFound());
    EXPECT_EQ(storage->changeInLength(), 0);
}

// Expected ranges are in the text as it stands at the end of the batch. Each later edit first
// shifts the range gathered so far, then joins its own to it.
TEST_F(TextStorageTests, ABatchGathersItsEditsIntoOneProcessing) {
    struct Row {
        const char* name;
        std::function<void(ui::TextStorage&)> edits;
        ns::UInteger mask;
        ns::Range range;
        ns::Integer delta;
    };
    const Row rows[] = {
        {"InsertionThenAttributesAfterIt",
         [](ui::TextStorage& s) {
             // Edits {0, 2}, then {8, 3}. The joined range also covers the untouched units between
             // them, giving {0, 11}.
             s.replaceCharactersInRange_withString(ns::MakeRange(0, 0), u"ab");
             s.addAttribute_value_range(u"NSColor", ns::Id(u"red"), ns::MakeRange(8, 3));
         },
         kCharacters | kAttributes, ns::MakeRange(0, 11), 2},
        {"DeletionInsideAnEarlierInsertion",
         [](ui::TextStorage& s) {
             // The insertion is {5, 3}. Deleting one unit inside it pulls its end from 8 to 7,
             // leaving {5, 2} and a change of 3 - 1 = 2.
             s.replaceCharactersInRange_withString(ns::MakeRange(5, 0), u"XYZ");
             s.deleteCharactersInRange(ns::MakeRange(6, 1));
         },
         kCharacters, ns::MakeRange(5, 2), 2},
        {"EditBeforeAnEarlierOneMovesIt",
         [](ui::TextStorage& s) {
             // Five units become one at {6, 1}, a change of -4. Two units inserted in front move
             // that to {8, 1}, and joined with {0, 2} it is {0, 9}, with -4 + 2 = -2.
             s.replaceCharactersInRange_withString(ns::MakeRange(6, 5), u"x");
             s.replaceCharactersInRange_withString(ns::MakeRange(0, 0), u"AB");
         },
         kCharacters, ns::MakeRange(0, 9), -2},
        {"NestedBatchesCloseOnlyAtTheOutermostEnd",
         [](ui::TextStorage& s) {
             s.beginEditing();
             s.addAttribute_value_range(u"NSColor", ns::Id(u"red"), ns::MakeRange(0, 5));
             // Closes the inner level while the loop's own beginEditing is still open, so nothing
             // is processed yet.
             s.endEditing();
             s.addAttribute_value_range(u"NSColor", ns::Id(u"blue"), ns::MakeRange(6, 5));
         },
         kAttributes, ns::MakeRange(0, 11), 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A new storage for each row, since the edits of the row before changed the text.
        storage = std::make_shared<ui::TextStorage>(u"hello world");
        delegate->calls.clear();
        storage->setDelegate(delegate);
        storage->beginEditing();
        row.edits(*storage);
        EXPECT_TRUE(delegate->calls.empty());
        EXPECT_EQ(storage->editedMask(), row.mask);
        storage->endEditing();
        ASSERT_EQ(delegate->calls.size(), 2u);
        EXPECT_EQ(delegate->calls[1].mask, row.mask);
        EXPECT_EQ(delegate->calls[1].range, row.range);
        EXPECT_EQ(delegate->calls[1].delta, row.delta);
    }
}

// The attribute edit made during the will call is merged into the pending batch without starting a
// second processing. The insertion's {0, 1} grows to {0, 11}, and the change stays 1 because
// attributes alter no length.
TEST_F(TextStorageTests, AttributesFixedInTheWillCallJoinTheBatch) {
    delegate->onWill = [](ui::TextStorage& s) { s.addAttribute_value_range(u"NSColor", ns::Id(u"red"), ns::MakeRange(0, 11)); };
    storage->replaceCharactersInRange_withString(ns::MakeRange(0, 0), u"x");
    ASSERT_EQ(delegate->calls.size(), 2u);
    EXPECT_EQ(delegate->calls[0].mask, kCharacters);
    EXPECT_EQ(delegate->calls[1].mask, kCharacters | kAttributes);
    EXPECT_EQ(delegate->calls[1].range, ns::MakeRange(0, 11));
    EXPECT_EQ(delegate->calls[1].delta, 1);
}

TEST_F(TextStorageTests, LayoutManagersAreToldAfterTheDelegate) {
    auto manager = std::make_shared<ui::LayoutManager>();
    manager->addTextContainer(std::make_shared<ui::TextContainer>(ns::Size{300, 300}));
    storage->addLayoutManager(manager);
    EXPECT_EQ(manager->textStorage(), storage);
    manager->ensureLayoutForTextContainer(*manager->textContainers().front());
    // Starts at -1, an index no layout reports, so the check also fails if the delegate was not
    // called.
    ns::Integer laidWhenDelegateWasTold = -1;
    delegate->onWill = [&](ui::TextStorage&) { laidWhenDelegateWasTold = manager->firstUnlaidCharacterIndex(); };
    storage->replaceCharactersInRange_withString(ns::MakeRange(11, 0), u"!");
    // All 11 units still count as laid out while the delegate runs. Once the manager is told, the
    // index falls to 0, the start of the single paragraph that the new unit joins.
    EXPECT_EQ(laidWhenDelegateWasTold, 11);
    EXPECT_EQ(manager->firstUnlaidCharacterIndex(), 0);

    storage->removeLayoutManager(manager);
    EXPECT_TRUE(storage->layoutManagers().empty());
    // Removal has to clear the link on both sides, the storage's list and the manager's pointer.
    EXPECT_EQ(manager->textStorage(), nullptr);
    EXPECT_EQ(manager->numberOfGlyphs(), 0);
}

TEST_F(TextStorageTests, UnbalancedEndEditingRaises) {
    EXPECT_THROW(storage->endEditing(), ns::Exception);
    EXPECT_TRUE(delegate->calls.empty());
}

}  // namespace

// Without a layout manager, processing runs on whichever thread made the edit. Once one is
// attached, the main-thread assertion raises before the delegate is called.
TEST_F(TextStorageTests, AStorageIsFilledOnAnyThreadButLaysOutOnlyOnTheMainThread) {
    std::thread([&] { storage->replaceCharactersInRange_withString(ns::MakeRange(0, 5), u"hi"); }).join();
    EXPECT_EQ(storage->string(), ns::String(u"hi world"));

    auto manager = std::make_shared<ui::LayoutManager>();
    storage->addLayoutManager(manager);
    bool refused = false;
    std::thread([&] {
        // Caught inside the thread, because an exception leaving a thread's function ends the
        // program. The flag is read after join, so it needs no lock.
        try {
            storage->replaceCharactersInRange_withString(ns::MakeRange(0, 2), u"hey");
        } catch (const ns::Exception&) {
            refused = true;
        }
    }).join();
    EXPECT_TRUE(refused);
}
