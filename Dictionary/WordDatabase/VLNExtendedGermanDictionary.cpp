// The German compound splitter: syllables with linking letters split off,
// the recursive search over pieces that are words, the subtraction split
// and the preference order among several splits.
#include "Dictionary/WordDatabase/VLNExtendedGermanDictionary.hpp"

#include "Dictionary/WordFiles/VLNDictionaryErrors.hpp"
#include "Platform/Foundation/Services/Bundle.hpp"
#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Toolkit/Text/NSString+NYXAdditions_Hyphenation.hpp"

#include <algorithm>
#include <numeric>

namespace {

using ns::String;

// The range is half open: syllable `from` is taken, syllable `to` is not, so the end of one piece
// can serve directly as the start of the next.
String concatenated(const std::vector<String>& syllables, std::size_t from, std::size_t to) {
    std::u16string text;
    for (std::size_t i = from; i < to; ++i) text += syllables[i].utf16();
    return String(std::move(text));
}

// First letter upper case, the rest lower case.
String capitalized(const String& text) { return text.capitalizedString(); }

bool contains(const std::vector<String>& list, const String& text) {
    return std::find(list.begin(), list.end(), text) != list.end();
}

// Whether split a is to stand after split b.
bool comesAfter(const VLNNounSplit& a, const VLNNounSplit& b) {
    // Fewer parts win before anything else is considered; the rules below only decide between
    // splits with the same number of parts.
    if (a.size() != b.size()) return a.size() > b.size();
    const String A = VLNExtendedGermanDictionary::joinedSplit(a);
    const String B = VLNExtendedGermanDictionary::joinedSplit(b);
    // Fixed exceptions: a split ending in "-spieler" moves forward, while one ending in "-schaft"
    // or beginning with "Wal-nuss" or "Eisen-bahn" moves back.
    if (B.hasSuffix(u"-spieler") || A.hasSuffix(u"-schaft") || A.hasPrefix(u"Wal-nuss") || A.hasPrefix(u"Eisen-bahn"))
        return true;
    // Decides whether "er" closes one part or opens the next, in favour of opening. For a =
    // "Bilder-kennung" and b = "Bild-erkennung", the letter after "er-" is "k" and b contains
    // "-erk", so a goes after b. Only the first "er-" in a is tried.
    const ns::Range er = A.rangeOfString(u"er-");
    if (!er.isNotFound() && er.location + 3 < A.length()) {
        const String following = A.substringWithRange({er.location + 3, 1});
        if (B.containsString(String(u"-er").stringByAppendingString(following))) return true;
    }
    return false;
}

// A stable insertion sort: the preference order is no strict ordering (two
// splits ending in "-schaft" each come after the other), which the standard
// sorts may not be given.
void sortByPreference(VLNNounSplits& splits) {
    // An element moves left only while its left neighbour should come after it. Since j only
    // falls, the sort ends even when two splits each claim to come after the other; the result
    // then depends on the order in which they were found.
    for (std::size_t i = 1; i < splits.size(); ++i)
        for (std::size_t j = i; j > 0 && comesAfter(splits[j - 1], splits[j]); --j) std::swap(splits[j - 1], splits[j]);
}

}  // namespace

VLNExtendedGermanDictionary::VLNExtendedGermanDictionary(const ns::String& language,
                                                         const std::shared_ptr<VLNDictionary>& dictionary)
    : VLNExtendedDictionary(language, dictionary) {
    // The splitter reads its linking elements and special words from members that are filled here,
    // so every constructor has to make this call.
    setUpElements();
}

VLNExtendedGermanDictionary::VLNExtendedGermanDictionary(const ns::String& language,
                                                         const std::shared_ptr<VLNDictionary>& dictionary,
                                                         const ns::String& databasePath, bool readOnly)
    : VLNExtendedDictionary(language, dictionary, databasePath, readOnly) {
    setUpElements();
}

