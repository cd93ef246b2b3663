/*
 * Checks pasteboards as lists of items, where an item maps types to values: how text, data and
 * types are read, how writes replace or append, and what is counted and posted for them. Most
 * tests work on the general pasteboard, which the fixture fetches after the base class has reset
 * the shared state, so change counts can be compared with absolute numbers. Others cover appends
 * from several threads, named pasteboards and a full reset.
 */
#include "Platform/UI/Pasteboard.hpp"

#include "Platform/Foundation/Runtime/SharedInstance.hpp"
#include "Platform/Testing/NotificationRecorder.hpp"
#include "Platform/Testing/PlatformTest.hpp"
#include "Platform/Testing/Printers.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <thread>
#include <vector>

namespace {

using ui::Pasteboard;
using ui::PasteboardItem;

// A private type as an app carries its own markup of copied text under.
const ns::String kMarkup = u"org.example.markdown";

// The bytes need not be valid UTF-8; one case depends on that.
ns::Data bytes(const char* s) { return ns::Data::fromString(s); }

class PasteboardTest : public ns::testing::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();  // starts from fresh pasteboards
        board = Pasteboard::generalPasteboard();
    }
    std::shared_ptr<Pasteboard> board;
};

// In each row string is the first entry of strings, or nullopt when there is none. An empty string
// is a value, so hasStrings is true for it.
TEST_F(PasteboardTest, TextIsReadFromTheFirstItemsThatCarryIt) {
    struct Case {
        const char* name;
        std::vector<PasteboardItem> items;
        std::optional<ns::String> string;
        std::vector<ns::String> strings;
    };
    // The byte 0xff cannot occur in UTF-8, so decoding has to fail whatever follows it.
    const ns::Data notUTF8 = bytes("\xff\xfe\x41");
    const Case cases[] = {
        {"no items", {}, std::nullopt, {}},
        {"a plain string", {{{ui::UTTypeUTF8PlainText, u"plain"}}}, u"plain", {u"plain"}},
        {"an empty string still counts", {{{ui::UTTypeUTF8PlainText, u""}}}, u"", {u""}},
        {"plain text beside rich text in one item",
         {{{ui::UTTypeRTF, bytes("{\\rtf1 x}")}, {ui::UTTypeUTF8PlainText, u"x"}}}, u"x", {u"x"}},
        {"UTF-8 bytes under a text type", {{{ui::UTTypeUTF8PlainText, bytes("caf\xc3\xa9")}}}, u"café", {u"café"}},
        {"bytes that are not UTF-8 are no text", {{{ui::UTTypeUTF8PlainText, notUTF8}}}, std::nullopt, {}},
        {"the generic plain-text type", {{{ui::UTTypePlainText, u"generic"}}}, u"generic", {u"generic"}},
        {"markup and HTML alone are no text",
         {{{kMarkup, bytes("**b**")}}, {{ui::UTTypeHTML, u"<b>b</b>"}}}, std::nullopt, {}},
        {"a markup item first: the text of the next",
         {{{kMarkup, bytes("**b**")}}, {{ui::UTTypeUTF8PlainText, u"b"}}}, u"b", {u"b"}},
        {"two texts", {{{ui::UTTypeUTF8PlainText, u"one"}}, {{ui::UTTypeUTF8PlainText, u"two"}}}, u"one",
         {u"one", u"two"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces the items of the previous case, so nothing carries over between rows.
        board->setItems(c.items);
        EXPECT_EQ(board->string(), c.string);
        EXPECT_EQ(board->hasStrings(), c.string.has_value());
        EXPECT_EQ(board->strings(), c.strings);
    }
}

TEST_F(PasteboardTest, WritesReplaceOrAppendItemsAndEachChangeCountsAndIsPosted) {
    ns::testing::NotificationRecorder notes({ui::UIPasteboardChangedNotification});
    // A copy: plain text first, then the app's own markup added behind it.
    board->setString(u"bold");
    // Appending makes a second item; the markup is not merged into the item that holds the text.
    board->addItems({{{kMarkup, bytes("**bold**")}}});
    ASSERT_EQ(board->numberOfItems(), 2);
    EXPECT_EQ(board->items()[0], (PasteboardItem{{ui::UTTypeUTF8PlainText, u"bold"}}));
    EXPECT_EQ(board->items()[1], (PasteboardItem{{kMarkup, bytes("**bold**")}}));
    // Without an item set the search covers all items, and the markup is in the second one.
    EXPECT_TRUE(board->containsPasteboardTypes_inItemSet({kMarkup}, std::nullopt));

    // Writing the string back drops every other representation.
    board->setString(*board->string());
    EXPECT_EQ(board->numberOfItems(), 1);
    EXPECT_FALSE(board->containsPasteboardTypes_inItemSet({kMarkup}, std::nullopt));

    board->setStrings({u"a", u"b"});
    EXPECT_EQ(board->strings(), (std::vector<ns::String>{u"a", u"b"}));
    board->setItems({});
    EXPECT_EQ(board->numberOfItems(), 0);

    // One step for each write: setString, addItems, setString, setStrings, setItems. A call counts
    // once however many items it writes, as setStrings does with two.
    EXPECT_EQ(board->changeCount(), 5);
    ASSERT_EQ(notes.notifications().size(), 5u);
    struct Posted {
        ns::Array added;
        ns::Array removed;
    };
    // Each row is the difference between the types held before and after the write. Writing "bold"
    // back adds nothing, since plain text was already there, and only removes the markup. Going
    // from one text to two changes no type, so both lists are empty, yet the change is still
    // posted.
    const Posted expected[] = {
        {{ui::UTTypeUTF8PlainText}, {}},
        {{kMarkup}, {}},
        {{}, {kMarkup}},
        {{}, {}},
        {{}, {ui::UTTypeUTF8PlainText}},
    };
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const auto& n = notes.notifications()[i];
        EXPECT_EQ(n.object().object(), board);
        const ns::Id added = n.userInfo().objectForKey(ui::UIPasteboardChangedTypesAddedKey);
        const ns::Id removed = n.userInfo().objectForKey(ui::UIPasteboardChangedTypesRemovedKey);
        // A missing key is read as an empty list, so the test accepts either form.
        EXPECT_EQ(added.isNil() ? ns::Array() : *added.array(), expected[i].added);
        EXPECT_EQ(removed.isNil() ? ns::Array() : *removed.array(), expected[i].removed);
    }
}

// Appends from several threads at once all land: none replaces what another just added.
TEST_F(PasteboardTest, ConcurrentAppendsKeepEveryItem) {
    // As a constexpr, kAppends can be used inside the lambda without being captured; this is
    // captured to reach board.
    constexpr int kThreads = 4;
    constexpr int kAppends = 300;
    const ns::Integer changesBefore = board->changeCount();
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([this] {
            for (int i = 0; i < kAppends; ++i) board->addItems({{{kMarkup, bytes("x")}}});
        });
    }
    // All threads must have finished before the board is read.
    for (auto& thread : threads) thread.join();
    // 4 threads times 300 appends make 1200 items. If an append read the list, added to it and
    // wrote it back without a lock, items would be lost and the total would fall short.
    EXPECT_EQ(board->numberOfItems(), kThreads * kAppends);
    EXPECT_EQ(board->changeCount(), changesBefore + kThreads * kAppends);
}

