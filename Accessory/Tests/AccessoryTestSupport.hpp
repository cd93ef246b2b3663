// The fixture of the accessory bar's tests: the UI fixture with the editor's
// fakes, a recording environment (analytics, prediction menu, memory
// warnings) and page, a device of a chosen idiom and screen size, and an
// editor filling the screen that the shared bar serves, with its bottom
// constraint. A recording panel of a chosen size stands in for real panels.
#pragma once

#include "Accessory/Bar/VLNAccessoryEnvironment.hpp"
#include "Accessory/Bar/VLNAccessoryViewController.hpp"
#include "Accessory/Panels/VLNAccessoryChildViewController.hpp"
#include "Editor/Testing/VLNEditorFakes.hpp"
#include "Editor/TextView/VLNTextView.hpp"
#include "Platform/UI/Testing/UITest.hpp"
#include "Platform/UI/Window.hpp"

#include <optional>
#include <string>
#include <vector>

class RecordingEnvironment : public VLNAccessoryEnvironment {
public:
    std::vector<std::string> reports;
    int menuUpdates = 0;
    int memoryWarnings = 0;
    double safeAreaInset = 0;
    double rootBottomSafeAreaInset() const override { return safeAreaInset; }
    void updatePredictionMenu(VLNTextView&) override { ++menuUpdates; }
    void reportCategory_action_label_value(const ns::String& category, const ns::String& action, const ns::String& label,
                                           std::optional<ns::Integer> value) override;
    void dictionaryHandleMemoryWarning() override { ++memoryWarnings; }
};

class RecordingPage : public VLNAccessoryTextPage {
public:
    using VLNAccessoryTextPage::VLNAccessoryTextPage;
    int finishes = 0;
    std::vector<bool> toolbarDisabled;
    void finishEditing() override {
        ++finishes;
        VLNAccessoryTextPage::finishEditing();
    }
    void disableRootToolbar(bool disable) override { toolbarDisabled.push_back(disable); }
};

// A panel that records its hooks and triggers; its held buttons type "x".
class RecordingPanel : public VLNAccessoryChildViewController {
public:
    // A panel whose view is width x height (its own nib).
    RecordingPanel(double width, double height, const ns::String& usageName = u"EDIT_Test");
    std::vector<std::string> calls;
    void willOpen() override { calls.push_back("willOpen"); }
    void didOpen() override { calls.push_back("didOpen"); }
    void willClose() override { calls.push_back("willClose"); }
    void textViewDidChange(VLNTextView&) override { calls.push_back("textViewDidChange"); }
    void textViewDidChangeSelection(VLNTextView&) override { calls.push_back("textViewDidChangeSelection"); }
    void accButtonRepeatDo(const std::shared_ptr<ui::Control>&) override;
    std::vector<double> performedAt;
};

class AccessoryTest : public ui::testing::UITest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A phone or pad of that screen size (points, as oriented now).
    void useScreen(ui::UserInterfaceIdiom idiom, double width, double height);
    // The editor fills the screen in the key window; the bar serves it.
    void bind(double restoreValue = 0);
    void showKeyboard();
    // A keyboard frame as the platform would post it before a change.
    void postKeyboardFrame(const ui::Rect& frame);
    // Taps the centre of a view wherever it is on screen.
    ui::ViewPtr tapOnScreen(const ui::ViewPtr& target);

    VLNEditorFakes::Installed fakes;
    std::shared_ptr<RecordingEnvironment> environment;
    std::shared_ptr<RecordingPage> page;
    std::shared_ptr<VLNTextView> view;
    std::shared_ptr<ui::LayoutConstraint> bottom;
    std::shared_ptr<VLNAccessoryViewController> bar;
};
