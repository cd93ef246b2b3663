/*
 * Exercises controls through the driver and checks which actions, handlers and notifications a
 * user's input sets off. ControlTest shows a root controller, and place() puts a control into its
 * view so that the driver can reach it. Results are collected as strings, either by the shared
 * Target, whose methods are found by action name, or by lambdas local to a test. The driver's
 * return value tells whether the input was accepted, which is not the same as whether a value
 * changed, so the tests check both.
 */
#include "Platform/Foundation/Runtime/NotificationCenter.hpp"
#include "Platform/UI/Button.hpp"
#include "Platform/UI/GestureRecognizer.hpp"
#include "Platform/UI/Testing/UITest.hpp"
#include "Platform/UI/TextField.hpp"
#include "Platform/UI/Toolbar.hpp"
#include "Platform/UI/ValueControls.hpp"
#include "Platform/UI/ViewController.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class Target : public ui::Responder {
public:
    std::vector<std::string> calls;
    // Ties the action names to methods. Controls are given only the name, so the strings must
    // match those passed to addTarget_action_forControlEvents.
    Target() {
        registerAction(u"onTap:", &Target::onTap);
        registerAction(u"onChange:", &Target::onChange);
    }
    // Casts the sender to a View to read its tag, so this action suits only senders that are
    // views. onChange ignores its sender and can serve a bar button item as well.
    void onTap(const ns::ObjectPtr& sender) { calls.push_back("tap " + std::to_string(std::static_pointer_cast<ui::View>(sender)->tag())); }
    void onChange(const ns::ObjectPtr&) { calls.push_back("change"); }
};

class ControlTest : public ui::testing::UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        root = std::make_shared<ui::ViewController>();
        showRoot(root);
        target = std::make_shared<Target>();
    }
    // Gives the control a fixed 100 by 40 frame at the given height and returns it, so creation
    // and placing fit in one expression. Rows 50 apart do not overlap, while a second view at the
    // same y covers the first.
    template <class T>
    std::shared_ptr<T> place(std::shared_ptr<T> control, double y) {
        control->setFrame(ui::MakeRect(10, y, 100, 40));
        root->view()->addSubview(control);
        return control;
    }
    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<Target> target;
};

TEST_F(ControlTest, TapsSendTheActionsOfTheirEvents) {
    auto button = place(ui::Button::buttonWithType(ui::ButtonType::System), 100);
    button->setTag(7);
    // The action waits for the finger to lift inside the button and the handler for it to go down,
    // so one tap sets off both.
    button->addTarget_action_forControlEvents(target, u"onTap:", ui::ControlEventTouchUpInside);
    std::vector<std::string> events;
    button->addHandler_forControlEvents([&](ui::Control&) { events.push_back("down"); }, ui::ControlEventTouchDown);
    EXPECT_TRUE(driver().tap(button));
    EXPECT_EQ(target->calls, std::vector<std::string>{"tap 7"});
    EXPECT_EQ(events, std::vector<std::string>{"down"});

    struct Case {
        const char* name;
        std::function<void()> change;
    };
    // The cases run in this order on the same button. Enabled and hidden are restored after each
    // pass, but the covering view stays, and removal comes last.
    const Case refused[] = {
        {"disabled", [&] { button->setEnabled(false); }},
        {"hidden", [&] { button->setHidden(true); }},
        {"covered", [&] { place(std::make_shared<ui::View>(), 100); }},
        {"removed", [&] { button->removeFromSuperview(); }},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        c.change();
        target->calls.clear();
        EXPECT_FALSE(driver().tap(button));
        EXPECT_TRUE(target->calls.empty());
        button->setEnabled(true);
        button->setHidden(false);
    }
}

