/*
 * Runs the shared menu controller against a responder chain made of an editor view inside a page
 * controller, and checks what it offers, when it refuses to show, what it posts and what a tap
 * sends. The fixture makes the editor first responder and points the menu at it. Two flags, the
 * editor's suggesting and the page's handlesSelectAll, change what the chain accepts; a test sets
 * them and then shows or updates the menu. Handlers write to the file-wide events and lastSender,
 * which outlive a single test, so SetUp clears both.
 */
#include "Platform/UI/MenuController.hpp"

#include "Platform/Foundation/Runtime/NotificationCenter.hpp"
#include "Platform/Testing/NotificationRecorder.hpp"
#include "Platform/Testing/Printers.hpp"
#include "Platform/UI/Testing/UITest.hpp"
#include "Platform/UI/ViewController.hpp"
#include "Platform/UI/Window.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ui::MenuController;
using ui::MenuItem;

// What ran, in order: "copy:" and so on, and "hidden" when the menu went.
std::vector<std::string> events;
ns::ObjectPtr lastSender;

// An editor that, while a suggestion list owns the menu, offers nothing but
// the suggestion slots; otherwise copy, paste and select.
class Editor : public ui::View {
public:
    // No responder here registers "define:", which the Define item of the fixture relies on to
    // stay out of the menu.
    Editor() : ui::View(ui::MakeRect(0, 0, 300, 200)) {
        registerAction(u"copy:", &Editor::record<0>);
        registerAction(u"paste:", &Editor::record<1>);
        registerAction(u"select:", &Editor::record<2>);
        registerAction(u"suggestion_0:", &Editor::record<3>);
        registerAction(u"suggestion_1:", &Editor::record<4>);
    }
    // Focus needs a window, so SetUp has to add the editor to the shown page before it asks for
    // first responder.
    bool canBecomeFirstResponder() const override { return window() != nullptr; }
    bool canPerformAction_withSender(const ns::String& action, const ns::ObjectPtr& sender) const override {
        // The prefix alone decides here, not the registered handlers: "copy:" is refused although
        // it has one, and a "suggestion_2:" would be accepted although it has none.
        if (suggesting) return action.hasPrefix(u"suggestion_");
        return ui::View::canPerformAction_withSender(action, sender);
    }
    bool suggesting = false;

private:
    // A handler receives the sender but not the action's name, so each action gets its own
    // instantiation. N must match the position in names: record<3> is registered for
    // "suggestion_0:" and logs names[3].
    template <int N>
    void record(const ns::ObjectPtr& sender) {
        static const char* const names[] = {"copy:", "paste:", "select:", "suggestion_0:", "suggestion_1:"};
        events.push_back(names[N]);
        lastSender = sender;
    }
};

// The page above the editor handles Select All for it, while it is willing.
class Page : public ui::ViewController {
public:
    Page() { registerAction(u"selectAll:", &Page::selectAll); }
    void selectAll(const ns::ObjectPtr& sender) {
        events.push_back("selectAll:");
        lastSender = sender;
    }
    bool canPerformAction_withSender(const ns::String& action, const ns::ObjectPtr& sender) const override {
        // The flag withdraws "selectAll:" alone; other actions still get the base class's answer.
        return (handlesSelectAll || action != u"selectAll:") && ui::ViewController::canPerformAction_withSender(action, sender);
    }
    bool handlesSelectAll = true;
};

std::vector<std::string> titlesOf(const std::vector<ui::MenuItemPtr>& items) {
    std::vector<std::string> titles;
    for (const auto& item : items) titles.push_back(item->title().UTF8String());
    return titles;
}

// The members are public because the arrange functions of the hidden cases are not members and
// reach them through a reference to the test.
class MenuControllerTest : public ui::testing::UITest {
public:
    void SetUp() override {
        UITest::SetUp();
        events.clear();
        lastSender.reset();
        page = std::make_shared<Page>();
        showRoot(page);
        editor = std::make_shared<Editor>();
        page->view()->addSubview(editor);
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with a
        // chain that does not start at the editor.
        ASSERT_TRUE(editor->becomeFirstResponder());
        menu = MenuController::sharedMenuController();
        // The first two actions have handlers in the editor, the third has none anywhere, so three
        // items are set but at most two can show.
        menu->setMenuItems({std::make_shared<MenuItem>(u"house", u"suggestion_0:"),
                            std::make_shared<MenuItem>(u"horse", u"suggestion_1:"),
                            std::make_shared<MenuItem>(u"Define", u"define:")});
        menu->setTargetRect_inView(ui::MakeRect(10, 10, 40, 20), editor);
    }
    std::shared_ptr<Page> page;
    std::shared_ptr<Editor> editor;
    std::shared_ptr<MenuController> menu;
};

TEST_F(MenuControllerTest, OffersTheCommandsTheResponderChainCanPerform) {
    struct Case {
        const char* name;
        bool suggesting;
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        // Standard commands first, custom items after; nobody performs "define:".
        {"standard menu", false, {"Copy", "Paste", "Select", "Select All", "house", "horse"}},
        // The editor refuses the standard ones, and the page's Select All is
        // found by walking on past the editor.
        {"suggestions own the menu", true, {"Select All", "house", "horse"}},
    };
    // Each round ends with the menu hidden, so the next one builds its list from the new flag
    // instead of finding the menu already up.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        editor->suggesting = c.suggesting;
        menu->setMenuVisible_animated(true, true);
        EXPECT_TRUE(menu->isMenuVisible());
        EXPECT_EQ(titlesOf(menu->shownItems()), c.shown);
        menu->setMenuVisible(false);
        EXPECT_TRUE(menu->shownItems().empty());
    }
}