std::unique_ptr<VLNExtendedGermanDictionary> VLNExtendedGermanDictionary::openMaintenanceCopy(
    const ns::String& language, const std::optional<ns::String>& sourcePath, const ns::String& copyPath,
    ns::ErrorPtr* error) {
    auto& files = ns::FileManager::defaultManager();
    const String source = sourcePath ? *sourcePath
                                     : ns::Bundle::mainBundle()->resourcePath().stringByAppendingPathComponent(
                                           databaseFileNameForLanguage(language));
    // This test must stay ahead of the removal below, which would otherwise delete the source
    // itself.
    if (source == copyPath) {
        if (error) *error = VLNWordDatabaseError(VLNWordDatabaseErrorInPlace, u"The maintenance copy must be another file.");
        return nullptr;
    }
    // An older copy is removed first, so the maintenance routines start from the source's present
    // contents and not from an earlier run's leftovers. A failure here or in the copying leaves
    // its error to the file manager.
    if (files.fileExistsAtPath(copyPath) && !files.removeItemAtPath_error(copyPath, error)) return nullptr;
    if (!files.copyItemAtPath_toPath_error(source, copyPath, error)) return nullptr;
    auto copy = std::make_unique<VLNExtendedGermanDictionary>(language, nullptr, copyPath, false);
    // The constructor returns an object even if the database did not open, so that has to be asked
    // for separately.
    if (!copy->isOpen()) {
        if (error) *error = VLNWordDatabaseError(VLNWordDatabaseErrorUnreadable, u"The maintenance copy cannot be opened.");
        return nullptr;
    }
    return copy;
}

void VLNExtendedGermanDictionary::setUpElements() {
    // Single letters that are cut off the end of a syllable and later accepted as linking pieces
    // without a database lookup.
    pHauptwortFugeTokens_ = {u"s", u"n", u"e", u"r"};
    // Used once a split is found, to recognise the pieces that belong to the part before them. "r"
    // is not in this list, which is why the joining step tests for it separately.
    pHauptwortFugeStrings_ = {u"ens", u"ns", u"es", u"s", u"en", u"n", u"er", u"e"};
    // Letters added to a first part only to look it up: "Gardin" is found as "Gardine".
    pHauptwortSubtraktionsfugeStrings_ = {u"e", u"n"};
    buildNounTokenizerSpecialWords();
    nounTokinizerCheck();
}

void VLNExtendedGermanDictionary::buildNounTokenizerSpecialWords() {
    // These words bypass the search. An entry without text gives no split at all; one with text is
    // cut at its "-", so "Selbsterkenntnis" gives {"Selbst", "erkenntnis"}.
    pNounTokenizerSpecialWords_ = {
        {u"Despot", std::nullopt},  {u"Narzissmus", std::nullopt}, {u"Patienten", std::nullopt},
        {u"Teenager", std::nullopt}, {u"Walnuss", std::nullopt},   {u"Selbsterkenntnis", String(u"Selbst-erkenntnis")},
    };
}

ns::String VLNExtendedGermanDictionary::joinedSplit(const VLNNounSplit& split) {
    return String::componentsJoinedByString(split, u"-");
}

std::optional<ns::String> VLNExtendedGermanDictionary::getFugeSuffixOf(const ns::String& text) const {
    for (const String& token : pHauptwortFugeTokens_)
        if (text.hasSuffix(token)) return token;
    return std::nullopt;
}

bool VLNExtendedGermanDictionary::isFugeStrings(const ns::String& text) const {
    return contains(pHauptwortFugeStrings_, text);
}

bool VLNExtendedGermanDictionary::isFugeToken(const ns::String& text) const {
    return contains(pHauptwortFugeTokens_, text);
}

bool VLNExtendedGermanDictionary::isWordInDatabase(const ns::String& piece) {
    // The piece is capitalized and compared with case, so "zimmer" counts as a word only through
    // an entry "Zimmer". Escaping keeps characters of the piece from acting as LIKE wildcards.
    return !queryWord_caseSensitive(escapeLikePattern(capitalized(piece)), true).empty();
}

std::optional<std::vector<ns::String>> VLNExtendedGermanDictionary::syllablesOfWord(const ns::String& word,
                                                                                   const ns::String& language) const {
    return NSString_NYXAdditions::separatedByHyphenationWithLocale_withAllowedCharacters(word, ns::Locale(language),
                                                                                        nullptr);
}

VLNNounSplits VLNExtendedGermanDictionary::nounTokenizer_log(const ns::String& word, bool log) {
    if (auto special = pNounTokenizerSpecialWords_.find(word); special != pNounTokenizerSpecialWords_.end()) {
        if (!special->second) return {};
        return {special->second->componentsSeparatedByString(u"-")};
    }
    // All splits are requested, not just the first, because the preference order can only choose
    // among candidates it sees.
    VLNNounSplits splits = nounTokenizer_withLanguage_moreThanOne_log(word, language(), true, log);
    if (splits.size() > 1) {
        sortByPreference(splits);
        splits.resize(1);
    }
    return splits;
}

