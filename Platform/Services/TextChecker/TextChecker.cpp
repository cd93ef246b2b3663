/*
 * Answers spelling questions by handing single words to a SpellingDictionary per language, and
 * keeps those dictionaries and the learned words in one process-wide registry. A question takes
 * the registry's mutex just long enough to find or open its dictionary, then works on a shared
 * pointer with the mutex released. Learning and unlearning go to the file first; the list that
 * comes back is then passed to the dictionaries already loaded. Changing a folder empties the set
 * of dictionaries, and the next question opens what it needs again.
 */
#include "Platform/Services/TextChecker/TextChecker.hpp"

#include "Platform/Services/TextChecker/LearnedWords.hpp"
#include "Platform/Services/TextChecker/SpellingDictionary.hpp"

#include <algorithm>
#include <filesystem>
#include <map>
#include <mutex>

namespace svc {

namespace {

// The loaded dictionaries and the learned words, shared by every checker of
// the process (the platform keeps one list per device).
struct Registry {
    // Guards the fields below. The methods of Registry do not lock, so a caller must hold the
    // mutex already; locking inside them as well would deadlock, as std::mutex is not recursive.
    std::mutex mutex;
    std::string directory = "/usr/share/hunspell";
    std::string indexDirectory;  // empty: word indexes built in memory
    std::string wordListDirectory = "/usr/share/dict";
    // A failed opening is remembered too, so an unknown language is not looked for on disk at each
    // question. The entry stays until a folder setter clears the map, even if the dictionary is
    // installed meanwhile.
    std::map<std::string, std::shared_ptr<SpellingDictionary>> dictionaries;  // nil: not available
    std::string learnedPathOverride;
    std::string learnedPath;  // the file the list below was read from
    std::vector<std::string> learned;
    ns::ErrorPtr learnedError;

    std::string currentLearnedPath() const {
        return learnedPathOverride.empty() ? LearnedWords::defaultPath() : learnedPathOverride;
    }
    // The list for the current home (re-read when the home changed).
    void loadLearned() {
        std::string path = currentLearnedPath();
        if (path == learnedPath) return;
        for (auto& [_, d] : dictionaries)
            if (d)
                for (const auto& w : learned) d->unlearn(w);
        learnedPath = path;
        learnedError = nullptr;
        learned = LearnedWords::read(path, &learnedError);
        for (auto& [_, d] : dictionaries)
            if (d)
                for (const auto& w : learned) d->learn(w);
    }
    // Takes the list as the file holds it now (another process may have changed it).
    void adoptLearned(std::vector<std::string> words) {
        for (auto& [_, d] : dictionaries)
            if (d)
                for (const auto& w : learned) d->unlearn(w);
        learned = std::move(words);
        for (auto& [_, d] : dictionaries)
            if (d)
                for (const auto& w : learned) d->learn(w);
    }
    // Finds or opens the dictionary of a language. The learned list is brought up to date first,
    // because a newly opened dictionary is taught from it and a cached one must match it before it
    // is handed out.
    std::shared_ptr<SpellingDictionary> dictionary(const std::string& language) {
        loadLearned();
        auto it = dictionaries.find(language);
        if (it != dictionaries.end()) return it->second;
        auto d = SpellingDictionary::open(directory, language, indexDirectory, wordListDirectory);
        if (d)
            for (const auto& w : learned) d->learn(w);
        // Stores the result even when it is null, which is what makes the failed look-up above a
        // quick one.
        dictionaries[language] = d;
        return d;
    }
};

// Never destroyed: a loaded dictionary is tens of MB in a million small
// blocks, which the end of the process gives back at once instead of one by
// one (a few per cent of a short command's time).
Registry& registry() {
    static Registry* r = new Registry;
    return *r;
}

// The returned pointer shares ownership, so a caller in the middle of a search keeps its
// dictionary alive when another thread changes a folder and clears the map.
std::shared_ptr<SpellingDictionary> dictionaryFor(const ns::String& language) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    return r.dictionary(language.UTF8String());
}

// Tells words worth checking from plain numbers: "42", "3.14" and "1,000-2,000" give false, "42nd"
// gives true. Whatever is not a digit or one of the four marks counts, not letters alone.
bool hasLetter(const ns::String& word) {
    for (ns::Integer i = 0; i < word.length(); ++i) {
        ns::unichar c = word.characterAtIndex(i);
        if (!(c >= '0' && c <= '9') && c != '.' && c != ',' && c != '-' && c != '\'') return true;
    }
    return false;
}

// Cuts the range to the string instead of failing. For a string of 14 units, {9, 100} becomes
// min(100, 5) = 5 units, and a location past 14 gives an empty string. Taking the minimum before
// adding keeps a huge length from overflowing the sum.
ns::String wordIn(const ns::String& string, ns::Range range) {
    ns::Integer length = string.length();
    if (range.location > length) return {};
    ns::Integer end = std::min(length, range.location + std::min(range.length, length - range.location));
    return string.substringWithRange({range.location, end - range.location});
}

std::vector<ns::String> strings(const std::vector<std::string>& words) {
    std::vector<ns::String> out;
    out.reserve(words.size());
    for (const auto& w : words) out.emplace_back(w);
    return out;
}

}  // namespace

