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

#include <memory>
#include <string>
#include <vector>

class VLNFakeAppShellServices : public VLNAppShellServices {
public:
    ui::ColorPtr textColor;
    double bodyPointSize = 17.0;
    ui::ColorPtr pTextViewTextColor() const override { return textColor; }
    double preferredBodyFontPointSize() const override { return bodyPointSize; }
};

class VLNFakeDictionaryServices : public VLNDictionaryServices {
public:
    ns::String language = u"en_US";
    std::vector<std::string> calls;
    ns::String getCurrentLanguage() const override { return language; }
    void updateMenu(VLNTextView&) override { calls.push_back("updateMenu:"); }
};

class VLNFakeAccessoryServices : public VLNAccessoryServices {
public:
    std::vector<std::string> calls;
    void textViewBecomesFirstResponder(VLNTextView&) override { calls.push_back("textViewBecomesFirstResponder:"); }
    void setupToolbarForTextView(VLNTextView&) override { calls.push_back("setupToolbarForTextView:"); }
    void scrollViewDidEndScrollingAnimation(ui::ScrollView&) override {
        calls.push_back("scrollViewDidEndScrollingAnimation:");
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
