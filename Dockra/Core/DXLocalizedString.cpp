/*
 * Looks keys up in the library's own string table, "Dockra".
 */
#include "Dockra/Core/DXLocalizedString.hpp"

#include "Platform/Foundation/Services/Bundle.hpp"

ns::String DXLocalizedString(const ns::String& key) { return ns::LocalizedString(key, ns::String(u"Dockra")); }
