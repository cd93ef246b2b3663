// Attributed strings: a UTF-16 string plus attribute runs, the styled text of
// the whole system. Runs are always coalesced, so two neighbouring runs never
// carry equal attributes and "more than one run" is a stable question.
//
// Example:
//   ns::MutableAttributedString text("Hello world", {{ns::FontAttributeName, font}});
//   text.addAttribute_value_range(ns::UnderlineStyleAttributeName, 1, {6, 5});
//   ns::Range run;
//   text.attributesAtIndex_effectiveRange(7, &run);   // run == {6, 5}
//
// Out-of-range indexes and ranges raise NSRangeException, as the platform does.
//
// Archived as the string, the distinct attribute dictionaries (each stored
// once) and the runs as pairs of length and dictionary index. Decoding checks
// that the runs cover the string exactly.
#pragma once

#include "Platform/Foundation/StyledText/AttributeRuns.hpp"
#include "Platform/Foundation/Values/Id.hpp"
#include "Platform/Foundation/Services/KeyedArchiver.hpp"
#include "Platform/Foundation/Values/Object.hpp"
#include "Platform/Foundation/Values/String.hpp"

#include <functional>
#include <memory>

namespace ns {

// Attribute keys with the platform's values.
inline const String FontAttributeName = u"NSFont";
inline const String ForegroundColorAttributeName = u"NSColor";
inline const String BackgroundColorAttributeName = u"NSBackgroundColor";
inline const String UnderlineStyleAttributeName = u"NSUnderline";
inline const String StrikethroughStyleAttributeName = u"NSStrikethrough";
inline const String ParagraphStyleAttributeName = u"NSParagraphStyle";
inline const String LinkAttributeName = u"NSLink";
// Sub- and superscript: an integer, -1 below the line, 1 above it.
inline const String SuperscriptAttributeName = u"NSSuperScript";

// Options of the enumerations, with the platform's values.
enum AttributedStringEnumerationOptions : UInteger {
    AttributedStringEnumerationReverse = 1u << 1,
    AttributedStringEnumerationLongestEffectiveRangeNotRequired = 1u << 20,
};
constexpr AttributedStringEnumerationOptions operator|(AttributedStringEnumerationOptions a,
                                                       AttributedStringEnumerationOptions b) {
    return static_cast<AttributedStringEnumerationOptions>(static_cast<UInteger>(a) | static_cast<UInteger>(b));
}

class MutableAttributedString;

class AttributedString : public Object, public Coding {
public:
    // The block gets the attributes (or the one value), the range they cover
    // inside the enumerated range, and a flag that ends the enumeration.
    using AttributesBlock = std::function<void(const Dictionary& attributes, Range range, bool& stop)>;
    using AttributeBlock = std::function<void(const Id& value, Range range, bool& stop)>;

    AttributedString() = default;
    explicit AttributedString(const String& string);
    AttributedString(const String& string, const Dictionary& attributes);
    // Takes the characters over without copying them (a document's whole
    // text, made for this string alone).
    AttributedString(String&& string, const Dictionary& attributes);
    // Raises NSInvalidUnarchiveOperationException on runs that do not fit the string.
    explicit AttributedString(KeyedUnarchiver& coder);
    void encodeWithCoder(KeyedArchiver& coder) const override;

    // Classes whose objects may stand as attribute values in archives (fonts,
    // colours and paragraph styles register themselves).
    static void registerAttributeValueClass(const String& className);
    static std::vector<String> attributeValueClasses();
    // What to allow when decoding styled text: both attributed string classes
    // and every registered attribute-value class.
    static std::vector<String> archiveClasses();

    const String& string() const { return string_; }
    Integer length() const { return string_.length(); }

    // Attributes of the run holding `index`; `effectiveRange` (may be null)
    // gets the whole run, which is also the longest range with these attributes.
    Dictionary attributesAtIndex_effectiveRange(Integer index, Range* effectiveRange) const;
    Dictionary attributesAtIndex_longestEffectiveRange_inRange(Integer index, Range* range, Range rangeLimit) const;
    // One attribute (nil when absent). The effective range is the run holding
    // `index`; the longest effective range extends over the neighbouring runs
    // with an equal value, within `rangeLimit`.
    Id attribute_atIndex_effectiveRange(const String& name, Integer index, Range* effectiveRange) const;
    Id attribute_atIndex_longestEffectiveRange_inRange(const String& name, Integer index, Range* range,
                                                       Range rangeLimit) const;

    void enumerateAttributesInRange_options_usingBlock(Range range, AttributedStringEnumerationOptions options,
                                                       const AttributesBlock& block) const;
    // Without LongestEffectiveRangeNotRequired, neighbouring runs with equal
    // values of the attribute are reported as one range.
    void enumerateAttribute_inRange_options_usingBlock(const String& name, Range range,
                                                       AttributedStringEnumerationOptions options,
                                                       const AttributeBlock& block) const;

    AttributedString attributedSubstringFromRange(Range range) const;
    bool isEqualToAttributedString(const AttributedString& other) const;
    bool isEqual(const Object& other) const override;
    // Each run as its characters followed by its attributes, as the platform prints it.
    String description() const override;

    // Read access to the runs for code that walks them in bulk.
    const AttributeRuns& runs() const { return runs_; }

protected:
    AttributedString(String string, AttributeRuns runs) : string_(std::move(string)), runs_(std::move(runs)) {}
    void checkIndex(Integer index, const char* operation) const;
    void checkRangeInText(Range range, const char* operation) const;

    MutableString string_;
    AttributeRuns runs_;
};

using AttributedStringPtr = std::shared_ptr<AttributedString>;

}  // namespace ns
