// What the editor asks of the subsystems above it. The editor owns these
// interfaces; the app shell, the dictionary and the accessory bar implement
// them and register their implementation at start. Until one is registered
// the editor runs on the plain answers of the base classes (no theme colour,
// the dictionary's default language, nothing to tell the bar or the menu).
//
// Example (app shell at start):
//   VLNEditorServices::setAppShell(std::make_shared<VLNAppDelegateServices>());
#pragma once

#include "Platform/Foundation/Values/String.hpp"
#include "Platform/Text/Color.hpp"
#include "Platform/UI/KeyCommand.hpp"

#include <memory>

class VLNTextView;

namespace ui {
class ScrollView;
}

// The app shell: the current theme's editor text colour, the app-wide
// take-breath flag and the system's preferred body text size.
class VLNAppShellServices {
public:
    virtual ~VLNAppShellServices() = default;
    // VLNTheme::pTextViewTextColor of the current theme; nil when it sets none.
    virtual ui::ColorPtr pTextViewTextColor() const { return nullptr; }
    // VLNAppDelegate::pTextViewIsTakingBreath: one text view at a time.
    virtual bool pTextViewIsTakingBreath() const { return takingBreath_; }
    virtual void setPTextViewIsTakingBreath(bool flag) { takingBreath_ = flag; }
    // The point size of the preferred body font at the current content size
    // category (17 at the default category).
    virtual double preferredBodyFontPointSize() const { return 17.0; }
    // VLNRootViewController::sharedController exists: the main screen is up
    // and takes the editor's Command key commands.
    virtual bool hasRootViewController() const { return false; }
    // VLNRootViewController::keyCommandWithInput:modifierFlags:action:discoverabilityTitle:
    virtual ui::KeyCommandPtr keyCommandWithInput_modifierFlags_action_discoverabilityTitle(const ns::String& input,
                                                                                           ui::KeyModifierFlags flags,
                                                                                           const ns::String& action,
                                                                                           const ns::String& title) {
        return ui::KeyCommand::keyCommandWithInput_modifierFlags_action_discoverabilityTitle(input, flags, action, title);
    }

private:
    bool takingBreath_ = false;
};

// What a lookup is asked for (VLNDictionaryLookupType); the editor asks for
// ratings only. The values are the dictionary's; the enumerations stay
// unnamed so that the dictionary's own scoped types keep their names.
enum : ns::UInteger {
    VLNDictionaryLookupTypeRatingOnly = 1,
};

// VLNDictionaryRating.
enum : ns::UInteger {
    VLNDictionaryRatingNone = 0,
    VLNDictionaryRatingUnknown = 1,
    VLNDictionaryRatingKnown = 2,
    VLNDictionaryRatingUnclear = 3,
};

// A finished lookup (VLNDictionaryOperation) as the editor sees it. Named
// apart from the dictionary's operation class: the two are different types,
// and one name for both would make their member functions one symbol.
struct VLNDictionaryLookupResult {
    ns::String pWord;
    ns::UInteger pRating = VLNDictionaryRatingNone;
    // The online dictionary classified the word as known.
    bool pWiktionaryRating = false;
};

// The dictionary and its prediction menu.
class VLNDictionaryServices {
public:
    virtual ~VLNDictionaryServices() = default;
    // VLNDictionary::getCurrentLanguage: a locale identifier such as "de_DE".
    virtual ns::String getCurrentLanguage() const { return u"en_US"; }
    // VLNDictionaryPredictionMenu::updateMenu:
    virtual void updateMenu(VLNTextView&) {}
    // VLNDictionary::isValidLookupWord: whether the word can be looked up at
    // all. Without a dictionary nothing can.
    virtual bool isValidLookupWord(const ns::String&) const { return false; }
    // VLNDictionary::lookUp:operationType:startDelay:cancelPriorOperation:delegate:
    // the delegate later gets VLNTextView::lookUpDone on the main thread.
    virtual void lookUp_operationType_startDelay_cancelPriorOperation_delegate(const ns::String& word, ns::UInteger type,
                                                                               double delay, bool cancelPrior,
                                                                               std::weak_ptr<VLNTextView> delegate) {
        (void)word, (void)type, (void)delay, (void)cancelPrior, (void)delegate;
    }
    // VLNDictionaryPredictionMenu::getInstance: the object the prediction
    // menu sets as the editor's custom menu target; nil without a menu.
    virtual ns::ObjectPtr predictionMenu() const { return nullptr; }
    // VLNDictionaryPredictionMenu::doPredictionMenuActionWithIndex:andSender:
    virtual void doPredictionMenuActionWithIndex_andSender(ns::Integer index, const ns::ObjectPtr& sender) {
        (void)index, (void)sender;
    }
    // VLNDictionaryPredictionMenu::setNaturalMenuChangedSelection
    virtual void setNaturalMenuChangedSelection() {}
    // VLNDictionaryCorpus::getInstance and VLNDictionaryCorpus::addText: adds
    // the lines of a text to the user's corpus when the corpus is supported;
    // while the corpus is busy the call is logged and repeated 2.0 s later.
    virtual void addText(const ns::String&) {}
};

// The shared accessory bar.
class VLNAccessoryServices {
public:
    virtual ~VLNAccessoryServices() = default;
    virtual void textViewBecomesFirstResponder(VLNTextView&) {}
    virtual void setupToolbarForTextView(VLNTextView&) {}
    virtual void scrollViewDidEndScrollingAnimation(ui::ScrollView&) {}
    // VLNAccessoryViewController::updateROI: YES when a panel was open and refreshed.
    virtual bool updateROI() { return false; }
    // VLNAccessoryViewController::repairBlackKeyboard: the app lock calls it
    // when the app comes back unlocked, so a keyboard left drawn black by the
    // cover is redrawn.
    virtual void repairBlackKeyboard() {}
};

namespace VLNEditorServices {

// Never null: the registered implementation or the base class.
VLNAppShellServices& appShell();
VLNDictionaryServices& dictionary();
VLNAccessoryServices& accessory();

// Null restores the base class.
void setAppShell(std::shared_ptr<VLNAppShellServices> services);
void setDictionary(std::shared_ptr<VLNDictionaryServices> services);
void setAccessory(std::shared_ptr<VLNAccessoryServices> services);

// Registers the defaults of the editor's settings as the app shell does at
// every start (font face, size, spacing, typing aids, no-break spaces).
void registerSettingsDefaults();

}  // namespace VLNEditorServices
