/*
 * Answers spelling, guess and completion queries from a hunspell handle and a word index, with one
 * mutex over both. Opening a dictionary checks its files, starts mapping the index on another
 * thread and meanwhile lets hunspell read; the first guess or completion collects the mapped index
 * or has it loaded or built. The public queries take the lock and then call the methods ending in
 * "Locked", which expect it held, since a second lock of the same std::mutex would deadlock.
 * Learned words live in the handles and in a set beside the index, so completions look through
 * both.
 */
#include "Platform/Services/TextChecker/SpellingDictionary.hpp"

#include "Platform/Services/TextChecker/HunspellLibrary.hpp"
#include "Platform/Services/TextChecker/SpellingDictionaryHelper.hpp"
#include "Platform/Services/TextChecker/SpellingGuesses.hpp"
#include "Platform/Services/TextChecker/SpellingIndexFile.hpp"

#include <sys/mman.h>
#include <unicode/ucnv.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <future>

namespace svc {

namespace {

// An empty encoding counts as UTF-8: the constructor stores one when hunspell names none, and
// words then pass through unconverted.
bool isUTF8(const std::string& encoding) { return encoding == "UTF-8" || encoding == "utf-8" || encoding.empty(); }

// Gives an empty string when ICU reports a failure, which spellLocked and learn take as a word the
// dictionary cannot hold. The buffer has four bytes for each input byte and eight more, so a word
// of 100 bytes gets 408.
std::string convert(const std::string& bytes, const char* to, const char* from) {
    UErrorCode status = U_ZERO_ERROR;
    std::string out(bytes.size() * 4 + 8, '\0');
    int32_t n = ucnv_convert(to, from, out.data(), static_cast<int32_t>(out.size()), bytes.data(),
                             static_cast<int32_t>(bytes.size()), &status);
    if (U_FAILURE(status)) return {};
    out.resize(static_cast<size_t>(n));
    return out;
}

// Gives back the pages of a part of a mapped file that a process read once
// and will read little of again: they leave its memory, and a later read
// takes them from the file's cache again. Only for a read-only mapping of a
// file (the memory of an anonymous one would be lost).
void releasePages(std::string_view mapped) {
    // The start is rounded up and the end down, so pages shared with neighbouring bytes stay. With
    // pages of 4096 bytes, a part from 5000 to 13000 releases 8192 to 12288.
    const auto pageSize = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto from = (reinterpret_cast<uintptr_t>(mapped.data()) + pageSize - 1) & ~(pageSize - 1);
    const auto to = (reinterpret_cast<uintptr_t>(mapped.data()) + mapped.size()) & ~(pageSize - 1);
    // A part within one page rounds to an end below its start, and the unsigned difference would
    // wrap to a huge length.
    if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
}

}  // namespace

void SpellingDictionary::HunspellClose::operator()(Hunhandle* handle) const { destroyHunspellHandle(handle); }

std::string SpellingDictionary::everydayWordList(const std::string& directory, const std::string& language) {
    if (directory.empty()) return {};
    // The lists of Debian's word list packages, by language and by region.
    static const std::pair<const char*, const char*> lists[] = {
        {"en_GB", "british-english"}, {"en_CA", "canadian-english"}, {"en", "american-english"},
        {"de_CH", "swiss"},           {"de", "ngerman"},             {"fr", "french"},
        {"es", "spanish"},            {"it", "italian"},             {"pt_BR", "brazilian"},
        {"pt", "portuguese"},         {"nl", "dutch"}};
    std::error_code ec;
    // Regions stand before their language, as the first prefix with a file wins: "en_US" passes
    // "en_GB" and "en_CA" and takes "en". A region whose own list is not installed falls through
    // to its language, "de_CH" to "ngerman".
    for (const auto& [prefix, name] : lists) {
        if (language.rfind(prefix, 0) != 0) continue;
        const std::string path = directory + "/" + name;
        if (std::filesystem::is_regular_file(path, ec)) return path;
    }
    return {};
}

std::shared_ptr<SpellingDictionary> SpellingDictionary::open(const std::string& directory,
                                                             const std::string& language,
                                                             const std::string& indexDirectory,
                                                             const std::string& wordListDirectory) {
    // The language becomes part of file names below, so one that could lead out of the given
    // folders is refused.
    if (language.empty() || language.find('/') != std::string::npos || language.find("..") != std::string::npos)
        return nullptr;
    std::string aff = directory + "/" + language + ".aff", dic = directory + "/" + language + ".dic";
    std::error_code ec;
    if (!std::filesystem::is_regular_file(aff, ec) || !std::filesystem::is_regular_file(dic, ec)) return nullptr;
    // The dictionary folder is part of the name: two folders may hold one language.
    std::string indexPath;
    if (!indexDirectory.empty()) {
        // Sixteen hexadecimal digits of the 64-bit hash and the closing zero.
        char folder[17];
        std::snprintf(folder, sizeof folder, "%016llx",
                      static_cast<unsigned long long>(std::hash<std::string>{}(directory)));
        indexPath = indexDirectory + "/Spelling_" + language + "_" + folder + ".idx";
    }
    std::string wordList = everydayWordList(wordListDirectory, language);
    // The word index the first guess needs is mapped, and its runs of letters
    // listed, while hunspell reads its files: hunspell's read is most of a
    // short command's time, and the mapping's check reads the whole file.
    // An index that is not current is built at the first guess, as before.
    std::future<WordsAhead> ahead;
    // The task holds copies of the path and the sources, because the originals are moved into the
    // dictionary below while it may still run.
    if (!indexPath.empty())
        ahead = std::async(std::launch::async, [indexPath, sources = indexSources(dic, wordList)] {
            WordsAhead found;
            found.words = SpellingIndexFile::mapIfCurrent(indexPath, sources);
            if (found.words) {
                found.runs = std::make_unique<LetterRuns>(*found.words);
                // The runs read every key of the mapping; a guess reads a few.
                releasePages(found.words->keyBytes());
            }
            return found;
        });
    HunspellHandle handle(createHunspellHandle(aff, dic));
    // The constructor is private, so std::make_shared could not reach it.
    auto opened = std::shared_ptr<SpellingDictionary>(
        new SpellingDictionary(std::move(handle), dic, language, std::move(indexPath), std::move(wordList)));
    opened->ahead_ = std::move(ahead);
    return opened;
}

std::vector<std::string> SpellingDictionary::indexSources(const std::string& dicPath, const std::string& wordListPath) {
    // Cuts the four characters of ".dic", so "de_DE.dic" gives "de_DE.aff"; the path must end that
    // way. The early mapping and the later load both take their list from here and so compare the
    // same files.
    std::vector<std::string> sources{dicPath, dicPath.substr(0, dicPath.size() - 4) + ".aff"};
    if (!wordListPath.empty()) sources.push_back(wordListPath);
    return sources;
}

SpellingDictionary::SpellingDictionary(HunspellHandle handle, std::string dicPath, std::string language,
                                       std::string indexPath, std::string wordListPath)
    : hunspell_(std::move(handle)),
      dicPath_(std::move(dicPath)),
      indexPath_(std::move(indexPath)),
      wordListPath_(std::move(wordListPath)),
      language_(std::move(language)) {
    // Asks the member, since the parameter was moved from.
    const char* encoding = hunspell().Hunspell_get_dic_encoding(hunspell_.get());
    encoding_ = encoding ? encoding : "";
}

// Defined here, where Helper and LetterRuns are complete types. Members go in reverse order of
// declaration: the helper's thread is joined first, and an index task nobody collected is waited
// for by its future.
SpellingDictionary::~SpellingDictionary() = default;

std::string SpellingDictionary::toDictionary(const std::string& utf8) const {
    return isUTF8(encoding_) ? utf8 : convert(utf8, encoding_.c_str(), "UTF-8");
}

std::string SpellingDictionary::fromDictionary(const std::string& bytes) const {
    return isUTF8(encoding_) ? bytes : convert(bytes, "UTF-8", encoding_.c_str());
}

bool SpellingDictionary::spellLocked(const std::string& word) {
    // The limit counts bytes, not letters: fifty "ä" make 100 bytes and still pass.
    if (word.empty() || word.size() > cMaximumWordBytes) return false;
    std::string bytes = toDictionary(word);
    return !bytes.empty() && hunspell().Hunspell_spell(hunspell_.get(), bytes.c_str()) != 0;
}

Hunhandle* SpellingDictionary::helperLocked() {
    if (!helper_) return nullptr;
    Hunhandle* second = helper_->handle();
    // Words learned before the second handle was ready are added to it once; otherwise the answer
    // for such a word would depend on which thread took it. From then on learn and unlearn keep
    // both handles in step.
    if (second && !helperHasLearned_) {
        for (const auto& w : learned_) hunspell().Hunspell_add(second, toDictionary(w).c_str());
        helperHasLearned_ = true;
    }
    return second;
}

bool SpellingDictionary::asksSideBySide() {
    std::lock_guard lock(mutex_);
    return helperLocked() != nullptr;
}

std::vector<bool> SpellingDictionary::spellManyLocked(const std::vector<std::string>& words) {
    std::vector<bool> out(words.size());
    Hunhandle* second = helperLocked();
    if (!second) {
        for (size_t i = 0; i < words.size(); ++i) out[i] = spellLocked(words[i]);
        return out;
    }
    // Empty and overlong words stay empty here, which the helper answers with false, as
    // spellLocked does.
    std::vector<std::string> bytes(words.size());
    for (size_t i = 0; i < words.size(); ++i)
        if (!words[i].empty() && words[i].size() <= cMaximumWordBytes) bytes[i] = toDictionary(words[i]);
    // Chars rather than a std::vector<bool>, whose neighbouring bits share memory that two threads
    // may not write at once.
    std::vector<char> answers(words.size(), 0);
    helper_->answer(hunspell_.get(), bytes, answers);
    for (size_t i = 0; i < words.size(); ++i) out[i] = answers[i] != 0;
    return out;
}

bool SpellingDictionary::spell(const std::string& word) {
    std::lock_guard lock(mutex_);
    return spellLocked(word);
}

const SpellingWords& SpellingDictionary::wordsLocked() {
    // The future gives its result once: get() waits for the task and leaves the future invalid, so
    // later calls skip this. When no current index was found, both pointers stay nil and the load
    // below follows.
    if (!words_ && ahead_.valid()) {
        WordsAhead found = ahead_.get();
        words_ = std::move(found.words);
        runs_ = std::move(found.runs);
    }
    if (!words_) {
        words_ = SpellingIndexFile::load(indexPath_, indexSources(dicPath_, wordListPath_), [this] {
            std::vector<std::string> words = SpellingWords::readDicWords(dicPath_);
            // The index holds UTF-8, while the words of the ".dic" file come in the dictionary's
            // encoding.
            if (!isUTF8(encoding_))
                for (auto& w : words) w = fromDictionary(w);
            return SpellingWords(std::move(words), language_, SpellingWords::readWordList(wordListPath_));
        });
    }
    return *words_;
}

std::vector<std::string> SpellingDictionary::guesses(const std::string& word) {
    if (word.empty() || word.size() > cMaximumWordBytes) return {};
    std::lock_guard lock(mutex_);
    // The second handle costs a dictionary's read and memory: it is started
    // by a second guess list, so a command that asks once never pays for it.
    if (!helper_ && ++guessLists_ >= 2)
        helper_ = std::make_unique<Helper>(dicPath_.substr(0, dicPath_.size() - 4) + ".aff", dicPath_);
    // The callbacks run while this method holds the lock, so they use the locked variants; spell()
    // would deadlock.
    auto spell = [this](const std::string& w) { return spellLocked(w); };
    const SpellingWords& words = wordsLocked();
    // Still nil when the index did not come from the early mapping.
    if (!runs_) runs_ = std::make_unique<LetterRuns>(words);
    auto spellMany = [this](const std::vector<std::string>& list) { return spellManyLocked(list); };
    auto farther = [this](const std::string& w) {
        std::vector<std::string> found;
        char** suggestions = nullptr;
        const int count = hunspell().Hunspell_suggest(hunspell_.get(), &suggestions, toDictionary(w).c_str());
        for (int i = 0; i < count; ++i) found.push_back(fromDictionary(suggestions[i]));
        // Hunspell owns the list and its strings, so they are copied out before it is freed with
        // the count it reported.
        hunspell().Hunspell_free_list(hunspell_.get(), &suggestions, count);
        return found;
    };
    return spellingGuesses(words, utf32FromUTF8(word), language_, spell, 10, runs_.get(), spellMany, farther);
}

std::vector<std::string> SpellingDictionary::completions(const std::string& partialWord) {
    if (partialWord.empty() || partialWord.size() > cMaximumWordBytes) return {};
    std::lock_guard lock(mutex_);
    const SpellingWords& words = wordsLocked();
    std::u32string partial = utf32FromUTF8(partialWord);
    std::u32string prefix = lowercased(partial);
    std::vector<std::u32string> found;
    for (uint32_t i : words.wordsWithPrefix(prefix)) {
        // The word already typed is no completion of itself.
        if (words.key(i) == prefix) continue;
        std::u32string w = utf32FromUTF8(words.word(i));
        // The typed capital stays ("Hau" → "Haus", "Hause").
        if (partial[0] != prefix[0]) w[0] = uppercased(w[0]);
        // Raising the first letter can make two words one: with "Ess" typed, "essen" becomes
        // "Essen", which the index may hold too.
        if (std::find(found.begin(), found.end(), w) == found.end()) found.push_back(std::move(w));
    }
    // The index does not hold learned words, so the set is searched one by one; the length test
    // drops a word equal to what was typed.
    for (const auto& l : learned_) {
        std::u32string w = utf32FromUTF8(l);
        if (w.size() > prefix.size() && lowercased(w).compare(0, prefix.size(), prefix) == 0 &&
            std::find(found.begin(), found.end(), w) == found.end())
            found.push_back(std::move(w));
    }
    // Shortest first; among words of one length, those spelled as typed.
    auto asTyped = [&](const std::u32string& w) { return w.compare(0, partial.size(), partial) == 0; };
    std::stable_sort(found.begin(), found.end(), [&](const std::u32string& a, const std::u32string& b) {
        if (a.size() != b.size()) return a.size() < b.size();
        // With "ha" typed, "hat" comes before "Hat", although "H" (72) lies below "h" (104) by
        // code point.
        if (asTyped(a) != asTyped(b)) return asTyped(a);
        return a < b;
    });
    // Cut after sorting, so that the shortest words are the ones kept.
    if (found.size() > 50) found.resize(50);
    std::vector<std::string> out;
    for (const auto& w : found) out.push_back(utf8FromUTF32(w));
    return out;
}

void SpellingDictionary::learn(const std::string& word) {
    std::lock_guard lock(mutex_);
    // A word the dictionary accepts by itself is not recorded, so unlearn finds nothing to remove
    // for it.
    if (learned_.count(word) || spellLocked(word)) return;
    std::string bytes = toDictionary(word);
    if (bytes.empty()) return;
    hunspell().Hunspell_add(hunspell_.get(), bytes.c_str());
    // While the flag is unset, helperLocked will add the word later from the set.
    if (helperHasLearned_) hunspell().Hunspell_add(helper_->handle(), bytes.c_str());
    learned_.insert(word);
}

void SpellingDictionary::unlearn(const std::string& word) {
    std::lock_guard lock(mutex_);
    // Erasing first also keeps the word out of a later replay into the second handle.
    if (!learned_.erase(word)) return;
    hunspell().Hunspell_remove(hunspell_.get(), toDictionary(word).c_str());
    if (helperHasLearned_) hunspell().Hunspell_remove(helper_->handle(), toDictionary(word).c_str());
}

}  // namespace svc
