// The table from catalogue families to the families of the DejaVu fonts
// (fonts-dejavu-core), which every machine of the project installs.
#include "Platform/Graphics/InstalledFonts.hpp"

#include <string_view>

namespace ui {

namespace {

struct Mapping {
    std::u16string_view family;
    const char* installed;
};

constexpr const char* kSans = "DejaVu Sans, sans-serif";
constexpr const char* kSerif = "DejaVu Serif, serif";
constexpr const char* kMono = "DejaVu Sans Mono, monospace";

constexpr Mapping kMappings[] = {
    {u"System Font", kSans},     {u"Helvetica Neue", kSans},  {u"Helvetica", kSans},
    {u"Avenir", kSans},          {u"OpenDyslexic", kSans},    {u"Apple Color Emoji", kSans},
    {u"Iowan Old Style", kSerif}, {u"Superclarendon", kSerif}, {u"Copperplate", kSerif},
    {u"Courier", kMono},
};

}  // namespace

std::string installedFamiliesForFamily(const ns::String& familyName) {
    for (const auto& mapping : kMappings) {
        if (familyName.view() == mapping.family) return mapping.installed;
    }
    std::string name = familyName.UTF8String();
    // A comma would split the name into a list of families.
    for (char& c : name) {
        if (c == ',') c = ' ';
    }
    return name.empty() ? std::string(kSans) : name + ", sans-serif";
}

}  // namespace ui
