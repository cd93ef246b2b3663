// What the accessory bar asks of the screens around it: the text page that
// owns the bar's text view, and the app-wide services (root screen, the
// prediction menu, the analytics facade, the dictionary). The app shell and
// the dictionary register their implementations at start; until then the
// base classes answer plainly: the page ends and begins editing on the text
// view itself, the root has no toolbar and no inset, reports go nowhere; the
// prediction menu is the dictionary's shared one.
//
// Example (a text page binding the bar):
//   bar->setDocumentViewController(page);   // a VLNAccessoryTextPage
//   bar->setTextView_andBottomLayoutConstraint_andConstraintRestoreValue(view, bottom, 0);
#pragma once

#include "Platform/Foundation/Values/Date.hpp"
#include "Platform/Foundation/Values/String.hpp"
#include "Platform/Foundation/Values/Types.hpp"

#include <memory>
#include <optional>

class VLNTextView;

namespace ui {
class View;
}

// The text page of the bar's text view (VLNTextDocumentViewController).
class VLNAccessoryTextPage {
public:
    explicit VLNAccessoryTextPage(std::weak_ptr<VLNTextView> textView = {}) : textView_(std::move(textView)) {}
    virtual ~VLNAccessoryTextPage() = default;
    // Saves and hides the keyboard; the plain page makes the view resign.
    virtual void finishEditing();
    // Shows the keyboard; the plain page makes the view first responder.
    virtual void beginEditing();
    // The page's view, laid out after the bar moved the text's bottom edge;
    // the plain page answers the text view's superview.
    virtual std::shared_ptr<ui::View> view();
    // VLNRootViewController::disableToolbar: on the page's root screen,
    // reached through the page services the root registers (nothing
    // happens while none is registered).
    virtual void disableRootToolbar(bool disable);
    // The dates of the storage file the page's document is linked to; nil
    // when it is linked to none (not saved).
    struct LinkedFileDates {
        std::optional<ns::Date> created, modified;
    };
    virtual std::optional<LinkedFileDates> linkedFileDates() const { return std::nullopt; }

protected:
    std::shared_ptr<VLNTextView> textView() const { return textView_.lock(); }

private:
    std::weak_ptr<VLNTextView> textView_;
};

// The app-wide services the bar calls.
class VLNAccessoryEnvironment {
public:
    virtual ~VLNAccessoryEnvironment() = default;
    // The bottom safe-area inset of the root screen's view.
    virtual double rootBottomSafeAreaInset() const { return 0; }
    // VLNDictionaryPredictionMenu::updateMenu: with the text view (the shared menu).
    virtual void updatePredictionMenu(VLNTextView& textView);
    // VLNDictionaryPredictionMenu::prepareMenuForSizeChange (the shared menu).
    virtual void prepareMenuForSizeChange();
    // VLNAnalytics::reportCategory:action:label:value: (value nil: none given).
    virtual void reportCategory_action_label_value(const ns::String& category, const ns::String& action,
                                                   const ns::String& label, std::optional<ns::Integer> value) {
        (void)category, (void)action, (void)label, (void)value;
    }
    // VLNDictionary::handleMemoryWarning of the shared dictionary: its word
    // database, corpus and online dictionary release memory, the lookup cache
    // empties.
    virtual void dictionaryHandleMemoryWarning();

    // Never null: the registered implementation or the base class.
    static VLNAccessoryEnvironment& current();
    // Null restores the base class.
    static void set(std::shared_ptr<VLNAccessoryEnvironment> environment);
};
