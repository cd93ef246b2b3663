// Words that end with or contain a fragment, for the lookups whose LIKE
// pattern begins with a wildcard. Looking at every row's word costs a read of
// every row and of its forms in the pool (tens of MB for the German
// database); the words alone, folded once into one text, are searched in one
// pass, and only the few places found are mapped back to their rows. Words of
// Latin-1 letters only (English, German, French, Spanish) are kept one byte a
// letter, which memmem searches several bytes at a time.
#include "Dictionary/WordFiles/VLNCorrectionIndex.hpp"

#include <algorithm>
#include <cstring>
#include <optional>

struct VLNCorrectionIndex::ScanText {
    // The words shortest first (in scan order among words of one length),
    // each followed by a zero: one byte a letter when every letter fits, else
    // UTF-16 units. A search from the start then meets the words a cut list
    // keeps first, and stops once it has them.
    std::string bytes;
    std::u16string units;
    bool latin1 = true;
    std::vector<std::uint32_t> starts;  // where each word of the text begins
    std::vector<std::uint32_t> scanAt;  // each word's place in the scan order
};

namespace {

char16_t likeFolded(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

}  // namespace

const VLNCorrectionIndex::ScanText& VLNCorrectionIndex::scanText() const {
    std::call_once(scanTextMade_, [this] {
        auto made = std::make_shared<ScanText>();
        made->starts.reserve(rowCount_);
        made->scanAt.resize(rowCount_);
        for (std::uint32_t i = 0; i < rowCount_; ++i) made->scanAt[i] = i;
        std::stable_sort(made->scanAt.begin(), made->scanAt.end(), [this](std::uint32_t a, std::uint32_t b) {
            return row(scanRows_[a]).word.size() < row(scanRows_[b]).word.size();
        });
        for (std::uint32_t r : scanOrder())
            for (char16_t c : row(r).word) made->latin1 = made->latin1 && c != 0 && c < 0x100;
        for (std::uint32_t at : made->scanAt) {
            const std::u16string_view word = row(scanRows_[at]).word;
            if (made->latin1) {
                made->starts.push_back(static_cast<std::uint32_t>(made->bytes.size()));
                for (char16_t c : word) made->bytes.push_back(static_cast<char>(likeFolded(c)));
                made->bytes.push_back('\0');
            } else {
                made->starts.push_back(static_cast<std::uint32_t>(made->units.size()));
                for (char16_t c : word) made->units.push_back(likeFolded(c));
                made->units.push_back(u'\0');
            }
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
    std::u16string pattern;
    for (char16_t c : fragment) pattern.push_back(likeFolded(c));
    if (atEnd) pattern.push_back(u'\0');  // the word's end follows
    // Looks at a place where the pattern was found (in letters from the
    // text's start; `after` is the letter that follows it) and answers where
    // the search goes on: past the word once it is taken (a word is listed
    // once), else at the next letter; nothing when `take` wants no more.
    auto found = [&](std::size_t position, char16_t after) -> std::optional<std::size_t> {
        // The word holding the place: the last one that begins at or before it.
        const auto word = static_cast<std::size_t>(
            std::upper_bound(scan.starts.begin(), scan.starts.end(), static_cast<std::uint32_t>(position)) -
            scan.starts.begin() - 1);
        // A letter before the fragment and, inside, one after it.
        if (position == scan.starts[word] || (!atEnd && after == u'\0')) return position + 1;
        if (!take(scan.scanAt[word])) return std::nullopt;
        return word + 1 < scan.starts.size() ? scan.starts[word + 1] : position + 1;
    };
    if (scan.latin1) {
        std::string needle;
        for (char16_t c : pattern) {
            if (c >= 0x100) return;  // no word holds such a letter
            needle.push_back(static_cast<char>(c));
        }
        const char* text = scan.bytes.data();
        const std::size_t size = scan.bytes.size();
        for (std::size_t from = 0; from + needle.size() <= size;) {
            const void* hit = memmem(text + from, size - from, needle.data(), needle.size());
            if (!hit) return;
            const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(hit) - text);
            const std::size_t end = at + needle.size();
            const auto next = found(at, end < size ? static_cast<unsigned char>(text[end]) : u'\0');
            if (!next) return;
            from = *next;
        }
        return;
    }
    const std::u16string_view text = scan.units;
    for (std::size_t at = text.find(pattern); at != std::u16string_view::npos;) {
        const std::size_t end = at + pattern.size();
        const auto next = found(at, end < text.size() ? text[end] : u'\0');
        if (!next) return;
        at = text.find(pattern, *next);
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
