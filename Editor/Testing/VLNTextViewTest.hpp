// The fixture of the editor's text-view tests: the UI fixture, the recording
// service fakes and the settings defaults, the editor's paragraph style as
// the app's default, and a 320 x 480 editor in the key window.
#pragma once

#include "Editor/Testing/VLNEditorFakes.hpp"
#include "Editor/TextView/VLNTextView.hpp"
#include "Platform/Text/ParagraphStyle.hpp"
#include "Platform/UI/Testing/UITest.hpp"
#include "Platform/UI/Window.hpp"

// What the editor appends to a text it keeps as markup, as the tests spell it.
inline const ns::String cMarkdownMarker = u"\n\n<!-- orvanto Velmora Markdown - DO _NOT_ REMOVE! -->";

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
