// The VoiceOver texts of the moving, selecting and styling panels: keys of
// the main table, an empty text where the table has none.
#pragma once

#include "Platform/Foundation/Services/Bundle.hpp"

namespace VLNAccessoryPanelTexts {

inline ns::String localized(const ns::String& key) {
    return ns::Bundle::mainBundle()->localizedStringForKey_value_table(key, ns::String(), std::nullopt);
}

}  // namespace VLNAccessoryPanelTexts
