// Editing attributed strings: attributes added, set and removed over ranges,
// characters replaced, inserted, appended and deleted, in editing batches.
//
// New characters take the attributes of the first character they replace; an
// insertion (empty range) takes those of the character before it, or of the
// character after it at position 0.
#pragma once

#include "Platform/Foundation/StyledText/AttributedString.hpp"

namespace ns {

// What an edit changed, with the platform's values.
enum TextStorageEditActions : UInteger {
    TextStorageEditedAttributes = 1,
    TextStorageEditedCharacters = 2,
};

class MutableAttributedString : public AttributedString {
public:
    MutableAttributedString() = default;
    explicit MutableAttributedString(const String& string) : AttributedString(string) {}
    MutableAttributedString(const String& string, const Dictionary& attributes) : AttributedString(string, attributes) {}
    MutableAttributedString(String&& string, const Dictionary& attributes) : AttributedString(std::move(string), attributes) {}
    // The mutable copy of any attributed string.
    MutableAttributedString(const AttributedString& other) : AttributedString(other) {}
    explicit MutableAttributedString(KeyedUnarchiver& coder) : AttributedString(coder) {}

    void addAttribute_value_range(const String& name, const Id& value, Range range);
    void addAttributes_range(const Dictionary& attributes, Range range);
    void setAttributes_range(const Dictionary& attributes, Range range);
    void removeAttribute_range(const String& name, Range range);
    // Gives every run of `range` the attributes `transform` makes of its own,
    // as one attribute edit. The transform is asked once per distinct
    // dictionary and runs that shared one share the result, so it must
    // depend on the attributes alone: restyling a text of a million runs in
    // two styles makes two dictionaries.
    void transformAttributesInRange_usingBlock(Range range, const std::function<Dictionary(const Dictionary&)>& transform);

    void replaceCharactersInRange_withString(Range range, const String& string);
    void replaceCharactersInRange_withAttributedString(Range range, const AttributedString& text);
    void insertAttributedString_atIndex(const AttributedString& text, Integer index);
    void appendAttributedString(const AttributedString& text);
    void deleteCharactersInRange(Range range);
    void setAttributedString(const AttributedString& text);
    // The whole text becomes `string` in one run of `attributes`, as
    // setAttributedString of such a text does; `string` is read in place,
    // so a long text is copied once, into this one.
    void setString_attributes(const String& string, const Dictionary& attributes);

    // Batches nest; the outermost end closes the batch. A plain attributed
    // string only counts them; the text storage reacts to them.
    virtual void beginEditing() { ++editingLevel_; }
    virtual void endEditing();
    Integer editingLevel() const { return editingLevel_; }

protected:
    // Called after every change with what changed, the affected range in the
    // new text and the change of length; the text storage overrides it.
    virtual void edited_range_changeInLength(UInteger /*editedMask*/, Range /*range*/, Integer /*delta*/) {}

private:
    void replaceRuns(Range range, const String& string, const AttributeRuns& runs, UInteger editedMask);

    Integer editingLevel_ = 0;
};

using MutableAttributedStringPtr = std::shared_ptr<MutableAttributedString>;

}  // namespace ns
