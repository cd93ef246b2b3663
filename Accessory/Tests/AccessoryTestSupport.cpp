/*
 * Sets up what the bar's tests share, and undoes it afterwards. SetUp installs the editor's fakes,
 * a bundle of links in the sandbox and the recording environment. A test then picks a device with
 * useScreen and calls bind, in that order, because the editor takes the screen's bounds as its
 * frame. bind joins editor, page, constraint and bar, and the keyboard helpers need the editor it
 * made. The fakes, the paragraph style provider and the environment are shared beyond one test, so
 * TearDown withdraws them.
 */
#include "Accessory/Tests/AccessoryTestSupport.hpp"

#include "Platform/Foundation/Runtime/NotificationCenter.hpp"
#include "Platform/Foundation/Services/Bundle.hpp"
#include "Platform/Foundation/Values/Clock.hpp"
#include "Platform/Testing/MissingTextsCheck.hpp"
#include "Platform/Testing/TestFiles.hpp"
#include "Platform/Text/ParagraphStyle.hpp"
#include "Platform/UI/Keyboard.hpp"
#include "Platform/UI/Storyboard.hpp"
#include "Platform/UI/Window.hpp"

#include <filesystem>

void RecordingEnvironment::reportCategory_action_label_value(const ns::String& category, const ns::String& action,
                                                             const ns::String& label, std::optional<ns::Integer> value) {
    // Gives "category/action/label", as in "EDIT/EDIT_QuickControls/open"; a fourth part follows
    // only when there is a value.
    std::string line = std::string(category.UTF8String()) + "/" + action.UTF8String() + "/" + label.UTF8String();
    if (value) line += "/" + std::to_string(*value);
    reports.push_back(line);
}

namespace {

// The size goes into the name, so 300 x 150 registers "RecordingPanel300x150". Sizes that round to
// the same whole points share a name.
ns::String nibFor(double width, double height) {
    const ns::String name = ns::stringWithFormat("RecordingPanel%.0fx%.0f", width, height);
    ui::Nib::registerNib(name, [width, height](const ns::ObjectPtr&) {
        return ui::View::viewWithFrame(ui::MakeRect(0, 0, width, height));
    });
    return name;
}

}  // namespace

// nibFor runs while the base class's argument is evaluated, so the nib is registered before the
// base constructor receives its name.
RecordingPanel::RecordingPanel(double width, double height, const ns::String& usageName)
    : VLNAccessoryChildViewController(nibFor(width, height), usageName) {}

// The time is noted even when there is no text view to type into.
void RecordingPanel::accButtonRepeatDo(const std::shared_ptr<ui::Control>&) {
    performedAt.push_back(ns::Clock::current().monotonicNow());
    if (auto text = pTextView()) text->replaceRange_withString_moveCursor(text->selectedRange(), u"x", 2);
}

void AccessoryTest::SetUp() {
    UITest::SetUp();
    fakes = VLNEditorFakes::install();
    VLNTextView::installDefaultParagraphStyle();
    // The bar's resources (its beep, the dictionary pages) with the app's texts.
    const std::string bundle = sandboxHome() + "/Bundle";
    for (const auto& resource : std::filesystem::directory_iterator(ACCESSORY_RESOURCES_DIR))
        ns::testing::makeLink(resource.path().string(), bundle + "/" + resource.path().filename().string());
    ns::testing::linkAppTexts(bundle);
    ns::Bundle::setMainBundlePath(ns::String(bundle));
    environment = std::make_shared<RecordingEnvironment>();
    VLNAccessoryEnvironment::set(environment);
}

// The view and bar references go first, while the environment and fakes they were used with are
// still installed; a test that never called bind has no view to remove.
void AccessoryTest::TearDown() {
    if (view) view->removeFromSuperview();
    view.reset();
    bar.reset();
    VLNAccessoryEnvironment::set(nullptr);
    ui::ParagraphStyle::setDefaultParagraphStyleProvider(nullptr);
    VLNEditorFakes::reset();
    UITest::TearDown();
}

// The profile stores portrait sizes whatever the order given: 568 x 320 becomes 320 x 568, and the
// turn to landscape makes it 568 wide again.
void AccessoryTest::useScreen(ui::UserInterfaceIdiom idiom, double width, double height) {
    ui::DeviceProfile profile = idiom == ui::UserInterfaceIdiom::Pad ? ui::DeviceProfile::tablet() : ui::DeviceProfile::phone();
    profile.portraitScreenSize = {std::min(width, height), std::max(width, height)};
    profile.portraitSafeArea = {};
    useProfile(profile);
    if (width > height) ui::Screen::mainScreen().setOrientation(ui::InterfaceOrientation::LandscapeLeft);
}

// The restore value is also the constraint's first constant, so both agree before a keyboard
// shows. A second call replaces the earlier editor.
void AccessoryTest::bind(double restoreValue) {
    if (view) view->removeFromSuperview();
    view = VLNTextView::textViewWithFrame(ui::Screen::mainScreen().bounds());
    window().addSubview(view);
    view->pEnableSelection = true;
    view->setText(ns::String(u"One two three. Four five six."));
    VLNAccessoryViewController::registerWithEditor();
    bar = VLNAccessoryViewController::getInstance();
    page = std::make_shared<RecordingPage>(view);
    bottom = ui::LayoutConstraint::constraintWithItem_attribute_relatedBy_toItem_attribute_multiplier_constant(
        view, ui::LayoutAttribute::Bottom, ui::LayoutRelation::Equal, windowPtr(), ui::LayoutAttribute::Bottom, 1, restoreValue);
    bar->setDocumentViewController(page);
    bar->setTextView_andBottomLayoutConstraint_andConstraintRestoreValue(view, bottom, restoreValue);
}

void AccessoryTest::showKeyboard() {
    driver().showKeyboard(view);
    advanceBy(0.3);
}

// Only observers are told; the keyboard itself is not moved.
void AccessoryTest::postKeyboardFrame(const ui::Rect& frame) {
    ns::Dictionary info{{ui::UIKeyboardFrameEndUserInfoKey, ns::StringFromRect(frame)},
                        {ui::UIKeyboardAnimationDurationUserInfoKey, 0.25}};
    auto& center = ns::NotificationCenter::defaultCenter();
    center.postNotificationName_object_userInfo(ui::UIKeyboardWillChangeFrameNotification, {}, info);
}

// Going through a screen point means that hit testing decides who gets the tap, not the target
// passed in.
ui::ViewPtr AccessoryTest::tapOnScreen(const ui::ViewPtr& target) {
    return driver().tapScreenPoint(target->convertPoint_toView(ui::RectCenter(target->bounds()), nullptr));
}
