// The widget extension's own string table: its texts by key, the key itself
// for a key the table lacks.
#pragma once

#include "Platform/Foundation/Values/String.hpp"

ns::String VLNWidgetLocalizedString(const ns::String& key);
