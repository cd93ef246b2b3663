/*
 * Holds the one registered implementation of each service interface and hands it out by reference.
 * A getter that finds its slot empty fills it with a plain base class object, so callers needn't
 * check for null and may ask before anything is registered. Registering the app shell also ties
 * the automatic font size of the text rules to it.
 */
#include "Editor/TextView/VLNEditorServices.hpp"

#include "Editor/TextView/VLNTextView.hpp"
#include "Platform/Foundation/Services/UserDefaults.hpp"

namespace VLNEditorServices {

namespace {

template <class T>
std::shared_ptr<T>& slot() {
    static std::shared_ptr<T> registered;
    return registered;
}

template <class T>
T& current() {
    // The fallback object is stored, not made per call, so state set on it, such as the
    // take-breath flag, is still there at the next call.
    auto& registered = slot<T>();
    if (!registered) registered = std::make_shared<T>();
    return *registered;
}

}  // namespace

VLNAppShellServices& appShell() { return current<VLNAppShellServices>(); }
VLNDictionaryServices& dictionary() { return current<VLNDictionaryServices>(); }
VLNAccessoryServices& accessory() { return current<VLNAccessoryServices>(); }

// The provider asks appShell() at each call instead of capturing this object, so it follows a
// later replacement or a reset to null.
void setAppShell(std::shared_ptr<VLNAppShellServices> services) {
    slot<VLNAppShellServices>() = std::move(services);
    // The automatic base font of every styled text follows the shell's body size.
    VLNTextRules::setPreferredBodyFontPointSizeProvider([] { return appShell().preferredBodyFontPointSize(); });
}
void setDictionary(std::shared_ptr<VLNDictionaryServices> services) { slot<VLNDictionaryServices>() = std::move(services); }
void setAccessory(std::shared_ptr<VLNAccessoryServices> services) { slot<VLNAccessoryServices>() = std::move(services); }

void registerSettingsDefaults() {
    // Registered defaults answer only for keys without a stored value, so the user's choices
    // survive each start. Font size 0 selects the automatic size.
    ns::UserDefaults::standardUserDefaults()->registerDefaults({
        {VLN_Settings_FontFace, ns::String(u"HelveticaNeue")},
        {VLN_Settings_FontFaceExtended, ns::String(u"HelveticaNeue")},
        {VLN_Settings_FontSize, ns::Integer(0)},
        {VLN_Settings_AllowFontSizePinching, true},
        {VLN_Settings_ParagraphSpacing, ns::Integer(0)},
        {VLN_Settings_LineSpacing, ns::Integer(0)},
        {VLN_Settings_AutoCapital, true},
        {VLN_Settings_AutoCorrect, true},
        {VLN_Settings_PredictionMenu, false},
        {VLN_Settings_ShowNBSP, false},
        {VLN_Settings_AutoPrefix, true},
    });
}

}  // namespace VLNEditorServices
