// The catalogue's contents: every family the app names or offers in its font
// setting, with the face names the font-face rules depend on (families whose
// plain face is "Roman", whose italics are "Oblique", whose heaviest face is
// "Black", and one that marks every face bold), plus the system font.
#include "Platform/Text/FontCatalog.hpp"
#include "Platform/Text/FontCatalogInstall.hpp"

#include "Platform/Foundation/Runtime/SharedInstance.hpp"

#include <atomic>
#include <mutex>

namespace ui {

const ns::String FontCatalog::cSystemFontFamilyName = u"System Font";

namespace {

constexpr std::uint32_t I = FontDescriptorTraitItalic;
constexpr std::uint32_t B = FontDescriptorTraitBold;
constexpr std::uint32_t M = FontDescriptorTraitMonoSpace;

// Latin letters, Latin-1 and Latin Extended-A, general punctuation and the euro sign.
constexpr CodePointSpan kLatin[] = {{0x20, 0x7E}, {0xA0, 0x17F}, {0x2000, 0x206F}, {0x20AC, 0x20AC}};
// Keycap bases, the joiner and variation selector, symbols and pictographs.
constexpr CodePointSpan kEmoji[] = {{0x23, 0x23},     {0x2A, 0x2A},       {0x30, 0x39},       {0xA9, 0xA9},
                                    {0xAE, 0xAE},     {0x200D, 0x200D},   {0x203C, 0x3299},   {0xFE0F, 0xFE0F},
                                    {0x1F000, 0x1FAFF}, {0xE0020, 0xE007F}};

struct Row {
    const char* family;
    const char* face;
    const char* fontName;
    std::uint32_t traits;
    std::span<const CodePointSpan> coverage = {};
};

// A family's first row is its regular face: a lookup by family name answers it.
const Row kRows[] = {
    {"Helvetica Neue", "Regular", "HelveticaNeue", 0},
    {"Helvetica Neue", "Italic", "HelveticaNeue-Italic", I},
    {"Helvetica Neue", "Bold", "HelveticaNeue-Bold", B},
    {"Helvetica Neue", "Bold Italic", "HelveticaNeue-BoldItalic", B | I},
    {"Helvetica Neue", "Light", "HelveticaNeue-Light", 0},
    {"Helvetica Neue", "Light Italic", "HelveticaNeue-LightItalic", I},
    {"Helvetica Neue", "Medium", "HelveticaNeue-Medium", 0},
    {"Helvetica Neue", "Medium Italic", "HelveticaNeue-MediumItalic", I},
    {"Helvetica Neue", "Thin", "HelveticaNeue-Thin", 0},
    {"Helvetica Neue", "UltraLight", "HelveticaNeue-UltraLight", 0},
    {"Helvetica Neue", "Condensed Bold", "HelveticaNeue-CondensedBold", B},

    {"Helvetica", "Regular", "Helvetica", 0},
    {"Helvetica", "Oblique", "Helvetica-Oblique", I},
    {"Helvetica", "Light", "Helvetica-Light", 0},
    {"Helvetica", "Light Oblique", "Helvetica-LightOblique", I},
    {"Helvetica", "Bold", "Helvetica-Bold", B},
    {"Helvetica", "Bold Oblique", "Helvetica-BoldOblique", B | I},

    {"Avenir", "Roman", "Avenir-Roman", 0},
    {"Avenir", "Oblique", "Avenir-Oblique", I},
    {"Avenir", "Light", "Avenir-Light", 0},
    {"Avenir", "Light Oblique", "Avenir-LightOblique", I},
    {"Avenir", "Book", "Avenir-Book", 0},
    {"Avenir", "Book Oblique", "Avenir-BookOblique", I},
    {"Avenir", "Medium", "Avenir-Medium", 0},
    {"Avenir", "Medium Oblique", "Avenir-MediumOblique", I},
    {"Avenir", "Heavy", "Avenir-Heavy", B},
    {"Avenir", "Heavy Oblique", "Avenir-HeavyOblique", B | I},
    {"Avenir", "Black", "Avenir-Black", B},
    {"Avenir", "Black Oblique", "Avenir-BlackOblique", B | I},

    {"Iowan Old Style", "Roman", "IowanOldStyle-Roman", 0},
    {"Iowan Old Style", "Italic", "IowanOldStyle-Italic", I},
    {"Iowan Old Style", "Bold", "IowanOldStyle-Bold", B},
    {"Iowan Old Style", "Bold Italic", "IowanOldStyle-BoldItalic", B | I},
    {"Iowan Old Style", "Black", "IowanOldStyle-Black", B},
    {"Iowan Old Style", "Black Italic", "IowanOldStyle-BlackItalic", B | I},

    // Every face of this family carries the bold trait.
    {"Superclarendon", "Regular", "Superclarendon-Regular", B},
    {"Superclarendon", "Italic", "Superclarendon-Italic", B | I},
    {"Superclarendon", "Light", "Superclarendon-Light", B},
    {"Superclarendon", "Light Italic", "Superclarendon-LightItalic", B | I},
    {"Superclarendon", "Bold", "Superclarendon-Bold", B},
    {"Superclarendon", "Bold Italic", "Superclarendon-BoldItalic", B | I},
    {"Superclarendon", "Black", "Superclarendon-Black", B},
    {"Superclarendon", "Black Italic", "Superclarendon-BlackItalic", B | I},

    // The third heading level's font: no italic faces.
    {"Copperplate", "Regular", "Copperplate", 0, kLatin},
    {"Copperplate", "Light", "Copperplate-Light", 0, kLatin},
    {"Copperplate", "Bold", "Copperplate-Bold", B, kLatin},

    {"Courier", "Regular", "Courier", M},
    {"Courier", "Oblique", "Courier-Oblique", M | I},
    {"Courier", "Bold", "Courier-Bold", M | B},
    {"Courier", "Bold Oblique", "Courier-BoldOblique", M | B | I},

    {"OpenDyslexic", "Regular", "OpenDyslexic-Regular", 0, kLatin},
    {"OpenDyslexic", "Italic", "OpenDyslexic-Italic", I, kLatin},
    {"OpenDyslexic", "Bold", "OpenDyslexic-Bold", B, kLatin},
    {"OpenDyslexic", "Bold Italic", "OpenDyslexic-BoldItalic", B | I, kLatin},

    {"Apple Color Emoji", "Regular", "AppleColorEmoji", 0, kEmoji},

    // The substitute for missing families and faces.
    {"System Font", "Regular", "SystemFont-Regular", 0},
    {"System Font", "Italic", "SystemFont-Italic", I},
    {"System Font", "Bold", "SystemFont-Bold", B},
    {"System Font", "Bold Italic", "SystemFont-BoldItalic", B | I},
};

std::vector<FontFace> makeFaces() {
    std::vector<FontFace> faces;
    for (const auto& row : kRows) faces.push_back({row.family, row.face, row.fontName, row.traits, row.coverage});
    return faces;
}

}  // namespace

namespace {

std::mutex installedMutex;
std::shared_ptr<const FontCatalog> installed;
std::atomic<const FontCatalog*> installedPointer{nullptr};

const bool resetRegistered = [] {
    ns::SharedInstances::addResetHook([] { installFontCatalog(nullptr); });
    return true;
}();

}  // namespace

const FontCatalog& FontCatalog::shared() {
    if (const auto* catalog = installedPointer.load()) return *catalog;
    static const FontCatalog catalog(makeFaces());
    return catalog;
}

void installFontCatalog(std::shared_ptr<const FontCatalog> catalog) {
    std::lock_guard lock(installedMutex);
    installedPointer = catalog.get();
    // The previous catalogue stays alive: lookups running now may still read it.
    static std::vector<std::shared_ptr<const FontCatalog>> retired;
    if (installed) retired.push_back(installed);
    installed = std::move(catalog);
}

std::vector<FontFace> builtInFontFaces() { return makeFaces(); }

}  // namespace ui