// A row pairs a test name with the step that takes away a condition for showing. The step is a
// plain function pointer, so its lambda can capture nothing and gets the test as an argument.
struct HiddenCase {
    const char* name;
    void (*arrange)(MenuControllerTest& test);
};

class MenuControllerHiddenTest : public MenuControllerTest, public ::testing::WithParamInterface<HiddenCase> {};

TEST_P(MenuControllerHiddenTest, StaysHiddenWithoutAPlaceToPointAtOrACommandToOffer) {
    // Recording starts before the case is arranged. Not even the "will show" notification may
    // appear: the menu must decide to stay hidden before it announces anything.
    ns::testing::NotificationRecorder notes(
        {ui::UIMenuControllerWillShowMenuNotification, ui::UIMenuControllerDidShowMenuNotification});
    GetParam().arrange(*this);
    menu->setMenuVisible(true);
    EXPECT_FALSE(menu->isMenuVisible());
    EXPECT_TRUE(menu->shownItems().empty());
    EXPECT_TRUE(notes.empty());
}

const HiddenCase kHiddenCases[] = {
    {"NoTargetView",
     [](MenuControllerTest& test) { test.menu->setTargetRect_inView(ui::MakeRect(0, 0, 1, 1), nullptr); }},
    {"TargetViewOutsideTheWindow", [](MenuControllerTest& test) { test.editor->removeFromSuperview(); }},
    {"NothingPerformable",
     [](MenuControllerTest& test) {
         // Three sources of commands have to be closed: suggesting removes Copy, Paste and Select,
         // the page's flag removes Select All, and the new list removes the suggestion items,
         // which the editor would still accept.
         test.editor->suggesting = true;
         test.page->handlesSelectAll = false;
         test.menu->setMenuItems({std::make_shared<MenuItem>(u"Define", u"define:")});
     }},
};

// The row's name becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, MenuControllerHiddenTest, ::testing::ValuesIn(kHiddenCases),
                         [](const ::testing::TestParamInfo<HiddenCase>& row) { return std::string(row.param.name); });

TEST_F(MenuControllerTest, ShowingAndHidingPostTheirNotificationsOnce) {
    // Passing the menu as the object limits the recording to notifications posted by this menu.
    ns::testing::NotificationRecorder notes(
        {ui::UIMenuControllerWillShowMenuNotification, ui::UIMenuControllerDidShowMenuNotification,
         ui::UIMenuControllerWillHideMenuNotification, ui::UIMenuControllerDidHideMenuNotification},
        ns::Id(menu));
    menu->setMenuVisible(true);
    menu->setMenuVisible_animated(true, true);  // already up
    menu->setMenuVisible(false);
    menu->setMenuVisible(false);  // already down
    EXPECT_EQ(notes.names(),
              (std::vector<std::string>{"UIMenuControllerWillShowMenuNotification",
                                        "UIMenuControllerDidShowMenuNotification",
                                        "UIMenuControllerWillHideMenuNotification",
                                        "UIMenuControllerDidHideMenuNotification"}));
}

TEST_F(MenuControllerTest, ATapSendsTheActionWithTheMenuAsSenderThenHidesTheMenu) {
    // The observer writes to the same list as the action handlers, so one comparison proves that
    // the action ran before the menu was gone.
    auto token = ns::NotificationCenter::defaultCenter().addObserverForName_object_usingBlock(
        ui::UIMenuControllerDidHideMenuNotification, {}, [](const ns::Notification&) { events.push_back("hidden"); });
    struct Case {
        const char* title;
        bool tapped;
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {"horse", true, {"suggestion_1:", "hidden"}},
        {"Select All", true, {"selectAll:", "hidden"}},
        {"Define", false, {}},  // offered to nobody, so not shown
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        // Needed on each round: after the "Define" case the closing setMenuVisible(false) really
        // hides the menu and logs "hidden", which would otherwise leak into a row added after it.
        events.clear();
        menu->setMenuVisible(true);
        EXPECT_EQ(driver().tapMenuItem(ns::String(c.title)), c.tapped);
        EXPECT_EQ(events, c.events);
        if (c.tapped) {
            EXPECT_FALSE(menu->isMenuVisible());
            EXPECT_EQ(lastSender, menu);
        }
        // Does nothing after a successful tap, which has already hidden the menu; it matters for a
        // row whose tap found no item.
        menu->setMenuVisible(false);
    }
    EXPECT_FALSE(driver().tapMenuItem(u"Copy")) << "no tap on a hidden menu";
}

TEST_F(MenuControllerTest, UpdateAsksTheChainAgainAndHidesWhenNothingIsLeft) {
    menu->setMenuVisible(true);
    // Copy, Paste, Select, Select All, house and horse.
    ASSERT_EQ(menu->shownItems().size(), 6u);
    editor->suggesting = true;
    // Both the chain's answers and the custom items have changed by now, yet the shown list stays
    // a snapshot until update.
    menu->setMenuItems({});
    EXPECT_EQ(menu->shownItems().size(), 6u) << "new items wait for an update";
    menu->update();
    EXPECT_EQ(titlesOf(menu->shownItems()), (std::vector<std::string>{"Select All"}));

    // Made after the first update, so it counts only what the second one posts.
    ns::testing::NotificationRecorder notes({ui::UIMenuControllerDidHideMenuNotification});
    // Select All was the last command left; without it update has an empty list and takes the menu
    // down itself.
    page->handlesSelectAll = false;
    menu->update();
    EXPECT_FALSE(menu->isMenuVisible());
    EXPECT_EQ(notes.notifications().size(), 1u);
}

}  // namespace
