// Tab stop equality and description.
#include "Platform/Text/TextTab.hpp"

#include "Platform/Foundation/Values/Format.hpp"

namespace ui {

bool TextTab::isEqual(const ns::Object& other) const {
    auto* tab = dynamic_cast<const TextTab*>(&other);
    return tab && isEqualToTab(*tab);
}

ns::String TextTab::description() const {
    static const char* const letters[] = {"L", "C", "R", "J", "N"};
    // The range test keeps an unknown alignment from indexing past the table. The options are left
    // out, so tabs that are not equal can read the same.
    const char* letter = (alignment_ >= 0 && alignment_ <= 4) ? letters[alignment_] : "?";
    return ns::stringWithFormat("%g%s", location_, letter);
}

}  // namespace ui
