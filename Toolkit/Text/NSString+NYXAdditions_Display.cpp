// The display filter for names from outside: the platform's one filter.
#include "Toolkit/Text/NSString+NYXAdditions_Display.hpp"

#include "Platform/Foundation/Values/DisplaySafeText.hpp"

namespace NSString_NYXAdditions {

ns::String displaySafeString(const ns::String& self) { return ns::displaySafeString(self); }

std::string displaySafeUTF8(std::string_view text) { return ns::displaySafeUTF8(text); }

}  // namespace NSString_NYXAdditions
