// Attribute and character edits of attributed strings.
#include "Platform/Foundation/StyledText/MutableAttributedString.hpp"

#include "Platform/Foundation/Values/Exception.hpp"

namespace ns {

void MutableAttributedString::addAttribute_value_range(const String& name, const Id& value, Range range) {
    // Both refusals, a range outside the text and a nil value, come before runs_ is touched, so a
    // refused call leaves the runs as they were and reports no edit.
    checkRangeInText(range, "addAttribute:value:range:");
    if (value.isNil()) {
        Exception::raise(NSInvalidArgumentException,
                         stringWithFormat("-[%@ addAttribute:value:range:]: nil value for %@", className(), name));
    }
    // Runs can share a dictionary, so the block builds a changed copy and leaves the old one to
    // the runs outside `range`.
    runs_.transformAttributes(range, [&](const Dictionary& old) {
        Dictionary updated = old;
        updated.insert_or_assign(name, value);
        return updated;
    });
    edited_range_changeInLength(TextStorageEditedAttributes, range, 0);
}

void MutableAttributedString::addAttributes_range(const Dictionary& attributes, Range range) {
    checkRangeInText(range, "addAttributes:range:");
    runs_.transformAttributes(range, [&](const Dictionary& old) {
        Dictionary updated = old;
        // A key the run already holds takes the new value and its other keys stay, whereas
        // setAttributes_range drops them.
        for (const auto& [key, value] : attributes) updated.insert_or_assign(key, value);
        return updated;
    });
    edited_range_changeInLength(TextStorageEditedAttributes, range, 0);
}

void MutableAttributedString::setAttributes_range(const Dictionary& attributes, Range range) {
    checkRangeInText(range, "setAttributes:range:");
    // One new dictionary serves the whole range, whatever runs it crossed before.
    runs_.setAttributes(range, std::make_shared<const Dictionary>(attributes));
    edited_range_changeInLength(TextStorageEditedAttributes, range, 0);
}

void MutableAttributedString::removeAttribute_range(const String& name, Range range) {
    checkRangeInText(range, "removeAttribute:range:");
    runs_.transformAttributes(range, [&](const Dictionary& old) {
        Dictionary updated = old;
        updated.erase(name);
        return updated;
    });
    edited_range_changeInLength(TextStorageEditedAttributes, range, 0);
}

void MutableAttributedString::transformAttributesInRange_usingBlock(Range range,
                                                                    const std::function<Dictionary(const Dictionary&)>& transform) {
    checkRangeInText(range, "transformAttributesInRange:usingBlock:");
    runs_.transformAttributes(range, transform);
    edited_range_changeInLength(TextStorageEditedAttributes, range, 0);
}

// The character edits here all end in this method, which changes the text, then the runs, then
// reports. Callers pass a `range` inside the text and `runs` as long as `string`, or text and runs
// would disagree in length. Replacing {0, 3} of "abcdef" with "X" reports the range {0, 1} and the
// change -2.
void MutableAttributedString::replaceRuns(Range range, const String& string, const AttributeRuns& runs, UInteger mask) {
    // A false answer means that a pending run, if there was one, is already in string_, so `range`
    // holds there directly. With one typed character pending at 5, an insertion at 6 touches the
    // run's end and goes into the run, and string_ stays as it is.
    if (!replaceInTypingRun(range, string.view())) string_.replaceCharactersInRange_withString(range, string);
    runs_.replace(range, runs);
    edited_range_changeInLength(mask, MakeRange(range.location, string.length()), string.length() - range.length);
}

void MutableAttributedString::replaceCharactersInRange_withString(Range range, const String& string) {
    checkRangeInText(range, "replaceCharactersInRange:withString:");
    // Looked up before the edit, while the characters that give the attributes are still there.
    // With "ab" bold and "cd" italic, {1, 2} reads index 1 and an insertion at 2 also reads index
    // 1, both bold. An empty text has no neighbour and keeps the empty attributes.
    AttributeRuns::Attributes attributes = AttributeRuns::emptyAttributes();
    if (range.length > 0) {
        attributes = runs_.runAtIndex(range.location).attributes;
    } else if (range.location > 0) {
        attributes = runs_.runAtIndex(range.location - 1).attributes;
    } else if (length() > 0) {
        attributes = runs_.runAtIndex(0).attributes;
    }
    replaceRuns(range, string, AttributeRuns(string.length(), attributes), TextStorageEditedCharacters);
}

void MutableAttributedString::replaceCharactersInRange_withAttributedString(Range range, const AttributedString& text) {
    checkRangeInText(range, "replaceCharactersInRange:withAttributedString:");
    // Copies first when `text` is this very string; any other text is read
    // in place, which spares a whole copy of a long text being loaded.
    if (&text == this) {
        String string = text.string();
        AttributeRuns runs = text.runs();
        replaceRuns(range, string, runs, TextStorageEditedCharacters | TextStorageEditedAttributes);
        return;
    }
    replaceRuns(range, text.string(), text.runs(), TextStorageEditedCharacters | TextStorageEditedAttributes);
}

void MutableAttributedString::insertAttributedString_atIndex(const AttributedString& text, Integer index) {
    checkRangeInText(MakeRange(index, 0), "insertAttributedString:atIndex:");
    replaceCharactersInRange_withAttributedString(MakeRange(index, 0), text);
}

void MutableAttributedString::appendAttributedString(const AttributedString& text) {
    replaceCharactersInRange_withAttributedString(MakeRange(length(), 0), text);
}

void MutableAttributedString::deleteCharactersInRange(Range range) {
    checkRangeInText(range, "deleteCharactersInRange:");
    // Runs of length zero match the empty string, so the report is an empty range at the deletion
    // point with minus the deleted length.
    replaceRuns(range, String(), AttributeRuns(), TextStorageEditedCharacters);
}

void MutableAttributedString::setAttributedString(const AttributedString& text) {
    replaceCharactersInRange_withAttributedString(MakeRange(0, length()), text);
}

void MutableAttributedString::setString_attributes(const String& string, const Dictionary& attributes) {
    // The range is the whole text by construction, so it needs no check.
    replaceRuns(MakeRange(0, length()), string, AttributeRuns(string.length(), std::make_shared<const Dictionary>(attributes)),
                TextStorageEditedCharacters | TextStorageEditedAttributes);
}

void MutableAttributedString::endEditing() {
    NS_ASSERT(editingLevel_ > 0, "endEditing without beginEditing");
    --editingLevel_;
}

}  // namespace ns
