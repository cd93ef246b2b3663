// The text page's side of a drop: the keyboard of the page on screen is
// closed by ending its editing (when the bar lets editing end) and opened
// again by beginning it, as the accessory bar and the page do for the
// keyboard's own buttons. The root screen adds page swiping on top.
#pragma once

#include "Editor/TextView/VLNTextDropServices.hpp"

class VLNTextDocumentViewController;

class VLNTextPageDropServices : public VLNTextDropServices {
public:
    void closeKeyboard(VLNTextView& view) override;
    void beginEditingOfPageWithTextView(VLNTextView& view) override;

protected:
    // The page on screen when it is a text page showing `view`; else nil.
    static VLNTextDocumentViewController* currentTextPageWithTextView(const VLNTextView& view);
};
