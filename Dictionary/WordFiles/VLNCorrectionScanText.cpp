#include "Dictionary/WordFiles/VLNCorrectionScanText.hpp"

#include "Platform/Foundation/Values/String.hpp"

#include <algorithm>
#include <cstring>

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

// A gap of a run's list takes at most this many bytes (32 bits, 7 a byte).
constexpr std::size_t cLongestGap = 5;

std::size_t runCodeOf(const char* letters, std::span<const std::uint16_t> codes, std::uint32_t count) {
    std::size_t code = 0;
    for (int i = 0; i < 3; ++i) code = code * count + codes[static_cast<unsigned char>(letters[i])] - 1;
    return code;
}

// The text shortest words first, and where each word begins and stands in
// the scan order.
void makeText(VLNCorrectionScanText::Made& made, const std::vector<std::u16string_view>& words) {
    const auto count = static_cast<std::uint32_t>(words.size());
    made.starts.reserve(count);
    // By length, in scan order within a length: counted, not compared.
    std::size_t longest = 0;
    for (auto w : words) longest = std::max(longest, w.size());
    std::vector<std::uint32_t> firstOfLength(longest + 2, 0);
    std::size_t units = 0;
    for (auto w : words) {
        ++firstOfLength[w.size() + 1];
        units += w.size() + 1;
    }
    made.bytes.reserve(units + units / 8);  // a few letters take two bytes
    for (std::size_t n = 0; n + 1 < firstOfLength.size(); ++n) firstOfLength[n + 1] += firstOfLength[n];
    made.scanAt.resize(count);
    for (std::uint32_t i = 0; i < count; ++i) made.scanAt[firstOfLength[words[i].size()]++] = i;
    for (std::uint32_t at : made.scanAt) {
        made.starts.push_back(static_cast<std::uint32_t>(made.bytes.size()));
        appendFolded(made.bytes, words[at]);
        made.bytes.push_back('\0');
    }
}

