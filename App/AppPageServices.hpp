// What a page asks above itself inside an app run: the root screen's
// answers, the shared accessory bar bound to the text page on screen (bound
// again whenever another text page binds it) with the page's text, caret and
// scroll events, and the user's corpus fed from the page's loads and saves.
#pragma once

#include "Shell/Root/VLNRootPageServices.hpp"

namespace velmora {

class AppPageServices final : public VLNRootPageServices {
public:
    using VLNRootPageServices::VLNRootPageServices;

    void setDocumentViewController(VLNTextDocumentViewController* page) override;
    void setTextView_andBottomLayoutConstraint_andConstraintRestoreValue(VLNTextView& view,
                                                                        const std::shared_ptr<ui::LayoutConstraint>& constraint,
                                                                        double restoreValue) override;
    // Events of a text view the bar does not serve (a page off screen) are dropped.
    void textViewDidChange(VLNTextView& view) override;
    void textViewDidChangeSelection(VLNTextView& view) override;
    void scrollViewDidScroll(ui::ScrollView& view) override;
    bool isKeyboardMoving() const override;
    bool pNextResponderIsSearchBar() const override;
    bool canEndEditing() const override;

    void addTextToCorpus(const ns::String& text) override;
};

}  // namespace velmora