TEST_F(PasteboardTest, ValuesAndTypesAreThoseOfTheFirstItemUnlessAnItemSetIsGiven) {
    // The first item holds a string, data and a number, so each kind of value can be asked for;
    // the markup sits in the second item only.
    board->setItems({{{ui::UTTypeUTF8PlainText, u"é"}, {ui::UTTypeRTF, bytes("{\\rtf1}")}, {u"public.number", 7}},
                     {{kMarkup, bytes("_i_")}}});
    struct Case {
        const ns::String type;
        std::optional<ns::Data> data;
    };
    const Case cases[] = {
        {ui::UTTypeUTF8PlainText, bytes("\xc3\xa9")},  // a string as its UTF-8 bytes
        {ui::UTTypeRTF, bytes("{\\rtf1}")},
        {u"public.number", std::nullopt},  // neither string nor data
        {kMarkup, std::nullopt},           // only in the second item
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type.UTF8String());
        EXPECT_EQ(board->dataForPasteboardType(c.type), c.data);
    }
    // The number has no data form, but it is still there when asked for as a value.
    EXPECT_EQ(board->valueForPasteboardType(u"public.number"), ns::Id(7));
    EXPECT_TRUE(board->valueForPasteboardType(kMarkup).isNil());
    // The types are expected in alphabetical order, not in the order they were written above.
    EXPECT_EQ(board->pasteboardTypes(),
              (std::vector<ns::String>{u"public.number", ui::UTTypeRTF, ui::UTTypeUTF8PlainText}));

    // One match is enough: HTML is absent, RTF is present.
    EXPECT_TRUE(board->containsPasteboardTypes({ui::UTTypeHTML, ui::UTTypeRTF}));
    EXPECT_FALSE(board->containsPasteboardTypes({kMarkup}));
    EXPECT_TRUE(board->containsPasteboardTypes_inItemSet({kMarkup}, std::nullopt));
    EXPECT_TRUE(board->containsPasteboardTypes_inItemSet({kMarkup}, std::vector<ns::Integer>{1}));
    // Indexes start at 0. Item 0 lacks the markup, and 2 and -1 lie outside the two items; they
    // simply match nothing.
    EXPECT_FALSE(board->containsPasteboardTypes_inItemSet({kMarkup}, std::vector<ns::Integer>{0, 2, -1}));

    // Setting data for one type replaces the whole content, both items included, with a single
    // item.
    board->setData_forPasteboardType(bytes("<p>"), ui::UTTypeHTML);
    EXPECT_EQ(board->items(), (std::vector<PasteboardItem>{{{ui::UTTypeHTML, bytes("<p>")}}}));
    board->setValue_forPasteboardType(ns::Id(), ui::UTTypeHTML);
    EXPECT_EQ(board->numberOfItems(), 0) << "a nil value leaves no item";
}

