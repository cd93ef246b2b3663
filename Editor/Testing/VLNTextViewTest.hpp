// The fixture of the editor's text-view tests: the UI fixture, the recording
// service fakes and the settings defaults, the editor's paragraph style as
// the app's default, and a 320 x 480 editor in the key window.
#pragma once

#include "Editor/Testing/VLNEditorFakes.hpp"
#include "Editor/TextView/VLNTextView.hpp"
#include "Platform/Text/ParagraphStyle.hpp"
#include "Platform/UI/Testing/UITest.hpp"
#include "Platform/UI/Window.hpp"

class VLNTextViewTest : public ui::testing::UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        fakes = VLNEditorFakes::install();
        VLNTextView::installDefaultParagraphStyle();
        view = VLNTextView::textViewWithFrame(ui::MakeRect(0, 0, 320, 480));
        window().addSubview(view);
    }
    void TearDown() override {
        view->removeFromSuperview();
        view.reset();
        ui::ParagraphStyle::setDefaultParagraphStyleProvider(nullptr);
        VLNEditorFakes::reset();
        UITest::TearDown();
    }

    VLNEditorFakes::Installed fakes;
    std::shared_ptr<VLNTextView> view;
};
