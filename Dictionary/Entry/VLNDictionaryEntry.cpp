// The dictionary entry: fields, validating setters and word equality.
#include "Dictionary/Entry/VLNDictionaryEntry.hpp"

#include "Platform/Foundation/Values/Log.hpp"

#include <algorithm>

// Creates, copies and compares the word records that lookups return as shared pointers.
// Comparison, hashing and the two list helpers all rest on isWord, or on the word itself, so an
// entry without a word matches no other entry. Gender and part of speech can be set through
// checked setters that report refusal by their result.
const char* VLNDictionaryEntrySourceName(VLNDictionaryEntrySource source) {
    switch (source) {
    case VLNDictionaryEntrySource::Text: return "text";
    case VLNDictionaryEntrySource::Database: return "database";
    case VLNDictionaryEntrySource::Corpus: return "corpus";
    case VLNDictionaryEntrySource::Checker: return "checker";
    case VLNDictionaryEntrySource::Online: return "online";
    case VLNDictionaryEntrySource::Special: return "special";
    }
    // Reached only by a value outside the enumerators, such as one made by a cast.
    return "text";
}

VLNDictionaryEntryPtr VLNDictionaryEntry::entryWithWord(const std::optional<ns::String>& word,
                                                        VLNDictionaryEntrySource source) {
    return std::make_shared<VLNDictionaryEntry>(word, source);
}

VLNDictionaryEntry::VLNDictionaryEntry(std::optional<ns::String> word, VLNDictionaryEntrySource source)
    : pWord_(std::move(word)), source_(source) {}

// Written out by hand, so a new field must be added here too, or copies will silently carry its
// default.
VLNDictionaryEntry::VLNDictionaryEntry(const VLNDictionaryEntry& entry)
    : ns::Object(),
      pWord_(entry.pWord_),
      pDisplay_(entry.pDisplay_),
      pExtDBIndex_(entry.pExtDBIndex_),
      pExtDBRawSynonyms_(entry.pExtDBRawSynonyms_),
      pActualRating_(entry.pActualRating_),
      pGender_(entry.pGender_),
      pPartOfSpeech_(entry.pPartOfSpeech_),
      source_(entry.source_) {}

VLNDictionaryEntryPtr VLNDictionaryEntry::copy() const { return std::make_shared<VLNDictionaryEntry>(*this); }

// Only the presence of a display form is tested: one that is set but empty still wins over the
// word.
ns::String VLNDictionaryEntry::getDisplayWord() const {
    if (pDisplay_) return *pDisplay_;
    return pWord_.value_or(ns::String());
}

// The initial "u" is refused as well, so this setter cannot return a gender to unknown; setPGender
// stores its argument untested.
bool VLNDictionaryEntry::setGender(const ns::String& gender) {
    if (gender == u"m" || gender == u"f" || gender == u"n") {
        pGender_ = gender;
        return true;
    }
    ns::Log("VLNDictionaryEntry: Tried to set unknown gender value!");
    return false;
}

bool VLNDictionaryEntry::setPartOfSpeech(const ns::String& partOfSpeech) {
    if (partOfSpeech == u"n" || partOfSpeech == u"v" || partOfSpeech == u"a") {
        pPartOfSpeech_ = partOfSpeech;
        return true;
    }
    ns::Log("VLNDictionaryEntry: Tried to set unknown part of speech value!");
    return false;
}

// Both words must be present; two missing words do not count as equal.
bool VLNDictionaryEntry::isWord(const std::optional<ns::String>& word) const {
    return pWord_ && word && *pWord_ == *word;
}

// The identity test lets an entry without a word equal itself, which isEqualToEntry would deny. An
// object of another type yields a null cast and so false.
bool VLNDictionaryEntry::isEqual(const ns::Object& other) const {
    if (this == &other) return true;
    const auto* entry = dynamic_cast<const VLNDictionaryEntry*>(&other);
    return entry && isEqualToEntry(*entry);
}

// Follows the word, so calling setPWord on an entry held in a hashed container would leave it in
// the wrong bucket.
std::size_t VLNDictionaryEntry::hash() const { return pWord_ ? pWord_->hash() : 0; }

ns::String VLNDictionaryEntry::description() const {
    return ns::stringWithFormat("Word: '%@' Display: '%@' (%.2f)", pWord_, pDisplay_, pActualRating_);
}

// Null pointers stay in the list. The list must not be the sole owner of `entry`, since removal
// could destroy it while it is still being compared.
std::size_t VLNDictionaryEntriesRemove(VLNDictionaryEntries& entries, const VLNDictionaryEntry& entry) {
    return std::erase_if(entries, [&](const VLNDictionaryEntryPtr& e) { return e && e->isEqualToEntry(entry); });
}

bool VLNDictionaryEntriesContain(const VLNDictionaryEntries& entries, const VLNDictionaryEntry& entry) {
    return std::any_of(entries.begin(), entries.end(),
                       [&](const VLNDictionaryEntryPtr& e) { return e && e->isEqualToEntry(entry); });
}