TEST_F(PasteboardTest, NamedPasteboardsAreSeparateFromTheGeneralOneAndCanBeRemoved) {
    // Without the create flag an unknown name gives null and leaves nothing behind.
    EXPECT_EQ(Pasteboard::pasteboardWithName_create(u"find", false), nullptr);
    auto find = Pasteboard::pasteboardWithName_create(u"find", true);
    ASSERT_NE(find, nullptr);
    EXPECT_EQ(Pasteboard::pasteboardWithName_create(u"find", false), find);
    EXPECT_EQ(Pasteboard::pasteboardWithName_create(ui::UIPasteboardNameGeneral, false), board);
    EXPECT_NE(Pasteboard::pasteboardWithUniqueName()->name(), Pasteboard::pasteboardWithUniqueName()->name());

    find->setString(u"needle");
    EXPECT_FALSE(board->hasStrings());
    // Each pasteboard keeps its own count, so a write to one leaves the other at 0.
    EXPECT_EQ(find->changeCount(), 1);
    EXPECT_EQ(board->changeCount(), 0);

    ns::testing::NotificationRecorder notes({ui::UIPasteboardRemovedNotification});
    Pasteboard::removePasteboardWithName(u"find");
    // Removing the general pasteboard is ignored and posts nothing, hence one notification for two
    // calls.
    Pasteboard::removePasteboardWithName(ui::UIPasteboardNameGeneral);
    ASSERT_EQ(notes.notifications().size(), 1u);
    EXPECT_EQ(notes.notifications()[0].object().object(), find);
    EXPECT_EQ(Pasteboard::pasteboardWithName_create(u"find", false), nullptr);
    EXPECT_EQ(Pasteboard::generalPasteboard(), board) << "the general pasteboard stays";
}

TEST_F(PasteboardTest, AResetLeavesAnEmptyGeneralPasteboardAndNoNamedOnes) {
    board->setString(u"left over");
    Pasteboard::pasteboardWithName_create(u"find", true);
    // The test still holds the old board, so it stays alive and the new one cannot reuse its
    // address; the inequality below therefore really shows a new object.
    ns::SharedInstances::resetAll();
    auto fresh = Pasteboard::generalPasteboard();
    EXPECT_NE(fresh, board);
    EXPECT_EQ(fresh->numberOfItems(), 0);
    EXPECT_EQ(fresh->changeCount(), 0);
    EXPECT_EQ(Pasteboard::pasteboardWithName_create(u"find", false), nullptr);
}

}  // namespace