VLNNounSplits VLNExtendedGermanDictionary::nounTokenizer_withLanguage_moreThanOne_log(const ns::String& word,
                                                                                    const ns::String& language,
                                                                                    bool more, bool log) {
    auto found = syllablesOfWord(word, language);
    // A single syllable cannot be divided, and the upper limit bounds the recursive search. Both
    // cases return the same empty result as a word for which no split was found.
    if (!found || found->size() < 2 || found->size() > cMaximumSyllables) {
        if (log) ns::Log("nounTokenizer skipping: '%@'", word);
        return {};
    }
    // Kept unchanged for the subtraction split, which needs the syllables before any linking
    // letters are cut off.
    const std::vector<String> asHyphenated = *found;
    std::vector<String> syllables = *found;
    // Linking letters become syllables of their own, so that "beits" can be
    // tried as "beit" followed by the linking "s".
    for (std::size_t i = syllables.size() - 1; i-- > 0;) {
        // The last syllable is left alone, since a linking letter needs a part after it. Going
        // from back to front, an insertion shifts only syllables already handled.
        syllables[i] = syllables[i].lowercaseString();
        const auto suffix = getFugeSuffixOf(syllables[i]);
        // A syllable that consists of the letter alone stays as it is, so no empty syllable
        // arises. "Ar-beits-zim-mer" becomes a, r, beit, s, zim, mer; the search puts "a" and "r"
        // together again when it tries longer pieces.
        if (suffix && syllables[i].length() > suffix->length()) {
            syllables[i] = syllables[i].substringToIndex(syllables[i].length() - suffix->length());
            syllables.insert(syllables.begin() + static_cast<std::ptrdiff_t>(i) + 1, *suffix);
        }
    }
    if (log) ns::Log("nounTokenizer for: '%@'", String::componentsJoinedByString(syllables, u"-"));

    VLNNounSplits splits = nounTokenizer_withStart_processed_moreThanOne_log(syllables, 0, {}, more, log);
    if (!splits.empty()) {
        for (VLNNounSplit& split : splits) {
            // The first syllable was lowercased above, so its capital is restored here.
            split.front() = capitalized(split.front());
            // Linking elements join the part before them.
            for (std::size_t i = split.size() - 1; i-- > 1;) {
                // Runs from the last but one part down to the second, so the first and last parts
                // are never joined to a neighbour. {"Arbeit", "s", "zimmer"} becomes {"Arbeits",
                // "zimmer"}. Going backwards also gathers neighbouring elements: "e", "s" first
                // become "es", which then joins the part before.
                if (isFugeStrings(split[i]) || split[i] == u"r") {
                    split[i - 1] = split[i - 1].stringByAppendingString(split[i]);
                    split.erase(split.begin() + static_cast<std::ptrdiff_t>(i));
                }
            }
        }
    } else {
        // Subtraction is tried only when the direct search finds nothing.
        splits = nounTokenizerBySubstraction_moreThanOne_log(asHyphenated, more, log);
    }
    // Different paths can end in the same split once linking letters are joined: "Arbeit" + "s"
    // and a database word "Arbeits" both give "Arbeits-zimmer". The first one found keeps its
    // place.
    if (splits.size() >= 2) {
        VLNNounSplits unique;
        for (VLNNounSplit& split : splits) {
            const String joined = joinedSplit(split);
            if (std::none_of(unique.begin(), unique.end(), [&](const VLNNounSplit& u) { return joinedSplit(u) == joined; }))
                unique.push_back(std::move(split));
        }
        splits = std::move(unique);
    }
    return splits;
}

