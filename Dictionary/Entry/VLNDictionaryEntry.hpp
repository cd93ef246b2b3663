// One word as the dictionary passes it around: the searched word of a lookup
// and every element of its result lists. Entries are equal, and hash alike,
// by their word alone, so lists drop duplicates whatever the display forms,
// scores or sources are.
#pragma once

#include "Platform/Foundation/Values/Object.hpp"
#include "Platform/Foundation/Values/String.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class VLNDictionaryEntry;
using VLNDictionaryEntryPtr = std::shared_ptr<VLNDictionaryEntry>;
using VLNDictionaryEntries = std::vector<VLNDictionaryEntryPtr>;

// Where an entry was made; shown by the command line and checked by tests,
// never part of equality.
enum class VLNDictionaryEntrySource { Text, Database, Corpus, Checker, Online, Special };
const char* VLNDictionaryEntrySourceName(VLNDictionaryEntrySource source);

class VLNDictionaryEntry final : public ns::Object {
public:
    static VLNDictionaryEntryPtr entryWithWord(const std::optional<ns::String>& word,
                                               VLNDictionaryEntrySource source = VLNDictionaryEntrySource::Text);
    // Row -1, score 0.0, gender and part of speech "u".
    explicit VLNDictionaryEntry(std::optional<ns::String> word,
                                VLNDictionaryEntrySource source = VLNDictionaryEntrySource::Text);
    // initWithDictionaryEntry: every field copied; the copy is independent.
    VLNDictionaryEntry(const VLNDictionaryEntry& entry);
    VLNDictionaryEntryPtr copy() const;

    // The display form when set, else the word (empty without either).
    ns::String getDisplayWord() const;
    // Validating setters: "m", "f", "n" and "n", "v", "a"; anything else is
    // logged and refused, leaving the field as it was.
    bool setGender(const ns::String& gender);
    bool setPartOfSpeech(const ns::String& partOfSpeech);

    bool isWord(const std::optional<ns::String>& word) const;
    bool isEqual(const ns::Object& other) const override;
    bool isEqualToEntry(const VLNDictionaryEntry& other) const { return isWord(other.pWord_); }
    // The word's hash; 0 without a word.
    std::size_t hash() const;
    ns::String description() const override;
    ns::String className() const override { return u"VLNDictionaryEntry"; }

    const std::optional<ns::String>& pWord() const { return pWord_; }
    void setPWord(std::optional<ns::String> word) { pWord_ = std::move(word); }
    const std::optional<ns::String>& pDisplay() const { return pDisplay_; }
    void setPDisplay(std::optional<ns::String> display) { pDisplay_ = std::move(display); }
    std::int64_t pExtDBIndex() const { return pExtDBIndex_; }
    void setPExtDBIndex(std::int64_t index) { pExtDBIndex_ = index; }
    const std::optional<ns::String>& pExtDBRawSynonyms() const { return pExtDBRawSynonyms_; }
    void setPExtDBRawSynonyms(std::optional<ns::String> ids) { pExtDBRawSynonyms_ = std::move(ids); }
    double pActualRating() const { return pActualRating_; }
    void setPActualRating(double rating) { pActualRating_ = rating; }
    const ns::String& pGender() const { return pGender_; }
    void setPGender(ns::String gender) { pGender_ = std::move(gender); }
    const ns::String& pPartOfSpeech() const { return pPartOfSpeech_; }
    void setPPartOfSpeech(ns::String partOfSpeech) { pPartOfSpeech_ = std::move(partOfSpeech); }

    VLNDictionaryEntrySource source() const { return source_; }
    void setSource(VLNDictionaryEntrySource source) { source_ = source; }

private:
    std::optional<ns::String> pWord_;
    std::optional<ns::String> pDisplay_;
    std::int64_t pExtDBIndex_ = -1;
    std::optional<ns::String> pExtDBRawSynonyms_;
    double pActualRating_ = 0.0;
    ns::String pGender_ = u"u";
    ns::String pPartOfSpeech_ = u"u";
    VLNDictionaryEntrySource source_;
};

// Removes every entry equal to `entry` (same word), as the lists' plain
// removal does; answers how many went.
std::size_t VLNDictionaryEntriesRemove(VLNDictionaryEntries& entries, const VLNDictionaryEntry& entry);
bool VLNDictionaryEntriesContain(const VLNDictionaryEntries& entries, const VLNDictionaryEntry& entry);
