/*
 * Holds the one registered environment and the plain answers used where nothing more specific
 * overrides them. current() creates the base class on first use and keeps it until set() replaces
 * it, so callers need no null test. The text page's defaults lock the weak text view on each call
 * and do nothing, or answer null, once the view is gone.
 */
#include "Accessory/Bar/VLNAccessoryEnvironment.hpp"

#include "Dictionary/Facade/VLNDictionary.hpp"
#include "Dictionary/Prediction/VLNDictionaryPredictionMenu.hpp"
#include "Editor/Pages/VLNPageServices.hpp"
#include "Editor/TextView/VLNTextView.hpp"

namespace {

std::shared_ptr<VLNAccessoryEnvironment>& registeredEnvironment() {
    // Returned by reference, so that set() replaces the very pointer current() reads.
    static std::shared_ptr<VLNAccessoryEnvironment> registered;
    return registered;
}

}  // namespace

void VLNAccessoryTextPage::finishEditing() {
    if (auto view = textView()) view->resignFirstResponder();
}

void VLNAccessoryTextPage::beginEditing() {
    if (auto view = textView()) view->becomeFirstResponder();
}

void VLNAccessoryTextPage::disableRootToolbar(bool disable) { VLNPageServicesRegistry::shared().disableToolbar(disable); }

std::shared_ptr<ui::View> VLNAccessoryTextPage::view() {
    auto text = textView();
    return text ? text->superview() : nullptr;
}

VLNAccessoryEnvironment& VLNAccessoryEnvironment::current() {
    auto& registered = registeredEnvironment();
    if (!registered) registered = std::make_shared<VLNAccessoryEnvironment>();
    // The reference is borrowed: a later set() may destroy the object behind it, so fetch it anew
    // rather than store it.
    return *registered;
}

void VLNAccessoryEnvironment::set(std::shared_ptr<VLNAccessoryEnvironment> environment) { registeredEnvironment() = std::move(environment); }

void VLNAccessoryEnvironment::updatePredictionMenu(VLNTextView& textView) {
    VLNDictionaryPredictionMenu::getInstance()->updateMenu(textView);
}

void VLNAccessoryEnvironment::prepareMenuForSizeChange() { VLNDictionaryPredictionMenu::getInstance()->prepareMenuForSizeChange(); }

void VLNAccessoryEnvironment::dictionaryHandleMemoryWarning() { VLNDictionary::getInstance()->handleMemoryWarning(); }
