// Encoding and decoding of fonts, colours, paragraph styles and tab stops.
#include "Platform/Text/StyledTextCoding.hpp"

#include "Platform/Foundation/StyledText/AttributedString.hpp"
#include "Platform/Foundation/Values/Exception.hpp"
#include "Platform/Text/Color.hpp"
#include "Platform/Text/Font.hpp"
#include "Platform/Text/ParagraphStyle.hpp"
#include "Platform/Text/TextTab.hpp"

#include "Platform/Foundation/Values/Format.hpp"

#include <cmath>

namespace ui {

namespace {

// Writes fonts, colours, paragraph styles and tab stops to keyed archives and rebuilds them. Class
// names are registered with the unarchiver during static initialisation, so that decoding can find
// the type for each name. Decoding treats bad input in two ways: numbers that are not finite are
// replaced by a default, while unknown enum values, malformed colour components and bad tab lists
// raise an exception through corrupt(). The key strings and enum numbers are the stored format, so
// encoder and decoder must change together.
const ns::String kFontClass = u"UIFont";
const ns::String kColorClass = u"UIColor";
const ns::String kParagraphStyleClass = u"NSParagraphStyle";
const ns::String kMutableParagraphStyleClass = u"NSMutableParagraphStyle";
const ns::String kTextTabClass = u"NSTextTab";

// Must not return: callers go on to use the value they have just checked.
[[noreturn]] void corrupt(const char* what) {
    ns::Exception::raise(ns::NSInvalidUnarchiveOperationException, ns::String(what));
}

// Replaces NaN and infinities only; negative numbers pass unchanged, so any further limit is up to
// the caller.
double finiteOr(double value, double fallback) { return std::isfinite(value) ? value : fallback; }

// Checks the stored integer against the inclusive range before casting, so a number without an
// enumerator never becomes an enum value. A new enumerator needs its range widened at the call.
template <class Enum>
Enum enumeration(ns::Integer value, ns::Integer first, ns::Integer last, const char* what) {
    if (value < first || value > last) corrupt(what);
    return static_cast<Enum>(value);
}

// Runs once during static initialisation. Variables in one source file are initialised in order of
// definition, so the class name strings must stay above this one.
const bool registered = [] {
    // Fonts go through a factory function, because decoding one means looking its face up in the
    // catalog.
    ns::KeyedUnarchiver::registerClass(kFontClass, [](ns::KeyedUnarchiver& coder) -> ns::ObjectPtr {
        return Font::fontWithCoder(coder);
    });
    ns::KeyedUnarchiver::registerClass<Color>(kColorClass);
    ns::KeyedUnarchiver::registerClass<ParagraphStyle>(kParagraphStyleClass);
    ns::KeyedUnarchiver::registerClass<MutableParagraphStyle>(kMutableParagraphStyleClass);
    ns::KeyedUnarchiver::registerClass<TextTab>(kTextTabClass);
    // The same names are also registered as attribute values of attributed strings; a class added
    // above needs its name in this list as well to be accepted there.
    for (const auto& name : {kFontClass, kColorClass, kParagraphStyleClass, kMutableParagraphStyleClass, kTextTabClass}) {
        ns::AttributedString::registerAttributeValueClass(name);
    }
    return true;
}();

}  // namespace

std::vector<ns::String> styledTextArchiveClasses() {
    (void)registered;
    // Asks the attributed string for its list, so the names are kept in one place and not repeated
    // here.
    return ns::AttributedString::archiveClasses();
}

// --- fonts

void Font::encodeWithCoder(ns::KeyedArchiver& coder) const {
    // Only the font's name and size are stored. The face is found again by name when decoding, so
    // the result depends on the fonts in the catalog at that time.
    coder.encodeObject_forKey(ns::Id(fontName()), "NSName");
    coder.encodeDouble_forKey(pointSize_, "NSSize");
}

std::shared_ptr<Font> Font::fontWithCoder(ns::KeyedUnarchiver& coder) {
    double size = finiteOr(coder.decodeDoubleForKey("NSSize"), 0);
    // Catches zero and negative sizes, and also NaN and infinities, which the line above turned
    // into 0.
    if (size <= 0) size = cDefaultPointSize;
    const FontFace* face = nullptr;
    if (auto name = coder.decodeStringForKey("NSName")) face = FontCatalog::shared().faceWithName(*name);
    // A missing name or one the catalog does not know falls back to the system face instead of
    // failing, so text from a machine with other fonts still opens.
    return std::make_shared<Font>(face ? *face : FontCatalog::shared().systemFace(0), size);
}

// --- colours

void Color::encodeWithCoder(ns::KeyedArchiver& coder) const {
    coder.encodeInteger_forKey(static_cast<ns::Integer>(space_), "NSColorSpace");
    // The order is fixed: three colour components, then alpha at index 3, as the decoder reads
    // them.
    coder.encodeObject_forKey(ns::Id(ns::Array{components_[0], components_[1], components_[2], alpha_}), "NSComponents");
    if (space_ == Space::Pattern) coder.encodeObject_forKey(ns::Id(patternImageName_), "NSPatternImageName");
}

// The space is checked in the initialiser list, so an unknown one raises before the components are
// read. A missing pattern name becomes an empty string.
Color::Color(ns::KeyedUnarchiver& coder)
    : space_(enumeration<Space>(coder.decodeIntegerForKey("NSColorSpace"), 0, 2, "unknown colour space")),
      components_{0, 0, 0},
      alpha_(1),
      patternImageName_(coder.decodeStringForKey("NSPatternImageName").value_or(ns::String())) {
    const ns::Array components = coder.decodeArrayForKey("NSComponents").value_or(ns::Array());
    // A missing array was replaced by an empty one, so absence and a wrong length fail in the same
    // check.
    if (components.size() != 4) corrupt("colour components missing");
    // Every element is checked before any is converted, so the loop below works on numbers only.
    for (const auto& component : components) {
        if (!component.isNumber()) corrupt("colour component is no number");
    }
    for (int i = 0; i < 3; ++i) components_[i] = finiteOr(components[static_cast<size_t>(i)].doubleValue(), 0);
    // Alpha that is not finite becomes 1, opaque, whereas a colour component becomes 0.
    alpha_ = finiteOr(components[3].doubleValue(), 1);
}

// --- tab stops

void TextTab::encodeWithCoder(ns::KeyedArchiver& coder) const {
    coder.encodeInteger_forKey(alignment_, "NSAlignment");
    coder.encodeDouble_forKey(location_, "NSLocation");
    // Empty options are not written; the decoder turns the missing key back into an empty
    // dictionary.
    if (!options_.empty()) coder.encodeObject_forKey(ns::Id(options_), "NSOptions");
}

// An unknown alignment raises, but a location that is not finite only moves the tab to 0.
TextTab::TextTab(ns::KeyedUnarchiver& coder)
    : alignment_(enumeration<TextAlignment>(coder.decodeIntegerForKey("NSAlignment"), 0, 4, "unknown tab alignment")),
      location_(finiteOr(coder.decodeDoubleForKey("NSLocation"), 0)),
      options_(coder.decodeDictionaryForKey("NSOptions").value_or(ns::Dictionary())) {}

// --- paragraph styles

void ParagraphStyle::encodeWithCoder(ns::KeyedArchiver& coder) const {
    coder.encodeInteger_forKey(alignment_, "NSAlignment");
    coder.encodeDouble_forKey(firstLineHeadIndent_, "NSFirstLineHeadIndent");
    coder.encodeDouble_forKey(headIndent_, "NSHeadIndent");
    coder.encodeDouble_forKey(tailIndent_, "NSTailIndent");
    coder.encodeDouble_forKey(lineSpacing_, "NSLineSpacing");
    coder.encodeDouble_forKey(paragraphSpacing_, "NSParagraphSpacing");
    coder.encodeDouble_forKey(paragraphSpacingBefore_, "NSParagraphSpacingBefore");
    coder.encodeDouble_forKey(lineHeightMultiple_, "NSLineHeightMultiple");
    coder.encodeDouble_forKey(minimumLineHeight_, "NSMinimumLineHeight");
    coder.encodeDouble_forKey(maximumLineHeight_, "NSMaximumLineHeight");
    coder.encodeDouble_forKey(defaultTabInterval_, "NSDefaultTabInterval");
    coder.encodeDouble_forKey(hyphenationFactor_, "NSHyphenationFactor");
    coder.encodeInteger_forKey(lineBreakMode_, "NSLineBreakMode");
    coder.encodeInteger_forKey(baseWritingDirection_, "NSWritingDirection");
    // Each tab on its own key, so that a style decodes with only its own class
    // and the tab class allowed.
    coder.encodeInteger_forKey(static_cast<ns::Integer>(tabStops_.size()), "NSTabCount");
    // Two tabs are stored as a count of 2 with the keys "NSTab0" and "NSTab1"; the decoder builds
    // the same names from the count.
    for (size_t i = 0; i < tabStops_.size(); ++i) {
        coder.encodeObject_forKey(ns::Id(tabStops_[i]), ns::stringWithFormat("NSTab%lu", i));
    }
}

// The enum ranges differ: alignment 0 to 4, line break mode 0 to 5, and writing direction from -1
// to 1, so -1 is valid there and not a mark of failure. Measurements that are not finite become 0,
// while negative ones are kept.
ParagraphStyle::ParagraphStyle(ns::KeyedUnarchiver& coder)
    : alignment_(enumeration<TextAlignment>(coder.decodeIntegerForKey("NSAlignment"), 0, 4, "unknown alignment")),
      firstLineHeadIndent_(finiteOr(coder.decodeDoubleForKey("NSFirstLineHeadIndent"), 0)),
      headIndent_(finiteOr(coder.decodeDoubleForKey("NSHeadIndent"), 0)),
      tailIndent_(finiteOr(coder.decodeDoubleForKey("NSTailIndent"), 0)),
      lineSpacing_(finiteOr(coder.decodeDoubleForKey("NSLineSpacing"), 0)),
      paragraphSpacing_(finiteOr(coder.decodeDoubleForKey("NSParagraphSpacing"), 0)),
      paragraphSpacingBefore_(finiteOr(coder.decodeDoubleForKey("NSParagraphSpacingBefore"), 0)),
      lineHeightMultiple_(finiteOr(coder.decodeDoubleForKey("NSLineHeightMultiple"), 0)),
      minimumLineHeight_(finiteOr(coder.decodeDoubleForKey("NSMinimumLineHeight"), 0)),
      maximumLineHeight_(finiteOr(coder.decodeDoubleForKey("NSMaximumLineHeight"), 0)),
      defaultTabInterval_(finiteOr(coder.decodeDoubleForKey("NSDefaultTabInterval"), 0)),
      hyphenationFactor_(finiteOr(coder.decodeDoubleForKey("NSHyphenationFactor"), 0)),
      lineBreakMode_(enumeration<LineBreakMode>(coder.decodeIntegerForKey("NSLineBreakMode"), 0, 5, "unknown line break mode")),
      baseWritingDirection_(
          enumeration<WritingDirection>(coder.decodeIntegerForKey("NSWritingDirection"), -1, 1, "unknown writing direction")) {
    const ns::Integer count = coder.decodeIntegerForKey("NSTabCount");
    // Without this check a negative count would skip the loop and pass for a style without tabs.
    if (count < 0) corrupt("negative tab count");
    for (ns::Integer i = 0; i < count; ++i) {
        auto tab = coder.decodeObjectOfClass_forKey<TextTab>(kTextTabClass, ns::stringWithFormat("NSTab%ld", i));
        // One bad tab fails the whole style instead of being left out: with a count of 3, a null
        // at "NSTab2" raises even though the first two were read.
        if (!tab) corrupt("tab stop is no tab");
        tabStops_.push_back(tab);
    }
}

}  // namespace ui
