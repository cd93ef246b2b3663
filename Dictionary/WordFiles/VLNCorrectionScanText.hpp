// Words that end with or contain a fragment, for the lookups whose LIKE
// pattern begins with a wildcard. Looking at every row's word costs a read of
// every row and of its forms in the pool (tens of MB for the German
// database); the words alone, folded once into one text, are searched, and
// only the few places found are mapped back to their rows. The text is
// UTF-8 (a Latin letter a byte; a match of whole letters can only start and
// end where letters do), which memmem searches several bytes at a time, with
// the words of each run of three bytes beside it.
//
// Both are made with the correction index and kept in its file: listing the
// runs of the German words takes a tenth of a second or more, which a lookup
// that had to make them paid. This is a view of the sections of that image.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct VLNCorrectionScanText {
    // What the image's sections hold, as a build makes them.
    struct Made {
        std::string bytes;
        std::vector<std::uint32_t> starts, scanAt;
        std::array<std::uint16_t, 256> letterCodes{};
        std::uint32_t letterCount = 0;
        std::vector<std::uint32_t> runStarts;
        std::vector<std::uint8_t> runWords;
    };
    // Larger alphabets (no word list has them) are left to the search of the text.
    static constexpr std::uint32_t cMostRunLetters = 100;
    // The number of run codes' starts an alphabet of `letterCount` bytes keeps
    // (one past the last code); none for an alphabet without runs.
    static std::size_t runStartCount(std::uint32_t letterCount) {
        if (letterCount == 0 || letterCount > cMostRunLetters) return 0;
        return std::size_t(letterCount) * letterCount * letterCount + 1;
    }

    // The words shortest first (in scan order among words of one length),
    // each followed by a zero, in UTF-8. A search from the start then meets
    // the words a cut list keeps first, and stops once it has them.
    std::string_view bytes;
    std::span<const std::uint32_t> starts;  // where each word of the text begins
    std::span<const std::uint32_t> scanAt;  // each word's place in the scan order
    // The words that hold each run of three bytes, in the text's order. A
    // fragment of three bytes or more is then looked for only in the words
    // of its rarest run (a misspelling's parts are in few words, and a search
    // of the whole text cost milliseconds).
    std::span<const std::uint16_t> letterCodes;  // 256 of them; 0: no word holds the byte
    std::uint32_t letterCount = 0;
    // Per run's code, where its words begin in runWords; one past the last.
    // Empty: no runs (an alphabet too large), the text alone is searched.
    std::span<const std::uint32_t> runStarts;
    // Each run's words as the gaps from the one before (the first: from 0),
    // seven bits a byte, the high bit set on all but a gap's last byte: most
    // gaps take one or two bytes where a word's place took four.
    std::span<const std::uint8_t> runWords;

    // The text and runs of the words, given in scan order.
    static Made make(const std::vector<std::u16string_view>& wordsInScanOrder);
    // Whether a view read from a file that may have been damaged keeps every
    // search inside it, for a scan order of `wordCount` words.
    bool isWhole(std::uint32_t wordCount) const;

    // Hands `take` the place in the scan order of each word with the
    // fragment (as VLNCorrectionIndex::rowsWithFragment describes), shortest
    // words first, until it answers false.
    void placesWithFragment(std::u16string_view fragment, bool atEnd,
                            const std::function<bool(std::uint32_t place)>& take) const;

private:
    std::size_t runCode(const char* letters) const;
    std::string_view word(std::size_t k) const;
};
