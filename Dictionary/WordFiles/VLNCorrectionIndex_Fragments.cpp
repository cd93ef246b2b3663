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

struct VLNCorrectionIndex::ScanText {
    // The words in scan order, each followed by a zero: one byte a letter
    // when every letter fits, else UTF-16 units.
    std::string bytes;
    std::u16string units;
    bool latin1 = true;
    std::vector<std::uint32_t> starts;  // where each word of the scan order begins
};

namespace {

char16_t likeFolded(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

}  // namespace

const VLNCorrectionIndex::ScanText& VLNCorrectionIndex::scanText() const {
    std::call_once(scanTextMade_, [this] {
        auto made = std::make_shared<ScanText>();
        made->starts.reserve(rowCount_);
        for (std::uint32_t r : scanOrder())
            for (char16_t c : row(r).word) made->latin1 = made->latin1 && c != 0 && c < 0x100;
        for (std::uint32_t r : scanOrder()) {
            if (made->latin1) {
                made->starts.push_back(static_cast<std::uint32_t>(made->bytes.size()));
                for (char16_t c : row(r).word) made->bytes.push_back(static_cast<char>(likeFolded(c)));
                made->bytes.push_back('\0');
            } else {
                made->starts.push_back(static_cast<std::uint32_t>(made->units.size()));
                for (char16_t c : row(r).word) made->units.push_back(likeFolded(c));
                made->units.push_back(u'\0');
            }
        }
        scanText_ = std::move(made);
    });
    return *scanText_;
}

std::vector<std::uint32_t> VLNCorrectionIndex::rowsWithFragment(std::u16string_view fragment, bool atEnd) const {
    std::vector<std::uint32_t> rows;
    if (fragment.size() < 2 || fragment.find(u'\0') != std::u16string_view::npos) return rows;
    const ScanText& scan = scanText();
    std::u16string pattern;
    for (char16_t c : fragment) pattern.push_back(likeFolded(c));
    if (atEnd) pattern.push_back(u'\0');  // the word's end follows
    std::size_t lastWord = rowCount_;     // a word is listed once, at its first fitting place
    // Takes a place where the pattern was found (in letters from the text's
    // start); `after` is the letter that follows it.
    auto take = [&](std::size_t position, char16_t after) {
        // The word holding the place: the last one that begins at or before it.
        const auto word = static_cast<std::size_t>(
            std::upper_bound(scan.starts.begin(), scan.starts.end(), static_cast<std::uint32_t>(position)) -
            scan.starts.begin() - 1);
        if (word == lastWord || position == scan.starts[word]) return;  // a letter before the fragment
        if (!atEnd && after == u'\0') return;                          // and, inside, one after it
        lastWord = word;
        rows.push_back(scanRows_[word]);
    };
    if (scan.latin1) {
        std::string needle;
        for (char16_t c : pattern) {
            if (c >= 0x100) return rows;  // no word holds such a letter
            needle.push_back(static_cast<char>(c));
        }
        const char* text = scan.bytes.data();
        const std::size_t size = scan.bytes.size();
        for (std::size_t from = 0; from + needle.size() <= size;) {
            const void* found = memmem(text + from, size - from, needle.data(), needle.size());
            if (!found) break;
            const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(found) - text);
            const std::size_t end = at + needle.size();
            take(at, end < size ? static_cast<unsigned char>(text[end]) : u'\0');
            from = at + 1;
        }
        return rows;
    }
    const std::u16string_view text = scan.units;
    for (std::size_t at = text.find(pattern); at != std::u16string_view::npos; at = text.find(pattern, at + 1)) {
        const std::size_t end = at + pattern.size();
        take(at, end < text.size() ? text[end] : u'\0');
    }
    return rows;
}
