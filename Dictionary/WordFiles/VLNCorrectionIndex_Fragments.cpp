// Words that end with or contain a fragment, for the lookups whose LIKE
// pattern begins with a wildcard. Looking at every row's word costs a read of
// every row and of its forms in the pool (tens of MB for the German
// database); the words alone, folded once into one text, are searched, and
// only the few places found are mapped back to their rows. The text is
// UTF-8 (a Latin letter a byte; a match of whole letters can only start and
// end where letters do), which memmem searches several bytes at a time, with
// the words of each run of three bytes beside it.
#include "Dictionary/WordFiles/VLNCorrectionIndex.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <mutex>
#include <cstring>

struct VLNCorrectionIndex::ScanText {
    // The words shortest first (in scan order among words of one length),
    // each followed by a zero, in UTF-8. A search from the start then meets
    // the words a cut list keeps first, and stops once it has them.
    std::string bytes;
    std::vector<std::uint32_t> starts;  // where each word of the text begins
    std::vector<std::uint32_t> scanAt;  // each word's place in the scan order
    // The words that hold each run of three bytes, in the text's order. A
    // fragment of three bytes or more is then looked for only in the words
    // of its rarest run (a misspelling's parts are in few words, and a search
    // of the whole text cost milliseconds). Listing them costs a tenth of a
    // second: it is done at the third search, which a short command that
    // searches twice never makes.
    mutable std::atomic<std::uint32_t> searches{0};
    mutable std::once_flag runsMade;
    mutable std::array<std::uint16_t, 256> letterCodes{};  // 0: no word holds the letter
    mutable std::uint32_t letterCount = 0;
    // Per run's code, where its words begin in runWords; one past the last.
    mutable std::vector<std::uint32_t> runStarts;
    // Each run's words as the gaps from the one before (the first: from 0),
    // seven bits a byte, the high bit set on all but a gap's last byte: most
    // gaps take one or two bytes where a word's place took four.
    mutable std::vector<std::uint8_t> runWords;

    std::size_t runCode(const char* letters) const {
        std::size_t code = 0;
        for (int i = 0; i < 3; ++i) code = code * letterCount + letterCodes[static_cast<unsigned char>(letters[i])] - 1;
        return code;
    }
    std::string_view word(std::size_t k) const {
        const std::size_t end = k + 1 < starts.size() ? starts[k + 1] - 1 : bytes.size() - 1;
        return std::string_view(bytes).substr(starts[k], end - starts[k]);
    }
    void makeRuns() const;
    // Whether the runs are listed, listing them when it is time.
    bool hasRuns() const {
        if (searches.fetch_add(1, std::memory_order_relaxed) + 1 < 3) return false;
        std::call_once(runsMade, [this] { makeRuns(); });
        return !runStarts.empty();
    }
};

namespace {

// Larger alphabets (no word list has them) are left to the search of the text.
constexpr std::uint32_t cMostRunLetters = 100;

}  // namespace

void VLNCorrectionIndex::ScanText::makeRuns() const {
    for (char c : bytes)
        if (c != '\0' && letterCodes[static_cast<unsigned char>(c)] == 0)
            letterCodes[static_cast<unsigned char>(c)] = static_cast<std::uint16_t>(++letterCount);
    if (letterCount == 0 || letterCount > cMostRunLetters) return;
    const std::size_t codes = std::size_t(letterCount) * letterCount * letterCount;
    runStarts.assign(codes + 1, 0);
    // Each run once a word: the last word that listed a run is kept beside
    // it, and the gap is counted from it.
    std::vector<std::uint32_t> lastWord(codes, UINT32_MAX);
    auto eachRun = [&](auto&& with) {
        for (std::uint32_t k = 0; k < starts.size(); ++k) {
            const std::string_view w = word(k);
            for (std::size_t i = 0; i + 3 <= w.size(); ++i) {
                const std::size_t code = runCode(w.data() + i);
                if (lastWord[code] == k) continue;
                const std::uint32_t gap = lastWord[code] == UINT32_MAX ? k : k - lastWord[code];
                lastWord[code] = k;
                with(code, gap);
            }
        }
    };
    auto bytesOf = [](std::uint32_t gap) {
        std::uint32_t n = 1;
        while (gap >>= 7) ++n;
        return n;
    };
    eachRun([&](std::size_t code, std::uint32_t gap) { runStarts[code + 1] += bytesOf(gap); });
    for (std::size_t c = 0; c < codes; ++c) runStarts[c + 1] += runStarts[c];
    runWords.resize(runStarts[codes]);
    std::vector<std::uint32_t> next(runStarts.begin(), runStarts.end() - 1);
    std::fill(lastWord.begin(), lastWord.end(), UINT32_MAX);
    eachRun([&](std::size_t code, std::uint32_t gap) {
        for (; gap >= 0x80; gap >>= 7) runWords[next[code]++] = static_cast<std::uint8_t>(gap | 0x80);
        runWords[next[code]++] = static_cast<std::uint8_t>(gap);
    });
}

namespace {

// `text` in UTF-8, folded as LIKE compares it (A to Z only, so the bytes
// can be folded after the encoding).
void appendFolded(std::string& into, std::u16string_view text) {
    // Letters below U+0800 (every Latin, Greek or Cyrillic one) are encoded
    // here, at every row of the word list; anything else by the platform.
    const std::size_t mark = into.size();
    for (char16_t c : text) {
        if (c != 0 && c < 0x80) {
            into.push_back(static_cast<char>(c >= u'A' && c <= u'Z' ? c - u'A' + u'a' : c));
        } else if (c != 0 && c < 0x800) {
            into.push_back(static_cast<char>(0xC0 | (c >> 6)));
            into.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            into.resize(mark);
            for (char b : ns::String(std::u16string(text)).UTF8String())
                into.push_back(b >= 'A' && b <= 'Z' ? static_cast<char>(b - 'A' + 'a') : b);
            return;
        }
    }
}

}  // namespace

