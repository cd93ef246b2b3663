// The storage library's texts: every user-visible string of the library is a
// key of its own table "Dockra" in the main bundle.
#pragma once

#include "Platform/Foundation/Values/String.hpp"

// The text for a key of the library's table; an untranslated key comes back as itself.
ns::String DXLocalizedString(const ns::String& key);
