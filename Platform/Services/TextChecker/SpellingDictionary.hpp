// One loaded hunspell dictionary with its word index, behind a lock (hunspell
// itself is not safe across threads). Words cross this class as UTF-8 and are
// converted to the dictionary's own encoding when it declares another one.
#pragma once

#include "Platform/Services/TextChecker/SpellingWords.hpp"

#include <future>
#include <memory>
#include <mutex>
#include <set>

struct Hunhandle;

namespace svc {

class LetterRuns;

class SpellingDictionary {
public:
    // Nil when the language's ".aff"/".dic" pair is missing from `directory`.
    // The word index is kept in `indexDirectory` (none: built in memory); it
    // marks the words of the language's everyday list in `wordListDirectory`
    // when that has one.
    static std::shared_ptr<SpellingDictionary> open(const std::string& directory, const std::string& language,
                                                    const std::string& indexDirectory = {},
                                                    const std::string& wordListDirectory = {});
    // The everyday word list of a language in `directory` (Debian's names),
    // empty when there is none.
    static std::string everydayWordList(const std::string& directory, const std::string& language);
    ~SpellingDictionary();

    static constexpr size_t cMaximumWordBytes = 100;

    bool spell(const std::string& word);
    std::vector<std::string> guesses(const std::string& word);
    std::vector<std::string> completions(const std::string& partialWord);
    // Learned words: added only where the dictionary does not know them, so
    // removing one never takes away a word of the dictionary itself.
    void learn(const std::string& word);
    void unlearn(const std::string& word);
    // Whether the second handle, started at the second guess list, has read
    // the dictionary and shares the words the guesses ask together.
    bool asksSideBySide();

private:
    struct HunspellClose {
        void operator()(Hunhandle* handle) const;
    };
    using HunspellHandle = std::unique_ptr<Hunhandle, HunspellClose>;
    class Helper;

    // The word index mapped and its runs listed on a thread of their own
    // while hunspell reads its files; nil words when the file was not current.
    struct WordsAhead {
        std::unique_ptr<SpellingWords> words;
        std::unique_ptr<LetterRuns> runs;
    };

    SpellingDictionary(HunspellHandle hunspell, std::string dicPath, std::string language, std::string indexPath,
                       std::string wordListPath);
    // The files the word index is made from, whose stamps it keeps.
    static std::vector<std::string> indexSources(const std::string& dicPath, const std::string& wordListPath);
    bool spellLocked(const std::string& word);
    std::vector<bool> spellManyLocked(const std::vector<std::string>& words);
    Hunhandle* helperLocked();
    const SpellingWords& wordsLocked();
    std::string toDictionary(const std::string& utf8) const;
    std::string fromDictionary(const std::string& bytes) const;

    std::mutex mutex_;
    HunspellHandle hunspell_;
    std::string dicPath_;
    std::string indexPath_;
    std::string wordListPath_;  // empty: none
    std::string language_;
    std::string encoding_;
    std::unique_ptr<SpellingWords> words_;
    std::unique_ptr<LetterRuns> runs_;  // made at the first guess
    std::future<WordsAhead> ahead_;     // taken at the first guess or completion
    std::set<std::string> learned_;
    // A second handle on a thread of its own, started at the second guess
    // list; gone before the rest.
    unsigned guessLists_ = 0;
    std::unique_ptr<Helper> helper_;
    bool helperHasLearned_ = false;
};

}  // namespace svc
