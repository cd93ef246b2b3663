// What a page controller asks of the subsystems above it: the root screen
// (toolbar, save-as, change notice, system search), the accessory bar that
// follows the keyboard, and the user's text corpus. Those subsystems
// register their implementation at start; until then the base class gives
// the plain answers (the keyboard never moves, the bar lets editing end).
//
// Example (app shell at start):
//   VLNPageServicesRegistry::setShared(std::make_shared<VLNRootPageServices>());
#pragma once

#include "Platform/Foundation/Services/URL.hpp"
#include "Platform/Foundation/Values/String.hpp"
#include "Platform/Text/Color.hpp"

#include <memory>
#include <optional>

class VLNDocumentViewController;
class VLNTextDocumentViewController;
class VLNTextView;

namespace ui {
class LayoutConstraint;
class ScrollView;
}  // namespace ui

// Posted (object: the document) when the document store refused a save of a
// page's text; the user info holds the error under "error". The backup copy
// written before the save still holds the text.
inline const ns::String VLNDocumentStoreSaveFailedNotification = u"VLNDocumentStoreSaveFailedNotification";

// The current theme's four scroll-bar colours (VLNTheme::pScrollbar…Color).
struct VLNScrollbarColors {
    ui::ColorPtr pScrollbarLightOutlineColor;
    ui::ColorPtr pScrollbarDarkOutlineColor;
    ui::ColorPtr pScrollbarFillColor;
    ui::ColorPtr pScrollbarThumbFillColor;
};

class VLNPageServices {
public:
    virtual ~VLNPageServices() = default;

    // ---- root screen
    // VLNRootViewController::disableToolbar:
    virtual void disableToolbar(bool disable) { (void)disable; }
    // VLNRootViewController::saveDocumentWithDocumentViewController:
    virtual void saveDocumentWithDocumentViewController(VLNDocumentViewController& page) { (void)page; }
    // VLNViewController::notifyVelmoraDidChange
    virtual void notifyVelmoraDidChange() {}
    // VLNSystemSearchController::documentViewControllerWillDisappear:
    virtual void documentViewControllerWillDisappear(VLNDocumentViewController& page) { (void)page; }
    // VLNRootViewController::getCurrentDocumentViewController: the page on
    // screen; nil while no root is registered.
    virtual VLNDocumentViewController* getCurrentDocumentViewController() { return nullptr; }
    // VLNRootViewController::openShareMenuWithView: (0 opens the main list).
    virtual void openShareMenuWithView(int view) { (void)view; }
    // VLNRootViewController::showSafariControllerWithURL:alternativeURL:reopenKeyboard:
    // the in-app browser for the address; nothing without a root.
    virtual void showSafariControllerWithURL_alternativeURL_reopenKeyboard(const ns::URLPtr& url, const ns::URLPtr& alternative,
                                                                        bool reopenKeyboard) {
        (void)url, (void)alternative, (void)reopenKeyboard;
    }

    // ---- themes
    // The current theme's scroll-bar colours; nil before the first theme.
    virtual std::optional<VLNScrollbarColors> currentScrollbarColors() const { return std::nullopt; }

    // ---- accessory bar
    virtual void setDocumentViewController(VLNTextDocumentViewController* page) { (void)page; }
    virtual void setTextView_andBottomLayoutConstraint_andConstraintRestoreValue(
        VLNTextView& view, const std::shared_ptr<ui::LayoutConstraint>& constraint, double restoreValue) {
        (void)view, (void)constraint, (void)restoreValue;
    }
    virtual void textViewDidChange(VLNTextView& view) { (void)view; }
    virtual void textViewDidChangeSelection(VLNTextView& view) { (void)view; }
    virtual void scrollViewDidScroll(ui::ScrollView& view) { (void)view; }
    virtual bool isKeyboardMoving() const { return false; }
    virtual bool pNextResponderIsSearchBar() const { return false; }
    virtual bool canEndEditing() const { return true; }

    // ---- the user's text corpus (VLNDictionaryCorpus::addText:)
    virtual void addTextToCorpus(const ns::String& text) { (void)text; }
};

namespace VLNPageServicesRegistry {
// Never null: the registered implementation or the base class.
VLNPageServices& shared();
// Null restores the base class.
void setShared(std::shared_ptr<VLNPageServices> services);
}  // namespace VLNPageServicesRegistry
