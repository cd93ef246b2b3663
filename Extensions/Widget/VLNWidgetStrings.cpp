// The widget extension's texts.
#include "Extensions/Widget/VLNWidgetStrings.hpp"

#include "Platform/Foundation/Services/Bundle.hpp"

// Passes the key to ns::LocalizedString and returns its answer unchanged.
ns::String VLNWidgetLocalizedString(const ns::String& key) { return ns::LocalizedString(key); }