TEST_F(ControlTest, ValueControlsSendValueChangedOnlyForUserChanges) {
    auto toggle = place(std::make_shared<ui::Switch>(), 100);
    auto segments = place(std::make_shared<ui::SegmentedControl>(std::vector<ns::String>{u"A", u"B", u"C"}), 150);
    auto slider = place(std::make_shared<ui::Slider>(), 200);
    // The three controls have different types, so they are cast to the common base to share one
    // loop. The raw pointers are only borrowed from the shared_ptrs above.
    for (ui::Control* c : {static_cast<ui::Control*>(toggle.get()), static_cast<ui::Control*>(segments.get()),
                           static_cast<ui::Control*>(slider.get())})
        c->addTarget_action_forControlEvents(target, u"onChange:", ui::ControlEventValueChanged);

    toggle->setOn(true);
    segments->setSelectedSegmentIndex(1);
    slider->setValue(0.5f);
    EXPECT_TRUE(target->calls.empty()) << "values set in code send nothing";

    EXPECT_TRUE(driver().tap(toggle));
    EXPECT_FALSE(toggle->isOn());
    // The tap lands and returns true although it sends nothing. With the switch, segment 2 and the
    // slider that leaves three changes; index 5 is past the last of three segments and is refused.
    EXPECT_TRUE(driver().tapSegment(segments, 1));  // already selected: no change
    EXPECT_TRUE(driver().tapSegment(segments, 2));
    EXPECT_FALSE(driver().tapSegment(segments, 5));
    EXPECT_TRUE(driver().slide(slider, 7.0f));
    EXPECT_EQ(slider->value(), 1.0f) << "clamped to the maximum";
    EXPECT_EQ(target->calls, (std::vector<std::string>{"change", "change", "change"}));
    EXPECT_EQ(segments->selectedSegmentIndex(), 2);
}

TEST_F(ControlTest, SliderDragsInPhasesStepperPressesAndDisabledSegments) {
    auto slider = place(std::make_shared<ui::Slider>(), 100);
    slider->setMaximumValue(10);
    std::vector<std::string> phases;
    slider->addHandler_forControlEvents(
        [&phases](ui::Control& sender) {
            auto& moved = static_cast<ui::Slider&>(sender);
            // Indexed by the number of the touch phase, so the order of these names must match the
            // enum's.
            const char* names[] = {"none", "began", "moved", "stationary", "ended", "cancelled"};
            phases.push_back(std::string(names[static_cast<int>(moved.touchPhase())]) + " " +
                             std::to_string(static_cast<int>(moved.value())));
        },
        ui::ControlEventValueChanged);
    EXPECT_FALSE(driver().slideTo(slider, 3)) << "no finger on the thumb";
    EXPECT_TRUE(driver().slideBegin(slider, 2));
    EXPECT_FALSE(driver().slideBegin(slider, 2)) << "one drag at a time";
    // 40 lies beyond the maximum of 10 and is clamped, so the handler logs "moved 10", and lifting
    // the finger repeats the value as "ended 10".
    EXPECT_TRUE(driver().slideTo(slider, 40));
    EXPECT_TRUE(driver().slideEnd(slider));
    EXPECT_FALSE(driver().slideEnd(slider));
    EXPECT_EQ(phases, (std::vector<std::string>{"began 2", "moved 10", "ended 10"}));
    EXPECT_EQ(slider->touchPhase(), ui::Slider::TouchPhase::None);

    auto stepper = place(std::make_shared<ui::Stepper>(), 150);
    stepper->setMaximumValue(4);
    stepper->setValue(3);
    stepper->addTarget_action_forControlEvents(target, u"onChange:", ui::ControlEventValueChanged);
    // Goes from 3 to 4 and sends a change. The next press is accepted but stays at 4 in silence,
    // and the step back to 3 sends the second change. The slider above logs to its own vector, so
    // only the stepper counts here.
    EXPECT_TRUE(driver().step(stepper, 1));
    EXPECT_EQ(stepper->value(), 4);
    EXPECT_TRUE(driver().step(stepper, 1));  // at the maximum: nothing changes, nothing is sent
    EXPECT_TRUE(driver().step(stepper, -1));
    EXPECT_EQ(stepper->value(), 3);
    EXPECT_EQ(target->calls, (std::vector<std::string>{"change", "change"}));

    auto segments = place(std::make_shared<ui::SegmentedControl>(std::vector<ns::String>{u"A", u"B", u"C"}), 200);
    // A disabled segment refuses the tap while its neighbours and the control stay enabled;
    // enabling it again makes the same tap succeed.
    segments->setEnabled_forSegmentAtIndex(false, 2);
    EXPECT_FALSE(driver().tapSegment(segments, 2));
    segments->setEnabled_forSegmentAtIndex(true, 2);
    EXPECT_TRUE(driver().tapSegment(segments, 2));
    EXPECT_EQ(segments->selectedSegmentIndex(), 2);
}