// Searches from the start point to the end of the range and, with `wrap`, then from the range's
// beginning up to the start point. For "the hous walkz" with a start of 14 the first pass is empty
// and the second finds {4, 4}.
ns::Range TextChecker::rangeOfMisspelledWordInString_range_startingAt_wrap_language(
    const ns::String& string, ns::Range range, ns::Integer startingAt, bool wrap, const ns::String& language) const {
    auto dictionary = dictionaryFor(language);
    ns::Integer length = string.length();
    if (!dictionary || range.location >= length) return ns::Range::none();
    ns::Integer end = range.location + std::min(range.length, length - range.location);
    // A start outside the range is moved to its nearer edge: before it, the whole range is
    // searched; past it, the first pass has nothing to do.
    ns::Integer start = std::clamp(startingAt, range.location, end);
    auto search = [&](ns::Integer from, ns::Integer to) {
        ns::Range found = ns::Range::none();
        if (from >= to) return found;
        string.enumerateSubstringsInRange_options_usingBlock(
            {from, to - from}, ns::StringEnumerationByWords,
            [&](const std::optional<ns::String>& word, ns::Range wordRange, ns::Range, bool* stop) {
                // Returning without setting `stop` moves on to the next word, so numbers are
                // passed over and never reach the dictionary.
                if (!word || !hasLetter(*word)) return;
                if (!dictionary->spell(word->UTF8String())) {
                    // The word's range counts from the beginning of the full string, not of the
                    // part searched, so it is returned as it is.
                    found = wordRange;
                    *stop = true;
                }
            });
        return found;
    };
    ns::Range found = search(start, end);
    // The second pass ends at `start`, since what lies behind it has just been searched.
    if (found.isNotFound() && wrap) found = search(range.location, start);
    return found;
}

std::vector<ns::String> TextChecker::guessesForWordRange_inString_language(ns::Range range, const ns::String& string,
                                                                           const ns::String& language) const {
    auto dictionary = dictionaryFor(language);
    if (!dictionary) return {};
    return strings(dictionary->guesses(wordIn(string, range).UTF8String()));
}

std::vector<ns::String> TextChecker::completionsForPartialWordRange_inString_language(
    ns::Range range, const ns::String& string, const ns::String& language) const {
    auto dictionary = dictionaryFor(language);
    if (!dictionary) return {};
    return strings(dictionary->completions(wordIn(string, range).UTF8String()));
}

