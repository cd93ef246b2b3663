/*
 * Checks how an action sent without a target travels the responder chain, and when a field may be
 * first responder. Three small classes handle one action each and write a name to the shared
 * `handledBy` list, so a test sees where the action stopped. The fixture nests the field in a
 * container, the container in the page's view, and sets the delegate on the shared application,
 * which gives the chain a handler at its start, middle and end.
 */
#include "Platform/UI/Application.hpp"
#include "Platform/UI/Testing/UITest.hpp"
#include "Platform/UI/TextField.hpp"
#include "Platform/UI/ViewController.hpp"
#include "Platform/UI/Window.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Lives at file scope because the handlers of three unrelated classes write to it. It has to be
// cleared before a send, or older names stay in the list.
std::vector<std::string> handledBy;

class Page : public ui::ViewController {
public:
    Page() { registerAction(u"save:", &Page::save); }
    void save(const ns::ObjectPtr&) { handledBy.push_back("page"); }
};

class Field : public ui::TextField {
public:
    Field() { registerAction(u"paste:", &Field::paste); }
    void paste(const ns::ObjectPtr&) { handledBy.push_back("field"); }
};

class AppDelegate : public ui::Responder, public ui::ApplicationDelegate {
public:
    AppDelegate() { registerAction(u"showHelp:", &AppDelegate::showHelp); }
    void showHelp(const ns::ObjectPtr&) { handledBy.push_back("delegate"); }
};

class ResponderTest : public ui::testing::UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        handledBy.clear();
        page = std::make_shared<Page>();
        showRoot(page);
        container = std::make_shared<ui::View>(ui::MakeRect(0, 100, 375, 100));
        field = std::make_shared<Field>();
        field->setFrame(ui::MakeRect(10, 10, 200, 30));
        container->addSubview(field);
        page->view()->addSubview(container);
        delegate = std::make_shared<AppDelegate>();
        ui::Application::sharedApplication().setDelegate(delegate);
    }
    std::shared_ptr<Page> page;
    std::shared_ptr<ui::View> container;
    std::shared_ptr<Field> field;
    std::shared_ptr<AppDelegate> delegate;
};

TEST_F(ResponderTest, ActionSentToNilReachesTheFirstResponderThatHandlesIt) {
    ASSERT_TRUE(field->becomeFirstResponder());
    struct Case {
        const char* action;
        bool handled;
        const char* by;
    };
    const Case cases[] = {
        {"paste:", true, "field"},        // the first responder itself
        {"save:", true, "page"},          // up through the superviews to the controller
        {"showHelp:", true, "delegate"},  // past the window and the application
        {"frobnicate:", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        handledBy.clear();
        // With a null target the search starts at the field. "save:" is not registered there, so
        // it climbs by way of the container to the page. An unhandled action returns false and
        // leaves the list empty.
        bool handled = ui::Application::sharedApplication().sendAction_to_from_forEvent(ns::String(c.action), nullptr, nullptr);
        EXPECT_EQ(handled, c.handled);
        EXPECT_EQ(handledBy, c.handled ? std::vector<std::string>{c.by} : std::vector<std::string>{});
    }
}

TEST_F(ResponderTest, FirstResponderFoundThroughACategoryActionIsNilWhenNoneIs) {
    // The toolkit finds the first responder by sending an action every responder handles.
    static std::weak_ptr<ui::Responder> found;
    // The lambda captures nothing, which works because `found` is static. Being weak, `found` does
    // not keep the responder alive.
    ui::Responder::addCategoryAction(u"findFirstResponderForTest:", [](ui::Responder& receiver, const ns::ObjectPtr&) {
        found = std::static_pointer_cast<ui::Responder>(receiver.shared_from_this());
    });
    auto current = [] {
        // Without the reset, a send that no responder receives would give back the answer of the
        // call before.
        found.reset();
        ui::Application::sharedApplication().sendAction_to_from_forEvent(u"findFirstResponderForTest:", nullptr, nullptr);
        return found.lock();
    };
    EXPECT_EQ(current(), nullptr);
    field->becomeFirstResponder();
    EXPECT_EQ(current(), field);
    field->resignFirstResponder();
    EXPECT_EQ(current(), nullptr);
}

TEST_F(ResponderTest, OnlyAFieldInTheWindowCanBecomeFirstResponder) {
    // This field has no superview and so no window to be first responder in.
    auto loose = std::make_shared<Field>();
    EXPECT_FALSE(loose->becomeFirstResponder());
    ASSERT_TRUE(field->becomeFirstResponder());
    // Takes the field out along with its container: the resignation must also reach views below
    // the removed one.
    container->removeFromSuperview();
    EXPECT_FALSE(field->isFirstResponder()) << "leaving the window resigns";
    EXPECT_EQ(ui::Responder::currentFirstResponder(), nullptr);
}

}  // namespace