class RefusingDigits : public ui::TextFieldDelegate {
public:
    bool textField_shouldChangeCharactersInRange_replacementString(ui::TextField&, ns::Range, const ns::String& s) override {
        // Looks only at replacements of length one, so "7" is refused while a longer string such
        // as "12" would pass. That is enough here because the driver enters text one character at
        // a time.
        return !(s.length() == 1 && s.characterAtIndex(0) >= u'0' && s.characterAtIndex(0) <= u'9');
    }
    bool textFieldShouldReturn(ui::TextField& field) override {
        // Giving up first responder ends the editing, which is where the final "end" event comes
        // from.
        field.resignFirstResponder();
        return false;
    }
};

TEST_F(ControlTest, TypingGoesThroughTheDelegateAndSendsEditingEvents) {
    auto field = place(std::make_shared<ui::TextField>(), 100);
    auto delegate = std::make_shared<RefusingDigits>();
    field->setDelegate(delegate);
    std::vector<std::string> events;
    field->addHandler_forControlEvents([&](ui::Control&) { events.push_back("begin"); }, ui::ControlEventEditingDidBegin);
    field->addHandler_forControlEvents([&](ui::Control&) { events.push_back("changed"); }, ui::ControlEventEditingChanged);
    field->addHandler_forControlEvents([&](ui::Control&) { events.push_back("end"); }, ui::ControlEventEditingDidEnd);
    int notes = 0;
    // Passing the field as the object limits the count to notifications about this field.
    auto token = ns::NotificationCenter::defaultCenter().addObserverForName_object_usingBlock(
        ui::UITextFieldTextDidChangeNotification, field, [&](const ns::Notification&) { ++notes; });

    // Typing stops at the first refusal: "a" goes in, "1" is refused and the "b" after it is not
    // tried.
    EXPECT_FALSE(driver().typeText(field, u"a1b")) << "the delegate refuses the digit";
    EXPECT_EQ(field->text(), ns::String(u"a"));
    EXPECT_TRUE(driver().typeText(field, u"b😀"));
    EXPECT_EQ(field->text(), ns::String(u"ab😀"));
    EXPECT_TRUE(field->deleteBackward());
    EXPECT_EQ(field->text(), ns::String(u"ab")) << "a surrogate pair goes at once";
    EXPECT_TRUE(driver().pressReturn(field));
    EXPECT_FALSE(field->isEditing());
    // Four changes: "a", "b", the emoji and its deletion. The second round of typing continues the
    // same editing session, so "begin" appears once.
    EXPECT_EQ(events, (std::vector<std::string>{"begin", "changed", "changed", "changed", "changed", "end"}));
    EXPECT_EQ(notes, 4);
}

TEST_F(ControlTest, BarButtonItemsAndGesturesReachTheirTargets) {
    auto toolbar = place(std::make_shared<ui::Toolbar>(), 600);
    auto save = ui::BarButtonItem::initWithTitle_style_target_action(u"Save", ui::BarButtonItemStyle::Done, target, ns::String(u"onChange:"));
    auto space = ui::BarButtonItem::fixedSpace(20);
    // Both items go in with one call, which counts as one update. The fixed space takes part in
    // the layout but cannot be tapped.
    toolbar->setItems({space, save});
    EXPECT_EQ(toolbar->itemUpdateCount(), 1);
    EXPECT_EQ(toolbar->items().size(), 2u);
    EXPECT_FALSE(driver().tapBarButtonItem(space));
    EXPECT_TRUE(driver().tapBarButtonItem(save));
    save->setEnabled(false);
    EXPECT_FALSE(driver().tapBarButtonItem(save));
    EXPECT_EQ(target->calls, std::vector<std::string>{"change"});

    auto page = place(std::make_shared<ui::View>(), 300);
    std::vector<std::string> gestures;
    auto swipe = std::make_shared<ui::SwipeGestureRecognizer>([&](ui::GestureRecognizer&) { gestures.push_back("swipe left"); });
    // The recognizer answers to this direction only, so the swipe to the right returns false and
    // leaves the list empty.
    swipe->direction = ui::SwipeDirectionLeft;
    page->addGestureRecognizer(swipe);
    EXPECT_FALSE(driver().swipe(page, ui::SwipeDirectionRight));
    EXPECT_TRUE(driver().swipe(page, ui::SwipeDirectionLeft));
    EXPECT_EQ(gestures, std::vector<std::string>{"swipe left"});
}

}  // namespace
