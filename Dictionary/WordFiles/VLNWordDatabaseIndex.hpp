// In-memory answers to the two word-database queries that read most of the
// table at every lookup: the rows of a word-length window (the corrections'
// candidates, the same few thousand rows for every word of a length) and the
// stored phrases that hold a word between two others (the next words, a LIKE
// "%_ word _%" that no index of the file can serve).
//
// Each answer is read from the file once and kept until the file changes;
// the word database holds its lock around every call, so the index has none
// of its own.
//
// Example:
//   VLNWordDatabaseIndex index;
//   const auto& rows = index.lengthWindow(4, 6, [&] { return readRows(4, 6); });
//   if (!index.hasPhrases()) index.setPhrases(readPhraseRows());
//   for (std::int32_t id : index.phrasesWithInnerWord(u"of")) ...
#pragma once

#include "Platform/Foundation/Values/String.hpp"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class VLNWordDatabaseIndex {
public:
    struct Row {
        std::int32_t wordID = 0;
        ns::String word;
    };

    // The rows of the window from..to, in the order `read` answers them;
    // `read` runs only the first time a window is asked for.
    const std::vector<Row>& lengthWindow(std::int32_t from, std::int32_t to, const std::function<std::vector<Row>()>& read);

    bool hasPhrases() const { return hasPhrases_; }
    // Every row whose word holds a space, in the table's order.
    void setPhrases(const std::vector<Row>& phrases);
    // The ids of the phrases in which the word stands between two others
    // (at least one character, a space, the word, a space and one more
    // character), in the table's order, each once. Letters are compared as
    // the database's LIKE compares them: A to Z without case, every other
    // character exactly. A word that is empty or holds a space has no answer
    // here: callers ask the file.
    std::vector<std::int32_t> phrasesWithInnerWord(const ns::String& word) const;
    static bool isIndexableWord(const ns::String& word);
    // The key the inner words are kept under (letters as the LIKE compares them).
    static std::u16string likeKey(std::u16string_view text);
    // Every inner word's key with its phrases' ids (as phrasesWithInnerWord answers).
    const std::unordered_map<std::u16string, std::vector<std::int32_t>>& innerWords() const { return innerWords_; }

    // Forgets every answer: the file changed or memory is short.
    void clear();

private:

    std::map<std::pair<std::int32_t, std::int32_t>, std::vector<Row>> windows_;
    bool hasPhrases_ = false;
    std::unordered_map<std::u16string, std::vector<std::int32_t>> innerWords_;
};
