// The lookup pipeline on the serial lookup queue: the rating, then next
// words, synonyms, completions, corrections, suffixes and fragments from the
// word database, the text snapshot, the user's corpus and the spell checker.
// Each list is de-duplicated against what is already there (the first entry
// of a word stays, with the source it was made with), cut to the list limit
// and published whole; the operation's cancellation is tested before every
// source.
#include "Dictionary/Facade/VLNDictionary.hpp"

#include "Dictionary/Corpus/VLNDictionaryCorpus.hpp"
#include "Dictionary/Facade/VLNDictionaryRootController.hpp"
#include "Dictionary/Facade/VLNLookAhead.hpp"
#include "Dictionary/Operation/VLNDictionaryOperation.hpp"
#include "Dictionary/WordDatabase/VLNExtendedDictionary.hpp"

#include "Platform/Foundation/Text/Collator.hpp"
#include "Toolkit/Text/NSString+NYXAdditions_Ranges.hpp"

#include <algorithm>

namespace {

using DictionaryList = VLNDictionaryList;

struct DatabaseCorrections {
    VLNDictionaryEntries rows;
    std::vector<double> similarities;  // of the first rows (those the index rated)
};

ns::Integer lengthOf(const VLNDictionaryEntryPtr& entry) { return entry->pWord() ? entry->pWord()->length() : 0; }

void sortByLength(VLNDictionaryEntries& entries) {
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto& a, const auto& b) { return lengthOf(a) < lengthOf(b); });
}

void sortLocalized(VLNDictionaryEntries& entries, const ns::String& language) {
    ns::Collator collator(language);
    std::stable_sort(entries.begin(), entries.end(), [&](const auto& a, const auto& b) {
        return collator.localizedCaseInsensitiveCompare(a->pWord().value_or(ns::String()),
                                                        b->pWord().value_or(ns::String())) == ns::OrderedAscending;
    });
}

// Removes from `entries` every entry whose word is in one of the lists.
void removeContained(VLNDictionaryEntries& entries, std::initializer_list<const VLNDictionaryEntries*> lists) {
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [&](const auto& entry) {
                                     return std::any_of(lists.begin(), lists.end(), [&](const auto* list) {
                                         return VLNDictionaryEntriesContain(*list, *entry);
                                     });
                                 }),
                  entries.end());
}

// Appends the entries of `from` whose word `into` lacks yet, in order.
void appendNew(VLNDictionaryEntries& into, const VLNDictionaryEntries& from) {
    for (const auto& entry : from)
        if (!VLNDictionaryEntriesContain(into, *entry)) into.push_back(entry);
}

}  // namespace

VLNDictionaryEntries VLNDictionary::lookUpAdjacentsInCurrentTextForWord_andOperation(
    const ns::String& word, const VLNDictionaryOperation& operation) {
    const auto text = operation.pText();
    if (!text) return {};
    const ns::Range selection = operation.pSelectedRange();
    ns::Range range = ns::Range::none();
    if (!selection.isNotFound() && selection.max() <= text->length())
        range = NSString_NYXAdditions::wordRangeAt(*text, {selection.max(), 0});
    if (range.isNotFound() || range.max() > text->length()) range = {0, 0};
    return pCorpus()->lookUpAdjacentsInText_forWord_withPosition_andWordCheck(*text, word, range, false);
}

VLNDictionaryEntries VLNDictionary::lookUpCompletionsInCurrentTextForWord_andOperation(
    const ns::String& word, const VLNDictionaryOperation& operation) {
    const auto text = operation.pText();
    if (!text) return {};
    return pCorpus()->lookUpCompletionsInText_forWord_caseSensitive_withMode_andWordCheck(*text, word, true, 0, false);
}

