// The word set of one spelling dictionary, indexed for the two questions
// hunspell answers slowly or not at all: which words begin with a prefix
// (completions) and which words lie within two edits of a misspelling or
// sound alike once folded (guesses).
//
// Words are kept as UTF-8 in their dictionary form; keys are lower-cased.
// The edit index holds each key and its one-letter deletions, so a query's
// deletions of up to two letters meet every word within two edits that is
// not longer than the query by two letters or more.
//
// Example:
//   svc::SpellingWords words({"Müller", "house"}, "de");
//   words.candidatesNear(U"muller");   // the index of "Müller"
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace svc {

class SpellingWords {
public:
    SpellingWords() = default;
    // `language` chooses the sound folding (German umlauts also as ae, oe, ue).
    SpellingWords(std::vector<std::string> words, const std::string& language);

    // The stems of a hunspell ".dic" file: each line's word before its flags,
    // without the count line, comments and unescaping "\/".
    static std::vector<std::string> readDicWords(const std::string& dicPath);

    const std::string& word(uint32_t index) const { return words_[index]; }
    const std::u32string& key(uint32_t index) const { return keys_[index]; }
    size_t count() const { return words_.size(); }

    // Indexes of the words whose key begins with `prefix` (lower-cased), in
    // key order.
    std::vector<uint32_t> wordsWithPrefix(const std::u32string& prefix) const;
    // Indexes of the words that may lie within two edits of `key` or share
    // its folded form; unique, unordered.
    std::vector<uint32_t> candidatesNear(const std::u32string& key) const;
    // The letters of the language, most frequent first (for edits of affixed
    // forms that are not stems).
    const std::u32string& alphabet() const { return alphabet_; }

    // The sound folding of a lower-cased key: marks dropped, æ/œ/ß spelled out,
    // and for German ae/oe/ue read as the plain vowel.
    std::u32string fold(const std::u32string& key) const;
    // Whether two lower-case letters differ by accents only ("e", "é").
    static bool sameLetter(char32_t a, char32_t b);

private:
    std::vector<std::string> words_;
    std::vector<std::u32string> keys_;
    std::vector<uint32_t> sorted_;  // word indexes in key order
    // (hash of a key variant, word index), sorted; a hash collision only adds
    // a candidate that the distance then rejects.
    using HashIndex = std::vector<std::pair<uint64_t, uint32_t>>;
    static void find(const HashIndex& index, const std::u32string& variant, std::vector<uint32_t>& into);
    HashIndex byDeletion_;
    HashIndex byFold_;
    std::u32string alphabet_;
    bool german_ = false;
};

// UTF-8 and UTF-32 conversions for words (invalid bytes become U+FFFD).
std::u32string utf32FromUTF8(std::string_view utf8);
std::string utf8FromUTF32(std::u32string_view text);
std::u32string lowercased(std::u32string_view text);
char32_t uppercased(char32_t c);

}  // namespace svc