// Tries ever longer pieces from `start` and calls itself for the rest after each accepted piece. A
// path counts only if it uses up all syllables; one that gets stuck adds nothing to the result.
VLNNounSplits VLNExtendedGermanDictionary::nounTokenizer_withStart_processed_moreThanOne_log(
    const std::vector<ns::String>& syllables, std::size_t start, const VLNNounSplit& processed, bool more, bool log) {
    VLNNounSplits result;
    const std::size_t count = syllables.size();
    const String done = joinedSplit(processed);
    const String dash = processed.empty() ? u"" : u"-";
    bool previousWasLinking = false;
    for (std::size_t i = 1;; ++i) {
        const std::size_t end = start + i;
        if (end > count) break;
        if (i >= count) continue;  // from the start, a piece never takes every syllable
        const String piece = concatenated(syllables, start, end);
        bool linking = false;
        if (start > 0 && end < count) {
            // A linking letter needs a part before and after it. If the preceding syllable ends in
            // the same letter, it is taken as a doubled letter: "nuss" was cut into "nus" and "s",
            // and that "s" links nothing.
            if (isFugeToken(piece))
                linking = !syllables[start - 1].hasSuffix(piece) && (!previousWasLinking || isFugeStrings(piece));
        } else if (start == 0) {
            // A leading "de" is accepted without a lookup, although it is shorter than the three
            // letters otherwise required.
            linking = (i == 1 || i == 2) && piece == u"de";
        }
        previousWasLinking = linking;
        if (!linking && piece.length() < 3) continue;
        if (log) ns::Log("Try: %@%@%@", done, dash, piece);
        // A piece that is no word does not end the loop, as a longer one from the same start may
        // be: "zim" fails, "zimmer" succeeds.
        if (!linking && !isWordInDatabase(piece)) {
            if (log) ns::Log("Wrong way: %@%@%@", done, dash, piece);
            continue;
        }
        // Each branch extends its own copy, so `processed` stays unchanged for the longer pieces
        // still to be tried.
        VLNNounSplit parts = processed;
        parts.push_back(piece);
        if (end < count) {
            VLNNounSplits deeper = nounTokenizer_withStart_processed_moreThanOne_log(syllables, end, parts, more, log);
            std::move(deeper.begin(), deeper.end(), std::back_inserter(result));
        } else {
            if (log) ns::Log("*** A hit: %@", joinedSplit(parts));
            result.push_back(std::move(parts));
        }
        // Without `more`, the first complete split ends the loop here and in each calling level,
        // since the callers receive a result that is not empty.
        if (!result.empty() && !more) break;
    }
    return result;
}

VLNNounSplits VLNExtendedGermanDictionary::nounTokenizerBySubstraction_moreThanOne_log(
    const std::vector<ns::String>& syllables, bool more, bool log) {
    const std::size_t count = syllables.size();
    // The first part takes at least two syllables and the second at least one.
    if (count < 3) return {};
    // A last syllable under four letters is not tried alone. For "Gar-din-stan-ge" the search
    // starts at n = 2 with the tail "stange".
    const std::size_t first = syllables.back().length() < 4 ? count - 2 : count - 1;
    VLNNounSplits result;
    bool found = false;
    for (std::size_t n = first; n >= 2; --n) {
        const String tail = concatenated(syllables, n, count);
        // The tail is checked first, so the queries for the first part are made only when the tail
        // is a word.
        if (isWordInDatabase(tail)) {
            const String head = concatenated(syllables, 0, n);
            for (const String& letter : pHauptwortSubtraktionsfugeStrings_) {
                const bool isWord = isWordInDatabase(capitalized(head).stringByAppendingString(letter));
                if (isWord) {
                    // The added letter serves the lookup only; the split keeps the word's own
                    // spelling, {"Gardin", "stange"}. If both letters lead to a word, the same
                    // split is added twice, and the calling tokenizer drops the repeat.
                    result.push_back({capitalized(head), tail});
                    found = true;
                }
                if (log)
                    ns::Log("nounTokenizerBySubstraction: %@(%@)-%@ = %@", head, letter, tail, isWord ? "YES" : "NO");
                if (found && !more) break;
            }
        }
        if (found && !more) break;
    }
    return result;
}

bool VLNExtendedGermanDictionary::nounTokinizerCheck_withResult(const ns::String& word,
                                                                const std::optional<ns::String>& expected) {
    const VLNNounSplits splits = nounTokenizer_log(word, false);
    // An empty expectation asks for a trace instead of a check: the search and the chosen split
    // are logged, and the result is true whatever was found.
    if (expected && expected->isEmpty()) {
        nounTokenizer_withLanguage_moreThanOne_log(word, u"de_DE", true, true);
        ns::Log("Choosing: %@", splits.empty() ? std::optional<String>() : joinedSplit(splits.front()));
        return true;
    }
    // No split becomes nil, so an expectation of nil means that the word must stay whole.
    const std::optional<String> actual = splits.size() == 1 ? std::optional<String>(joinedSplit(splits.front())) : std::nullopt;
    if (expected.has_value() != actual.has_value() || (expected && *expected != *actual)) {
        // Only a mismatch is run again with logging, so words that pass leave no trace in the log.
        nounTokenizer_log(word, true);
        ns::Log("Check result: %@ ≠ %@", expected, actual);
        return false;
    }
    return true;
}