void VLNDictionary::lookUpOperation(VLNDictionaryOperation& operation) {
    const auto search = operation.pSearch();
    const ns::String word = search && search->pWord() ? *search->pWord() : ns::String();
    const auto db = pExtendedDictionary();
    const ns::String language = getCurrentLanguage();
    const bool checker = isStandardDictionaryAvailable(language);
    const auto type = operation.pType();
    const auto limit = static_cast<std::size_t>(listLimit());
    const auto cap = static_cast<std::size_t>(predictionCap());
    const bool full = type == VLNDictionaryLookupType::Full || type == VLNDictionaryLookupType::Corrections;
    auto cancelled = [&] { return operation.isCancelled(); };
    auto update = [&] { operation.updateLookupAndWait(false); };
    auto corpus = pCorpus();
    operation.resetWordLists();

    auto finish = [&] {
        step("end");
        if (type == VLNDictionaryLookupType::Full)
            cacheAndFinishOperation(std::static_pointer_cast<VLNDictionaryOperation>(operation.shared_from_this()));
        else
            operation.finishLookup();
    };
    if (!full && type != VLNDictionaryLookupType::RatingOnly && type != VLNDictionaryLookupType::Prediction)
        return finish();

    // The word database's corrections weigh thousands of rows and need
    // nothing of the steps before them: they are weighed on a worker beside
    // those steps (the checker's guesses are most of a lookup), each kept
    // row with its similarity, which the filter would look up again.
    std::optional<VLNLookAhead<DatabaseCorrections>> databaseCorrections;
    if (db && type != VLNDictionaryLookupType::RatingOnly)
        databaseCorrections.emplace([db, word, language] {
            DatabaseCorrections found;
            found.rows = db->lookUpSuggestions_reachingFuzzy_language(word, cCorrectionThreshold, language,
                                                                      &found.similarities);
            return found;
        });

    // 1. The rating.
    step("rating");
    VLNDictionaryRating rating = VLNDictionaryRating::None;
    VLNDictionaryEntryPtr entry;
    if (word.length() == 1) {
        rating = knownOneCharacterWords().characterIsMember(word.characterAtIndex(0)) ? VLNDictionaryRating::Known
                                                                                      : VLNDictionaryRating::Unknown;
    } else {
        if (db) {
            entry = db->lookUpWord(word);
            rating = entry ? VLNDictionaryRating::Known : VLNDictionaryRating::Unknown;
            if (!entry && !checker) {
                operation.setPIsLearned(appleDicHasLearned(word));
                if (operation.pIsLearned()) rating = VLNDictionaryRating::Known;
            }
        }
        if (checker && rating != VLNDictionaryRating::Known) {
            if (word.length() < 25 || rating == VLNDictionaryRating::Unknown) {
                if (appleDicLookupWordThreadSafe(word)) {
                    operation.setPIsLearned(appleDicHasLearned(word));
                    rating = rating == VLNDictionaryRating::None || operation.pIsLearned() ? VLNDictionaryRating::Known
                                                                                          : VLNDictionaryRating::Unclear;
                } else {
                    rating = VLNDictionaryRating::Unknown;
                }
            } else if (rating == VLNDictionaryRating::None) {
                rating = VLNDictionaryRating::Unclear;
            }
        }
    }
    operation.setPRating(rating);
    if (type == VLNDictionaryLookupType::RatingOnly) return finish();

    // 2. The rating reaches the delegate; a full lookup asks online.
    update();
    std::shared_ptr<VLNOnlineDictionaryServices> online;
    {
        std::lock_guard lock(servicesMutex_);
        online = pOnlineDictionary_;
    }
    if (full && online && online->usesOnlineDictionary())
        online->lookUpForOperation_language(
            std::static_pointer_cast<VLNDictionaryOperation>(operation.shared_from_this()), language);

    // 3. Next words in the text.
    step("next words");
    VLNDictionaryEntryPtr nextWord;
    if (const auto text = operation.pText()) {
        const ns::Range selection = operation.pSelectedRange();
        if (!selection.isNotFound() && selection.max() <= text->length()) {
            const ns::Range next = NSString_NYXAdditions::wordNextToRightForPosition_sameSentence(*text, selection.max(), true);
            if (!next.isNotFound() && next.length > 0)
                nextWord = VLNDictionaryEntry::entryWithWord(text->substringWithRange(next));
        }
    }
    auto addAdjacents = [&](VLNDictionaryEntries found, bool withUpdate) {
        if (found.empty()) return;
        VLNDictionaryEntries adjacents = operation.list(DictionaryList::Adjacents);
        removeContained(found, {&adjacents});
        if (nextWord) VLNDictionaryEntriesRemove(found, *nextWord);
        appendNew(adjacents, found);
        shortenMutableArray(adjacents);
        operation.setList(DictionaryList::Adjacents, adjacents);
        if (withUpdate) update();
    };
    if (!cancelled()) addAdjacents(lookUpAdjacentsInCurrentTextForWord_andOperation(word, operation), true);
    // 4. Next words from the corpus and the word database.
    auto room = [&] { return operation.list(DictionaryList::Adjacents).size() < limit && !cancelled(); };
    if (room()) addAdjacents(corpus->lookUpAdjacentsInCorpusForWord(word), true);
    if (db && room()) addAdjacents(db->lookUpAdjacents1(word), false);
    if (db && room()) addAdjacents(db->lookUpAdjacents2(word), false);

    // 5. Synonyms, and in a full lookup those of the synonyms that list the word back.
    step("synonyms");
    if (db && entry && entry->pExtDBRawSynonyms() && !cancelled()) {
        auto synonyms = db->lookUpRawWordIDList_extendedResult_displayAppendix(*entry->pExtDBRawSynonyms(), true,
                                                                             std::nullopt);
        if (!synonyms.empty()) {
            sortByLength(synonyms);
            shortenMutableArray(synonyms);
            sortLocalized(synonyms, language);
            operation.appendToList(DictionaryList::Synonyms, synonyms);
            update();
        }
        const auto first = operation.list(DictionaryList::Synonyms);
        if (first.size() < limit && !cancelled() && full) {
            const ns::String key(";" + std::to_string(entry->pExtDBIndex()) + ";");
            VLNDictionaryEntries extended = first;
            bool appended = false;
            for (const auto& synonym : first) {
                const auto& raw = synonym->pExtDBRawSynonyms();
                if (raw && raw->containsString(key)) {
                    auto more = db->lookUpRawWordIDList_extendedResult_displayAppendix(*raw, false, std::nullopt);
                    removeContained(more, {&extended});
                    VLNDictionaryEntriesRemove(more, *search);
                    if (!more.empty()) {
                        extended.insert(extended.end(), more.begin(), more.end());
                        appended = true;
                    }
                }
                if (extended.size() >= limit || cancelled()) break;
            }
            if (appended && !cancelled()) {
                shortenMutableArray(extended);
                sortLocalized(extended, language);
                operation.setList(DictionaryList::SynonymsExtended, extended);
                update();
            }
        }
    }
    const auto synonyms = operation.list(DictionaryList::Synonyms);

    // 6. Completions.
    step("completions");
    VLNDictionaryEntries completions;
    if (db && !cancelled()) completions = db->lookUpCompletions_withMode(word, 0);
    if (!cancelled()) appendNew(completions, lookUpCompletionsInCurrentTextForWord_andOperation(word, operation));
    if (!cancelled()) appendNew(completions, corpus->lookUpCompletionsInCorpusForWord_caseSensitive_withMode(word, true, 0));
    auto wantsChecker = [&] { return !cancelled() && checker && (type != VLNDictionaryLookupType::Prediction || completions.size() < cap); };
    if (wantsChecker()) {
        appleDicGetCompletionsThreadSafe(operation);
        const auto raw = operation.pRawCompletions().value_or(std::vector<ns::String>());
        operation.setPRawCompletions(std::nullopt);
        appendNew(completions, convertStringsToVLNDictionaryEntries_forWord_withRating(raw, word, 0.0));
    }
    if (wantsChecker()) {
        appleDicGetSuggestionsThreadSafe(operation);
        std::vector<ns::String> longer;
        for (const auto& guess : operation.pRawSuggestions().value_or(std::vector<ns::String>()))
            if (guess.hasPrefix(word) && guess.length() > word.length()) longer.push_back(guess);
        appendNew(completions, convertStringsToVLNDictionaryEntries_forWord_withRating(longer, word, 0.0));
    }
    if (!cancelled() && !completions.empty()) {
        removeContained(completions, {&synonyms});
        postProcessCompletions_forWord(completions, word);
        sortByLength(completions);
        shortenMutableArray(completions);
        sortLocalized(completions, language);
        operation.appendToList(DictionaryList::Completions, completions);
        update();
    }

    // 7. Corrections.
    step("corrections");
    VLNDictionaryEntries corrections;
    std::vector<double> similarities;
    // The database's rows come with score 0: those that cannot reach the
    // filter's bar by their fuzzy similarity are left in the file.
    if (databaseCorrections && !cancelled()) {
        DatabaseCorrections found = databaseCorrections->take();
        corrections = std::move(found.rows);
        similarities = std::move(found.similarities);
    }
    VLNDictionaryEntries guesses;
    if (checker && !cancelled()) {
        if (!operation.pRawSuggestions()) appleDicGetSuggestionsThreadSafe(operation);
        const auto raw = operation.pRawSuggestions().value_or(std::vector<ns::String>());
        operation.setPRawSuggestions(std::nullopt);
        guesses = convertStringsToVLNDictionaryEntries_forWord_withRating(raw, word, -10.0);
        appendNew(corrections, guesses);
    }
    if (!cancelled() && !corrections.empty()) {
        // The guesses follow the database's rows, whose similarities are known.
        postProcessSuggestions_forWord(corrections, word, {similarities, language});
        rankCorrections_withGuesses_forWord(corrections, guesses, word);
        // A completion leaves the corrections, but for a word one letter
        // longer that completes an inflection ending ("livin": living), as
        // likely a correction, and in a lookup made for its corrections
        // alone, where nothing lists the completions beside them.
        VLNDictionaryEntries movedOut;
        if (type != VLNDictionaryLookupType::Corrections)
            for (const auto& completion : operation.list(DictionaryList::Completions))
                if (!isCorrectionAsMuchAsCompletion_forWord(completion->pWord().value_or(ns::String()), word))
                    movedOut.push_back(completion);
        removeContained(corrections, {&synonyms, &movedOut});
        shortenMutableArray(corrections);
        operation.appendToList(DictionaryList::Suggestions, corrections);
        update();
    }

    // 8. and 9. Words that end with the word, and words that contain it.
    auto related = [&](std::int32_t mode, DictionaryList into, void (*postProcess)(VLNDictionaryEntries&, const ns::String&),
                       bool withUpdate) {
        if (!db || cancelled() || type != VLNDictionaryLookupType::Full) return;
        // Only the shortest words the list keeps are fetched, in the order
        // sorting the whole list by length would give them.
        const auto suggestions = operation.list(DictionaryList::Suggestions);
        auto found = db->lookUpShortestCompletions_withMode(
            word, mode, static_cast<std::size_t>(listLimit()), [&](const ns::String& candidate) {
                auto holds = [&](const VLNDictionaryEntries& list) {
                    return std::any_of(list.begin(), list.end(), [&](const auto& e) { return e && e->isWord(candidate); });
                };
                return !holds(synonyms) && !holds(suggestions);
            });
        if (found.empty()) return;
        postProcess(found, word);
        sortLocalized(found, language);
        operation.appendToList(into, found);
        if (withUpdate) update();
    };
    step("suffixes");
    related(1, DictionaryList::Suffixes, &VLNDictionary::postProcessSuffixes_forWord, true);
    step("fragments");
    related(2, DictionaryList::Fragments, &VLNDictionary::postProcessFragments_forWord, false);

    // 10.
    finish();
}
