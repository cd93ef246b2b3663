// The delegate answers a text page gives its editor: every change is put to
// the editor's typing rules first, and selection and text changes reach the
// editor's bookkeeping. Scripted sessions and tests use it where no text
// page is on screen.
//
// Example:
//   auto delegate = std::make_shared<VLNTextViewTypingDelegate>(view);
//   view->setDelegate(delegate);   // held weakly: keep `delegate` alive
#pragma once

#include "Editor/TextView/VLNTextView.hpp"

#include <functional>
#include <memory>

class VLNTextViewTypingDelegate : public ui::TextViewDelegate {
public:
    explicit VLNTextViewTypingDelegate(const std::shared_ptr<VLNTextView>& view) : view_(view) {}

    bool textView_shouldChangeTextInRange_replacementText(ui::TextView&, ns::Range range, const ns::String& text) override {
        auto view = view_.lock();
        return !view || view->shouldChangeTextInRange_replacementText(range, text);
    }
    void textViewDidChange(ui::TextView&) override {
        ++changes;
        if (auto view = view_.lock()) view->changedText();
    }
    void textViewDidChangeSelection(ui::TextView&) override {
        if (auto view = view_.lock()) view->changedSelection();
    }

    // How often the text was reported changed.
    int changes = 0;

private:
    std::weak_ptr<VLNTextView> view_;
};
