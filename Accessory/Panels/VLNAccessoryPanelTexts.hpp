// The VoiceOver texts of the moving, selecting and styling panels: keys of
// the main table, an empty text where the table has none.
#pragma once

#include "Platform/Foundation/Services/Bundle.hpp"

namespace VLNAccessoryPanelTexts {

inline ns::String localized(const ns::String& key) {
    return ns::Bundle::mainBundle()->localizedStringForKey_value_table(key, ns::String(), std::nullopt);
}

// The key's text, or `english` where the table has none.
inline ns::String localized(const char16_t* key, const char16_t* english) {
    return ns::Bundle::mainBundle()->localizedStringForKey_value_table(ns::String(key), ns::String(english), std::nullopt);
}

}  // namespace VLNAccessoryPanelTexts
