// The widget extension's texts: its own default table ("Localizable" of the
// extension's bundle, which is the main bundle of the extension's process),
// the key itself for a key the table lacks.
#pragma once

#include "Platform/Foundation/Values/String.hpp"

ns::String VLNWidgetLocalizedString(const ns::String& key);
