// What an article says, written into the lookup operation: the searched
// entry as the article shows it, the inflection list, the Wiktionary
// synonyms, and the known-word mark of a word the local lookup did not know.
#include "Dictionary/Online/VLNOnlineDictionary.hpp"

#include "Dictionary/Operation/VLNDictionaryOperation.hpp"

#include "Platform/Foundation/Values/Log.hpp"

#include <algorithm>

namespace {

// Gives an empty string when there is no searched entry or it has no word, so the log lines can
// use the result directly.
ns::String searchedWordOf(const VLNDictionaryOperation& op) {
    const auto search = op.pSearch();
    return search ? search->pWord().value_or(ns::String()) : ns::String();
}

}  // namespace

// Acts only on a word the local lookup left unclear or unknown; for a known word or one without a
// rating it returns untouched. The local rating is not overwritten: Wiktionary's verdict goes into
// a field of its own.
void VLNOnlineDictionary::markWordAsKnownForOperation(VLNDictionaryOperation& op) {
    const auto rating = op.pRating();
    if (rating == VLNDictionaryRating::Unclear)
        ns::Log(u"VLNOnlineDictionary: Wiktionary classified unclear word '%@' as known.", searchedWordOf(op));
    else if (rating == VLNDictionaryRating::Unknown)
        ns::Log(u"VLNOnlineDictionary: Wiktionary classified unknown word '%@' as known.", searchedWordOf(op));
    else
        return;
    op.setPWiktionaryRating(true);
}

// A reading that did not classify the word writes nothing, even if it carries entries, so the
// lists of the local lookup survive an article that could not be made sense of.
bool VLNOnlineDictionary::applyArticleReading_operation(const VLNWiktionaryArticleReading& reading,
                                                        VLNDictionaryOperation& op) {
    if (!reading.classified) return false;
    // A changed copy replaces the searched entry: entries already handed to
    // the main thread are never changed underneath it.
    if (reading.search) op.setPSearch(reading.search);
    // A replacing reading is stored even when its list is empty, which clears the old inflections.
    // Otherwise the new ones go behind the old: [Hauses] and a reading of [Häuser] become [Häuser]
    // when replacing and [Hauses, Häuser] when not.
    if (reading.replacesInflections) op.setList(VLNDictionaryList::Inflections, reading.inflections);
    else if (!reading.inflections.empty()) op.appendToList(VLNDictionaryList::Inflections, reading.inflections);
    return true;
}

bool VLNOnlineDictionary::analyzeWictionaryInflection_operation_language(const ns::String& text,
                                                                         VLNDictionaryOperation& op,
                                                                         const ns::String& code) {
    const bool known = applyArticleReading_operation(readWictionaryInflection_language(text, op.pSearch(), code), op);
    // The mark follows the classification alone, so an article can make a word known without
    // adding an inflection. The caller uses the same result to decide on a second try.
    if (known) markWordAsKnownForOperation(op);
    return known;
}

// This and the German variant below write the findings but leave the known-word mark alone; only
// the variant that takes a language code sets it.
bool VLNOnlineDictionary::analyzeWictionaryInflectionForEnglish_operation(const ns::String& text,
                                                                          VLNDictionaryOperation& op) {
    return applyArticleReading_operation(readWictionaryInflectionForEnglish(text, op.pSearch()), op);
}

bool VLNOnlineDictionary::analyzeWictionaryInflectionForGerman_operation(const ns::String& text,
                                                                         VLNDictionaryOperation& op) {
    return applyArticleReading_operation(readWictionaryInflectionForGerman(text, op.pSearch()), op);
}

bool VLNOnlineDictionary::analyzeWictionarySynonyms_operation_language(const ns::String& text,
                                                                       VLNDictionaryOperation& op,
                                                                       const ns::String& code) {
    VLNDictionaryEntries list;
    // Synonyms are read from German articles only. For another code the list stays empty and the
    // method returns false.
    if (code == u"de") list = analyzeWictionarySynonymsForGerman(text);
    // An article may name its own word among the synonyms; it is taken out before the test for
    // emptiness, so a list of nothing else counts as no finding.
    if (const auto search = op.pSearch()) VLNDictionaryEntriesRemove(list, *search);
    if (list.empty()) return false;
    auto synonyms = op.list(VLNDictionaryList::SynonymsWiktionary);
    synonyms.insert(synonyms.end(), list.begin(), list.end());
    // Shorter words come first, and words of equal length keep their order, earlier entries before
    // new ones: Gebäude, Bau, Heim become Bau, Heim, Gebäude. Repeated words stay in this list;
    // operationIsDone leaves them out when it builds the merged one.
    std::stable_sort(synonyms.begin(), synonyms.end(), [](const VLNDictionaryEntryPtr& a, const VLNDictionaryEntryPtr& b) {
        return a->pWord().value_or(ns::String()).length() < b->pWord().value_or(ns::String()).length();
    });
    op.setList(VLNDictionaryList::SynonymsWiktionary, synonyms);
    return true;
}
