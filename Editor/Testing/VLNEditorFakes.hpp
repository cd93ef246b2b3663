// Recording fakes of the services the editor asks of the app shell, the
// dictionary and the accessory bar, and the settings defaults the app shell
// registers at start. Tests and `velmora edit` run the editor on them until
// the real subsystems register theirs.
//
// Example:
//   auto fakes = VLNEditorFakes::install();   // registered until reset()
//   fakes.appShell->textColor = ui::Color::whiteColor();
#pragma once

#include "Editor/TextView/VLNEditorServices.hpp"
#include "Editor/TextView/VLNTextView.hpp"

#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Text/CharacterSet.hpp"

#include <memory>
#include <set>
#include <string>
#include <vector>

class VLNFakeAppShellServices : public VLNAppShellServices {
public:
    ui::ColorPtr textColor;
    double bodyPointSize = 17.0;
    ui::ColorPtr pTextViewTextColor() const override { return textColor; }
    double preferredBodyFontPointSize() const override { return bodyPointSize; }
    // The main screen is up when set.
    bool rootViewController = false;
    bool hasRootViewController() const override { return rootViewController; }
};

// Words of letters are valid lookup words; a lookup answers on the next turn
// of the main run loop: known when the word is in `knownWords`.
class VLNFakeDictionaryServices : public VLNDictionaryServices {
public:
    ns::String language = u"en_US";
    std::set<ns::String> knownWords;
    std::vector<std::string> calls;
    ns::String getCurrentLanguage() const override { return language; }
    void updateMenu(VLNTextView&) override { calls.push_back("updateMenu:"); }
    bool isValidLookupWord(const ns::String& word) const override {
        if (word.length() == 0) return false;
        for (ns::Integer i = 0; i < word.length(); ++i)
            if (!ns::CharacterSet::letterCharacterSet().characterIsMember(word.characterAtIndex(i))) return false;
        return true;
    }
    void lookUp_operationType_startDelay_cancelPriorOperation_delegate(const ns::String& word, ns::UInteger type,
                                                                       double delay, bool cancelPrior,
                                                                       std::weak_ptr<VLNTextView> delegate) override {
        calls.push_back("lookUp:" + std::string(word.UTF8String()) + " type " + std::to_string(type) +
                        (cancelPrior ? " cancelling" : ""));
        VLNDictionaryLookupResult operation{word, knownWords.count(word) ? VLNDictionaryRatingKnown : VLNDictionaryRatingUnknown,
                                         false};
        ns::RunLoop::main().performAfterDelay(nullptr, u"lookUpDone:", ns::Id(), delay, [delegate, operation] {
            if (auto view = delegate.lock()) view->lookUpDone(operation);
        });
    }
    // The shared prediction menu: any object tests set as the menu target.
    ns::ObjectPtr menu = std::make_shared<ns::Object>();
    ns::ObjectPtr predictionMenu() const override { return menu; }
    void doPredictionMenuActionWithIndex_andSender(ns::Integer index, const ns::ObjectPtr&) override {
        calls.push_back("doPredictionMenuActionWithIndex:" + std::to_string(index));
    }
    void setNaturalMenuChangedSelection() override { calls.push_back("setNaturalMenuChangedSelection"); }
};

class VLNFakeAccessoryServices : public VLNAccessoryServices {
public:
    std::vector<std::string> calls;
    void textViewBecomesFirstResponder(VLNTextView&) override { calls.push_back("textViewBecomesFirstResponder:"); }
    void setupToolbarForTextView(VLNTextView&) override { calls.push_back("setupToolbarForTextView:"); }
    void scrollViewDidEndScrollingAnimation(ui::ScrollView&) override {
        calls.push_back("scrollViewDidEndScrollingAnimation:");
    }
    bool panelOpen = false;
    bool updateROI() override {
        calls.push_back("updateROI");
        return panelOpen;
    }
};

namespace VLNEditorFakes {

struct Installed {
    std::shared_ptr<VLNFakeAppShellServices> appShell;
    std::shared_ptr<VLNFakeDictionaryServices> dictionary;
    std::shared_ptr<VLNFakeAccessoryServices> accessory;
};

// Registers fresh fakes and the settings defaults.
inline Installed install() {
    Installed fakes{std::make_shared<VLNFakeAppShellServices>(), std::make_shared<VLNFakeDictionaryServices>(),
                    std::make_shared<VLNFakeAccessoryServices>()};
    VLNEditorServices::setAppShell(fakes.appShell);
    VLNEditorServices::setDictionary(fakes.dictionary);
    VLNEditorServices::setAccessory(fakes.accessory);
    VLNEditorServices::registerSettingsDefaults();
    return fakes;
}

inline void reset() {
    VLNEditorServices::setAppShell(nullptr);
    VLNEditorServices::setDictionary(nullptr);
    VLNEditorServices::setAccessory(nullptr);
}

}  // namespace VLNEditorFakes