// The words of each run of three bytes, as gaps.
void makeRuns(VLNCorrectionScanText::Made& made) {
    for (char c : made.bytes)
        if (c != '\0' && made.letterCodes[static_cast<unsigned char>(c)] == 0)
            made.letterCodes[static_cast<unsigned char>(c)] = static_cast<std::uint16_t>(++made.letterCount);
    const std::size_t startCount = VLNCorrectionScanText::runStartCount(made.letterCount);
    if (startCount == 0) return;
    const std::size_t codes = startCount - 1;
    made.runStarts.assign(startCount, 0);
    // Each run once a word: the last word that listed a run is kept beside
    // it, and the gap is counted from it.
    std::vector<std::uint32_t> lastWord(codes, UINT32_MAX);
    auto eachRun = [&](auto&& with) {
        for (std::uint32_t k = 0; k < made.starts.size(); ++k) {
            const std::size_t end = k + 1 < made.starts.size() ? made.starts[k + 1] - 1 : made.bytes.size() - 1;
            const std::string_view w = std::string_view(made.bytes).substr(made.starts[k], end - made.starts[k]);
            for (std::size_t i = 0; i + 3 <= w.size(); ++i) {
                const std::size_t code = runCodeOf(w.data() + i, made.letterCodes, made.letterCount);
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
    eachRun([&](std::size_t code, std::uint32_t gap) { made.runStarts[code + 1] += bytesOf(gap); });
    for (std::size_t c = 0; c < codes; ++c) made.runStarts[c + 1] += made.runStarts[c];
    made.runWords.resize(made.runStarts[codes]);
    std::vector<std::uint32_t> next(made.runStarts.begin(), made.runStarts.end() - 1);
    std::fill(lastWord.begin(), lastWord.end(), UINT32_MAX);
    eachRun([&](std::size_t code, std::uint32_t gap) {
        for (; gap >= 0x80; gap >>= 7) made.runWords[next[code]++] = static_cast<std::uint8_t>(gap | 0x80);
        made.runWords[next[code]++] = static_cast<std::uint8_t>(gap);
    });
}

}  // namespace

VLNCorrectionScanText::Made VLNCorrectionScanText::make(const std::vector<std::u16string_view>& wordsInScanOrder) {
    Made made;
    makeText(made, wordsInScanOrder);
    makeRuns(made);
    return made;
}

bool VLNCorrectionScanText::isWhole(std::uint32_t wordCount) const {
    if (starts.size() != wordCount || scanAt.size() != wordCount || letterCodes.size() != 256) return false;
    // Every word ends with a zero inside the text, and the words follow each other.
    if (wordCount == 0) return bytes.empty() && runWords.empty();
    if (bytes.empty() || bytes.back() != '\0' || starts[0] != 0 || starts.back() >= bytes.size()) return false;
    for (std::size_t k = 1; k < wordCount; ++k)
        if (starts[k] <= starts[k - 1] || bytes[starts[k] - 1] != '\0') return false;
    if (std::any_of(scanAt.begin(), scanAt.end(), [&](std::uint32_t at) { return at >= wordCount; })) return false;
    // A run's code is made of the letters' codes.
    if (std::any_of(letterCodes.begin(), letterCodes.end(), [&](std::uint16_t c) { return c > letterCount; }))
        return false;
    if (runStarts.empty()) return runWords.empty();
    if (runStarts.size() != runStartCount(letterCount) || runStarts.front() != 0 || runStarts.back() != runWords.size())
        return false;
    // Each list ends with a gap's last byte and names only words of the text.
    for (std::size_t c = 0; c + 1 < runStarts.size(); ++c) {
        if (runStarts[c + 1] < runStarts[c]) return false;
        std::uint64_t k = 0;
        std::size_t gapBytes = 0;
        std::uint32_t gap = 0;
        for (std::uint32_t i = runStarts[c]; i < runStarts[c + 1]; ++i) {
            if (++gapBytes > cLongestGap) return false;
            gap |= static_cast<std::uint32_t>(runWords[i] & 0x7F) << (7 * (gapBytes - 1));
            if (runWords[i] >= 0x80) continue;
            k += gap;
            if (k >= wordCount) return false;
            gap = 0;
            gapBytes = 0;
        }
        if (gapBytes != 0) return false;
    }
    return true;
}

std::size_t VLNCorrectionScanText::runCode(const char* letters) const {
    return runCodeOf(letters, letterCodes, letterCount);
}

std::string_view VLNCorrectionScanText::word(std::size_t k) const {
    const std::size_t end = k + 1 < starts.size() ? starts[k + 1] - 1 : bytes.size() - 1;
    return bytes.substr(starts[k], end - starts[k]);
}

void VLNCorrectionScanText::placesWithFragment(std::u16string_view fragment, bool atEnd,
                                               const std::function<bool(std::uint32_t)>& take) const {
    if (fragment.size() < 2 || fragment.find(u'\0') != std::u16string_view::npos || starts.empty()) return;
    std::string needle;
    appendFolded(needle, fragment);
    if (atEnd) needle.push_back('\0');  // the word's end follows
    const std::string_view letters = std::string_view(needle).substr(0, needle.size() - (atEnd ? 1 : 0));
    if (letters.size() >= 3 && !runStarts.empty()) {
        for (char c : letters)
            if (letterCodes[static_cast<unsigned char>(c)] == 0) return;  // in no word
        std::size_t rarest = runCode(letters.data());
        for (std::size_t i = 1; i + 3 <= letters.size(); ++i) {
            const std::size_t code = runCode(letters.data() + i);
            if (runStarts[code + 1] - runStarts[code] < runStarts[rarest + 1] - runStarts[rarest]) rarest = code;
        }
        std::uint32_t k = 0;
        for (std::uint32_t i = runStarts[rarest]; i < runStarts[rarest + 1];) {
            std::uint32_t gap = 0;
            for (int shift = 0;; shift += 7) {
                const std::uint8_t byte = runWords[i++];
                gap |= static_cast<std::uint32_t>(byte & 0x7F) << shift;
                if (byte < 0x80) break;
            }
            k += gap;
            const std::string_view w = word(k);
            // A letter before the fragment and, inside, one after it.
            const bool fits = atEnd ? w.size() > letters.size() && w.ends_with(letters)
                                    : w.size() >= letters.size() + 2 &&
                                          w.substr(1, w.size() - 2).find(letters) != std::string_view::npos;
            if (fits && !take(scanAt[k])) return;
        }
        return;
    }
    const char* text = bytes.data();
    const std::size_t size = bytes.size();
    for (std::size_t from = 0; from + needle.size() <= size;) {
        const void* hit = memmem(text + from, size - from, needle.data(), needle.size());
        if (!hit) return;
        const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(hit) - text);
        const std::size_t end = at + needle.size();
        // The word holding the place: the last one that begins at or before it.
        const auto word = static_cast<std::size_t>(
            std::upper_bound(starts.begin(), starts.end(), static_cast<std::uint32_t>(at)) - starts.begin() - 1);
        // A letter before the fragment and, inside, one after it; a word is
        // listed once, and the search goes on past it.
        if (at == starts[word] || (!atEnd && (end >= size || text[end] == '\0'))) {
            from = at + 1;
            continue;
        }
        if (!take(scanAt[word])) return;
        from = word + 1 < starts.size() ? starts[word + 1] : size;
    }
}
