// The configuration intent's parameter storage and its readers.
#include "Extensions/Intent/VLNZeredezIntent.hpp"

#include "Platform/Foundation/Values/Format.hpp"
#include "Shell/AppGroup/VLNWidgetIntentRecord.hpp"

namespace {

// These keys are part of the stored form: with a changed key, values already saved under the old
// one are no longer found.
const ns::String cPronunciationHintKey = u"pronunciationHint";
const ns::String cIntentIdentifierKey = u"VLNIntentIdentifier";

// Needs an enumeration that runs from 0 to `last` without gaps, as only the two ends are tested.
// With `last` 4, raw 4 is a case and 5 yields nothing; 0 yields the Unknown case.
template <class Enumeration>
std::optional<Enumeration> caseFromRaw(ns::Integer raw, ns::Integer last) {
    if (raw < 0 || raw > last) return std::nullopt;
    return static_cast<Enumeration>(raw);
}

ns::String optionalDescription(const std::optional<ns::String>& text) {
    if (!text) return u"nil";
    return ns::String::stringWithFormat(u"Optional(\"%@\")", *text);
}

}  // namespace

// The highest enumerator is named here and in the three readers below; a case added after it is
// refused until the name is updated.
std::optional<VLNExtractionMethods> VLNExtractionMethodsFromRaw(ns::Integer raw) {
    return caseFromRaw<VLNExtractionMethods>(raw, VLNExtractionMethodsRotateChapters);
}
std::optional<VLNRotationDelays> VLNRotationDelaysFromRaw(ns::Integer raw) {
    return caseFromRaw<VLNRotationDelays>(raw, VLNRotationDelaysOneDay);
}
std::optional<VLNFontSizes> VLNFontSizesFromRaw(ns::Integer raw) { return caseFromRaw<VLNFontSizes>(raw, VLNFontSizesLarge); }
std::optional<VLNColorThemes> VLNColorThemesFromRaw(ns::Integer raw) { return caseFromRaw<VLNColorThemes>(raw, VLNColorThemesSepia); }

// The display string is written even when empty, while unset optional fields are left out, so that
// fromArchive reads them back as unset.
ns::Dictionary VLNOpenDocuments::archive() const {
    ns::Dictionary fields{{cVLNZeredezIntentDisplayStringKey, ns::Id(displayString_)}};
    if (identifier_) fields.setObject_forKey(ns::Id(*identifier_), cVLNZeredezIntentIdentifierKey);
    if (pronunciationHint_) fields.setObject_forKey(ns::Id(*pronunciationHint_), cPronunciationHintKey);
    return fields;
}

std::optional<VLNOpenDocuments> VLNOpenDocuments::fromArchive(const ns::Id& archived) {
    const ns::Dictionary* fields = archived.dictionary();
    if (!fields) return std::nullopt;
    // An absent identifier is a document without one; one of another type is no document.
    auto optionalText = [&](const ns::String& key, bool* wrongShape) -> std::optional<ns::String> {
        // Keeps "absent" apart from "wrong type": both may give no text, but only the second
        // raises the flag that rejects the whole document.
        const ns::Id value = fields->objectForKey(key);
        if (value.isNil()) return std::nullopt;
        if (!value.string()) *wrongShape = true;
        return value.stringValue();
    };
    bool wrongShape = false;
    auto identifier = optionalText(cVLNZeredezIntentIdentifierKey, &wrongShape);
    auto hint = optionalText(cPronunciationHintKey, &wrongShape);
    // Records written before display names were kept hold only the identifier.
    auto displayString = fields->objectForKey(cVLNZeredezIntentDisplayStringKey).stringValue();
    // One of the two names is enough: with only an identifier the document gets an empty display
    // string, with neither there is no document.
    if (wrongShape || (!displayString && !identifier)) return std::nullopt;
    return VLNOpenDocuments(std::move(identifier), displayString.value_or(ns::String()), std::move(hint));
}

// Stores the class name at once, so isZeredezIntent holds for a new intent.
VLNZeredezIntent::VLNZeredezIntent() { parameters_.setObject_forKey(ns::Id(cVLNZeredezIntentClassName), cVLNIntentClassKey); }

bool VLNZeredezIntent::isZeredezIntent() const {
    // A missing class name is an empty optional, which equals no string, so the answer is false.
    return parameters_.objectForKey(cVLNIntentClassKey).stringValue() == cVLNZeredezIntentClassName;
}

std::optional<VLNOpenDocuments> VLNZeredezIntent::chosenDocument() const {
    return VLNOpenDocuments::fromArchive(parameters_.objectForKey(cVLNZeredezIntentChosenDocumentKey));
}

// Passing no document removes the stored one.
void VLNZeredezIntent::setChosenDocument(const std::optional<VLNOpenDocuments>& document) {
    setParameter(cVLNZeredezIntentChosenDocumentKey, document ? ns::Id(document->archive()) : ns::Id());
}

// The number comes back unchecked against any enumeration's range; the FromRaw functions do that.
ns::Integer VLNZeredezIntent::rawValue(const ns::String& key) const {
    const ns::Id value = parameters_.objectForKey(key);
    return value.isNumber() ? value.integerValue() : 0;
}

// Nil removes the key, so an unset parameter is absent from the dictionary instead of held as nil.
void VLNZeredezIntent::setParameter(const ns::String& key, const ns::Id& value) {
    if (value.isNil())
        parameters_.removeObjectForKey(key);
    else
        parameters_.setObject_forKey(value, key);
}

// Only exactly 1 counts as on; 2 or a missing value is off.
bool VLNZeredezIntent::isOn(const ns::Id& value) { return value.isNumber() && value.doubleValue() == 1.0; }

ns::String VLNZeredezIntent::identifierDescription() const {
    return optionalDescription(parameters_.objectForKey(cIntentIdentifierKey).stringValue());
}

ns::String VLNZeredezIntent::intentDescription() const {
    // One line: the dump prints one line per value.
    std::u16string line;
    const ns::String description = parameters_.description();
    // Each run of spaces and line breaks shrinks to one space, and leading ones vanish: "{", a
    // line break, four spaces and "a = 1;" become "{ a = 1;". One trailing space can remain.
    for (char16_t unit : description.utf16()) {
        const bool blank = unit == u'\n' || unit == u' ';
        if (blank && (line.empty() || line.back() == u' ')) continue;
        line += blank ? u' ' : unit;
    }
    return optionalDescription(ns::String(std::move(line)));
}

VLNZeredezIntent::TapActivity VLNZeredezIntent::activityForTap() const {
    return TapActivity{cVLNZeredezIntentClassName, parameters_};
}
