// The texts of the accessory bar, its panels and its search bar: one helper
// per kind of lookup, shared by every file that shows such a text.
#pragma once

#include "Platform/Foundation/Services/Bundle.hpp"
#include "Toolkit/Alerts/NYXAlertView.hpp"

namespace VLNAccessoryPanelTexts {

// A key of the main table (VoiceOver labels and hints), an empty text where
// the table has none.
inline ns::String localized(const ns::String& key) {
    return ns::Bundle::mainBundle()->localizedStringForKey_value_table(key, ns::String(), std::nullopt);
}

// The key's text, or `english` where the table has none.
inline ns::String localized(const char16_t* key, const char16_t* english) {
    return ns::Bundle::mainBundle()->localizedStringForKey_value_table(ns::String(key), ns::String(english), std::nullopt);
}

// A key of the dictionary panel's own table; the key itself where it has none.
inline ns::String dictionaryText(const ns::String& key) {
    return ns::Bundle::mainBundle()->localizedStringForKey_value_table(key, key, u"Dictionary");
}

// A search bar text, as the alerts take theirs: the key itself where the
// table has none or gives back the key or an empty text.
inline ns::String searchText(const char16_t* key) { return NYXAlertLocalizedText(ns::String(key), ns::String(key)); }

}  // namespace VLNAccessoryPanelTexts
