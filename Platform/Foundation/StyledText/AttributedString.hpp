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
#include <string>
#include <string_view>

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
    // Copies and moves take the characters with any typing run applied; the
    // run itself (and the choice to keep one) stays with the original.
    AttributedString(const AttributedString& other);
    AttributedString(AttributedString&& other);
    AttributedString& operator=(const AttributedString& other);
    AttributedString& operator=(AttributedString&& other);
    ~AttributedString() override;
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

    // The whole text as one string. A storage that keeps a typing run moves
    // it into the text first (see keepsTypingRun below).
    const String& string() const {
        if (typing_) applyTypingRun();
        return string_;
    }
    Integer length() const { return typing_ ? runs_.length() : string_.length(); }
    // Readers of part of the text: they see through a typing run without
    // moving the text. The view is into the text or into `scratch`, and
    // lasts until the next edit or the next use of `scratch`.
    unichar characterAtIndex(Integer index) const;
    std::u16string_view charactersInRange(Range range, std::u16string& scratch) const;
    // As String's, read from as few units around the place as they need.
    Range rangeOfComposedCharacterSequenceAtIndex(Integer index) const;
    Range paragraphRangeForRange(Range range) const;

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
    // The same characters with the attributes `transform` makes of each
    // run's, asked once per distinct dictionary (runs that share one share
    // the result), so it must depend on the attributes alone. Made in one
    // walk over the runs: a restyled copy of a long text never holds the
    // runs twice over.
    AttributedString attributedStringByTransformingAttributes(const std::function<Dictionary(const Dictionary&)>& transform) const&;
    // The same, taking this text's characters over instead of copying them;
    // this text is left empty.
    AttributedString attributedStringByTransformingAttributes(const std::function<Dictionary(const Dictionary&)>& transform) &&;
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

    // A text typed into keeps its newest typed characters aside, in a typing
    // run, instead of moving the text after the caret at every keystroke:
    // edits inside the run (typing at its end, backspacing in it) change only
    // the run. The whole string is asked for rarely while typing, and then
    // the run goes in with one move. Called once, before the text is shared.
    void keepTypingRun();
    // Takes the edit into the typing run when it fits there (or starts a run
    // with it); otherwise applies the run and returns false, and the caller
    // edits string_ as usual.
    bool replaceInTypingRun(Range range, std::u16string_view units);

    // The characters without the typing run; the subclasses that write it
    // directly build their text and never keep a run. Mutable: a const
    // reader of the whole text may apply the run.
    mutable MutableString string_;
    AttributeRuns runs_;

private:
    struct TypingRun;
    struct TypingRunDeleter {
        void operator()(TypingRun* run) const;
    };
    // Safe beside other const readers on other threads.
    void applyTypingRun() const;

    std::unique_ptr<TypingRun, TypingRunDeleter> typing_;
};

using AttributedStringPtr = std::shared_ptr<AttributedString>;

}  // namespace ns