const VLNCorrectionIndex::ScanText& VLNCorrectionIndex::scanText() const {
    std::call_once(scanTextMade_, [this] {
        auto made = std::make_shared<ScanText>();
        made->starts.reserve(rowCount_);
        // By length, in scan order within a length: counted, not compared.
        std::vector<std::uint32_t> lengths(rowCount_), firstOfLength(UINT16_MAX + 2, 0);
        std::size_t units = 0;
        for (std::uint32_t i = 0; i < rowCount_; ++i) {
            lengths[i] = static_cast<std::uint32_t>(row(scanRows_[i]).word.size());
            ++firstOfLength[lengths[i] + 1];
            units += lengths[i] + 1;
        }
        made->bytes.reserve(units + units / 8);  // a few letters take two bytes
        for (std::size_t n = 0; n + 1 < firstOfLength.size(); ++n) firstOfLength[n + 1] += firstOfLength[n];
        made->scanAt.resize(rowCount_);
        for (std::uint32_t i = 0; i < rowCount_; ++i) made->scanAt[firstOfLength[lengths[i]]++] = i;
        for (std::uint32_t at : made->scanAt) {
            made->starts.push_back(static_cast<std::uint32_t>(made->bytes.size()));
            appendFolded(made->bytes, row(scanRows_[at]).word);
            made->bytes.push_back('\0');
        }
        scanText_ = std::move(made);
    });
    return *scanText_;
}

// Hands `take` the place in the scan order of each word with the fragment,
// shortest words first, until it answers false.
void VLNCorrectionIndex::scanPlacesWithFragment(std::u16string_view fragment, bool atEnd,
                                                const std::function<bool(std::uint32_t)>& take) const {
    if (fragment.size() < 2 || fragment.find(u'\0') != std::u16string_view::npos) return;
    const ScanText& scan = scanText();
    std::string needle;
    appendFolded(needle, fragment);
    if (atEnd) needle.push_back('\0');  // the word's end follows
    const std::string_view letters = std::string_view(needle).substr(0, needle.size() - (atEnd ? 1 : 0));
    if (letters.size() >= 3 && scan.hasRuns()) {
        for (char c : letters)
            if (scan.letterCodes[static_cast<unsigned char>(c)] == 0) return;  // in no word
        std::size_t rarest = scan.runCode(letters.data());
        for (std::size_t i = 1; i + 3 <= letters.size(); ++i) {
            const std::size_t code = scan.runCode(letters.data() + i);
            if (scan.runStarts[code + 1] - scan.runStarts[code] < scan.runStarts[rarest + 1] - scan.runStarts[rarest])
                rarest = code;
        }
        std::uint32_t k = 0;
        for (std::uint32_t i = scan.runStarts[rarest]; i < scan.runStarts[rarest + 1];) {
            std::uint32_t gap = 0;
            for (int shift = 0;; shift += 7) {
                const std::uint8_t byte = scan.runWords[i++];
                gap |= static_cast<std::uint32_t>(byte & 0x7F) << shift;
                if (byte < 0x80) break;
            }
            k += gap;
            const std::string_view w = scan.word(k);
            // A letter before the fragment and, inside, one after it.
            const bool fits = atEnd ? w.size() > letters.size() && w.ends_with(letters)
                                    : w.size() >= letters.size() + 2 &&
                                          w.substr(1, w.size() - 2).find(letters) != std::string_view::npos;
            if (fits && !take(scan.scanAt[k])) return;
        }
        return;
    }
    const char* text = scan.bytes.data();
    const std::size_t size = scan.bytes.size();
    for (std::size_t from = 0; from + needle.size() <= size;) {
        const void* hit = memmem(text + from, size - from, needle.data(), needle.size());
        if (!hit) return;
        const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(hit) - text);
        const std::size_t end = at + needle.size();
        // The word holding the place: the last one that begins at or before it.
        const auto word = static_cast<std::size_t>(
            std::upper_bound(scan.starts.begin(), scan.starts.end(), static_cast<std::uint32_t>(at)) -
            scan.starts.begin() - 1);
        // A letter before the fragment and, inside, one after it; a word is
        // listed once, and the search goes on past it.
        if (at == scan.starts[word] || (!atEnd && (end >= size || text[end] == '\0'))) {
            from = at + 1;
            continue;
        }
        if (!take(scan.scanAt[word])) return;
        from = word + 1 < scan.starts.size() ? scan.starts[word + 1] : size;
    }
}

void VLNCorrectionIndex::shortestRowsWithFragment(std::u16string_view fragment, bool atEnd,
                                                  const std::function<bool(std::uint32_t)>& take) const {
    scanPlacesWithFragment(fragment, atEnd, [&](std::uint32_t place) { return take(scanRows_[place]); });
}

std::vector<std::uint32_t> VLNCorrectionIndex::rowsWithFragment(std::u16string_view fragment, bool atEnd) const {
    std::vector<std::uint32_t> places;
    scanPlacesWithFragment(fragment, atEnd, [&](std::uint32_t place) {
        places.push_back(place);
        return true;
    });
    std::sort(places.begin(), places.end());
    for (std::uint32_t& place : places) place = scanRows_[place];
    return places;
}