void TextChecker::learnWord(const ns::String& word) {
    std::string w = word.UTF8String();
    // Words that cannot be kept are ignored without an error. The limit counts UTF-8 bytes, not
    // characters: 51 times "ü" is 102 bytes and is refused at a limit of 100.
    if (w.empty() || w.size() > SpellingDictionary::cMaximumWordBytes || w.find('\n') != std::string::npos) return;
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    // Settles learnedPath for the current home, so that the update below goes to the right file.
    r.loadLearned();
    // Edits the list that the update hands in rather than r.learned, so words another process
    // added to the file are kept. A word already there is not added twice.
    auto stored = LearnedWords::update(r.learnedPath, [&w](std::vector<std::string>& words) {
        if (std::find(words.begin(), words.end(), w) == words.end()) words.push_back(w);
    }, &r.learnedError);
    // Without a result the list in memory and the loaded dictionaries stay as they were, and the
    // word is not accepted for this process alone.
    if (stored) r.adoptLearned(std::move(*stored));
}

void TextChecker::unlearnWord(const ns::String& word) {
    std::string w = word.UTF8String();
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.loadLearned();
    auto stored = LearnedWords::update(r.learnedPath, [&w](std::vector<std::string>& words) {
        // Removes each copy of the word, should the file hold it more than once. A word that is
        // not in the list leaves it unchanged.
        words.erase(std::remove(words.begin(), words.end(), w), words.end());
    }, &r.learnedError);
    if (stored) r.adoptLearned(std::move(*stored));
}

bool TextChecker::hasLearnedWord(const ns::String& word) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.loadLearned();
    // Compares the exact UTF-8 bytes, so "velmora" is not found when "Velmora" was learned.
    return std::find(r.learned.begin(), r.learned.end(), word.UTF8String()) != r.learned.end();
}

std::vector<ns::String> TextChecker::learnedWords() {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.loadLearned();
    return strings(r.learned);
}

ns::ErrorPtr TextChecker::learnedWordsError() {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    // May replace the stored error: when the path has changed, the list is read again and the
    // error is that of the new reading.
    r.loadLearned();
    return r.learnedError;
}

// Looks only at file names and opens no dictionary. The folder's name is copied under the lock and
// the folder is then read without it, so a slow disk does not hold up other questions.
std::vector<ns::String> TextChecker::availableLanguages() {
    std::string directory = dictionaryDirectory();
    std::vector<std::string> found;
    std::error_code ec;
    // With the error code, a folder that does not exist gives an empty list instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator(directory, ec)) {
        auto path = entry.path();
        if (path.extension() != ".aff") continue;
        auto dic = path;
        dic.replace_extension(".dic");
        if (std::filesystem::is_regular_file(dic, ec)) found.push_back(path.stem().string());
    }
    std::sort(found.begin(), found.end());
    return strings(found);
}

// Opens the dictionary to find out, so the first call for a language pays for loading it, and
// later questions use the loaded one.
bool TextChecker::isLanguageAvailable(const ns::String& language) { return dictionaryFor(language) != nullptr; }

namespace {

// The dictionaries in hand were opened from the old folders: a new folder
// drops them, so the next look-up opens them from there.
void useDirectory(std::string Registry::*folder, const std::string& directory, bool evenIfUnchanged) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    if (!evenIfUnchanged && r.*folder == directory) return;
    r.*folder = directory;
    r.dictionaries.clear();
}

}  // namespace

void TextChecker::setDictionaryDirectory(const std::string& directory) {
    // Passing true makes setting the same folder again a way to reload: changed files are read
    // anew and languages remembered as missing get another try. The two setters below do nothing
    // when the folder is unchanged.
    useDirectory(&Registry::directory, directory, true);
}

void TextChecker::setIndexDirectory(const std::string& directory) {
    useDirectory(&Registry::indexDirectory, directory, false);
}

void TextChecker::setWordListDirectory(const std::string& directory) {
    useDirectory(&Registry::wordListDirectory, directory, false);
}

std::string TextChecker::dictionaryDirectory() {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    return r.directory;
}

void TextChecker::setLearnedWordsPath(const std::string& path) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.learnedPathOverride = path;
    // Reads the new file at once, so loaded dictionaries change their learned words here and a
    // reading error can be asked for straight away. Setting the path already in use does not read
    // it again.
    r.loadLearned();
}

}  // namespace svc
