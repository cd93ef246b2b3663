// The word set of one spelling dictionary, indexed for the two questions
// hunspell answers slowly or not at all: which words begin with a prefix
// (completions) and which words lie within two edits of a misspelling, sound
// alike once folded, or (in English) sound alike by ear (guesses).
//
// Words are kept as UTF-8 in their dictionary form; keys are lower-cased.
// The edit index holds each key and its one-letter deletions, so a query's
// deletions of up to two letters meet every word within two edits that is
// not longer than the query by two letters or more. The sound index holds
// each English word's sound skeleton (`SoundKey.hpp`) and, from four symbols
// on, its one-symbol deletions: a word spelt by ear may lie three edits or
// more from the word meant, but one sound at most.
//
// Example:
//   svc::SpellingWords words({"Müller", "house"}, "de");
//   words.candidatesNear(U"muller");   // the index of "Müller"
#pragma once

#include "Platform/Services/TextChecker/ImageSectionChecks.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace svc {

class SpellingWords {
public:
    SpellingWords() = default;
    // `language` chooses the sound folding (German umlauts also as ae, oe, ue).
    // `everydayWords` are those of the language's everyday word list (a
    // plain list of common words and their inflected forms, smaller than
    // the dictionary); without them no word ranks lower as a rare one.
    SpellingWords(std::vector<std::string> words, const std::string& language,
                  const std::vector<std::string>& everydayWords = {});
    // The index laid out in `image` (as `image()` gave it), which `owner`
    // keeps alive (a mapped file, a buffer); nil when the layout is damaged.
    // The head and the sections' sizes are always checked; every offset and
    // word index only with `checkContent` (an image that may have been
    // damaged since it was made): that reads the whole image.
    static std::unique_ptr<SpellingWords> fromImage(std::shared_ptr<const void> owner, std::string_view image,
                                                    bool checkContent = true);
    // The same checks of every offset and word index, made on the image's
    // bytes as they are read in order (its first bytes and its size given
    // here): an image that passes them is taken by `fromImage` without
    // `checkContent`. False when the head or the sections' sizes are wrong.
    static bool checksOfImage(std::string_view imageStart, size_t imageSize, ImageSectionChecks& checks);

    // The stems of a hunspell ".dic" file: each line's word before its flags,
    // without the count line, comments and unescaping "\/".
    static std::vector<std::string> readDicWords(const std::string& dicPath);
    // The lines of a plain word list (UTF-8, one word a line); none when the
    // file cannot be read.
    static std::vector<std::string> readWordList(const std::string& path);

    std::string word(uint32_t index) const;
    std::u32string_view key(uint32_t index) const;
    size_t count() const { return count_; }

    // Indexes of the words whose key begins with `prefix` (lower-cased), in
    // key order.
    std::vector<uint32_t> wordsWithPrefix(std::u32string_view prefix) const;
    // Indexes of the words that may lie within two edits of `key` or share
    // its folded form; unique, unordered.
    std::vector<uint32_t> candidatesNear(const std::u32string& key) const;
    // Indexes of the words whose sound skeleton is that of `key`, or one
    // symbol put in, left out or replaced where both have three symbols or
    // more (four for a replaced one); unique, unordered; none in a language
    // without sound keys.
    std::vector<uint32_t> candidatesBySound(std::u32string_view key) const;
    // The sound key of a lower-cased key (`englishSound` of its folded
    // form); empty in a language without sound keys.
    std::u32string sound(std::u32string_view key) const;
    bool hasSounds() const { return sounds_; }
    // The letters of the language, most frequent first (for edits of affixed
    // forms that are not stems).
    std::u32string_view alphabet() const { return {alphabet_, alphabetCount_}; }

    // Whether the lower-cased key is a word of the everyday list (a hash
    // collision may take a rare word for one); false without a list.
    bool isEverydayWord(std::u32string_view key) const;
    bool hasEverydayWords() const { return everydayCount_ > 0; }

    // The sound folding of a lower-cased key: marks dropped, æ/œ/ß spelled out,
    // and for German ae/oe/ue read as the plain vowel.
    std::u32string fold(std::u32string_view key) const;
    // Whether two lower-case letters differ by accents only ("e", "é").
    static bool sameLetter(char32_t a, char32_t b);

    // The whole index as one block of bytes, to be kept in a file and read
    // back with `fromImage` on a machine of the same byte order.
    std::string_view image() const { return image_; }
    // The part of the image that holds the words' keys and where each begins:
    // the letter runs read all of it once, later questions only a few keys.
    std::string_view keyBytes() const {
        if (!keyOffsets_) return {};
        const char* from = reinterpret_cast<const char*>(keyOffsets_);
        return {from, static_cast<size_t>(reinterpret_cast<const char*>(keys_ + keyOffsets_[count_]) - from)};
    }

    // (hash of a key variant, word index), sorted by hash; a hash collision
    // only adds a candidate that the distance then rejects. `variant` tells
    // the sound index's skeletons (0) from their deletions (1).
    struct HashEntry {
        uint64_t hash;
        uint32_t index;
        uint32_t variant;
    };

private:
    bool attach(std::string_view image, bool checkContent);
    static void find(const HashEntry* index, size_t count, const std::u32string& variant, std::vector<uint32_t>& into);
    void findSound(std::u32string_view skeleton, uint32_t variant, std::vector<uint32_t>& into) const;

    std::shared_ptr<const void> owner_;
    std::string_view image_;
    uint32_t count_ = 0;
    const uint32_t* wordOffsets_ = nullptr;
    const char* wordBytes_ = nullptr;
    const uint32_t* keyOffsets_ = nullptr;
    const char32_t* keys_ = nullptr;
    const uint32_t* sorted_ = nullptr;  // word indexes in key order
    const HashEntry* byDeletion_ = nullptr;
    size_t deletionCount_ = 0;
    const HashEntry* byFold_ = nullptr;
    size_t foldCount_ = 0;
    const HashEntry* bySound_ = nullptr;
    size_t soundCount_ = 0;
    const char32_t* alphabet_ = nullptr;
    size_t alphabetCount_ = 0;
    const uint64_t* everyday_ = nullptr;  // sorted hashes of the everyday words' keys
    size_t everydayCount_ = 0;
    bool german_ = false;
    bool sounds_ = false;
};

// UTF-8 and UTF-32 conversions for words (invalid bytes become U+FFFD).
std::u32string utf32FromUTF8(std::string_view utf8);
std::string utf8FromUTF32(std::u32string_view text);
std::u32string lowercased(std::u32string_view text);
char32_t uppercased(char32_t c);

}  // namespace svc
