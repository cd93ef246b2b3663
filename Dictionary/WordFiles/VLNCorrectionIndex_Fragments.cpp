// Words that end with or contain a fragment, for the lookups whose LIKE
// pattern begins with a wildcard. Looking at every row's word costs a read of
// every row and of its forms in the pool (tens of MB for the German
// database); the words alone, folded once into one text, are searched in one
// pass, and only the few places found are mapped back to their rows.
#include "Dictionary/WordFiles/VLNCorrectionIndex.hpp"

#include <algorithm>
#include <functional>

struct VLNCorrectionIndex::ScanText {
    std::u16string text;                // the words in scan order, each followed by u'\0'
    std::vector<std::uint32_t> starts;  // where each word of the scan order begins in `text`
};

namespace {

char16_t likeFolded(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

}  // namespace

const VLNCorrectionIndex::ScanText& VLNCorrectionIndex::scanText() const {
    std::call_once(scanTextMade_, [this] {
        auto made = std::make_shared<ScanText>();
        made->starts.reserve(rowCount_);
        for (std::uint32_t r : scanOrder()) {
            made->starts.push_back(static_cast<std::uint32_t>(made->text.size()));
            for (char16_t c : row(r).word) made->text.push_back(likeFolded(c));
            made->text.push_back(u'\0');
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
    const std::u16string_view text = scan.text;
    const std::boyer_moore_horspool_searcher searcher(pattern.begin(), pattern.end());
    std::size_t lastWord = rowCount_;  // a word is listed once, at its first fitting place
    for (auto at = text.begin();;) {
        const auto [found, end] = searcher(at, text.end());
        if (found == text.end()) break;
        at = found + 1;
        const auto position = static_cast<std::uint32_t>(found - text.begin());
        // The word holding the place: the last one that begins at or before it.
        const auto word = static_cast<std::size_t>(std::upper_bound(scan.starts.begin(), scan.starts.end(), position) -
                                                   scan.starts.begin() - 1);
        if (word == lastWord || position == scan.starts[word]) continue;  // a unit before the fragment
        if (!atEnd && *(end) == u'\0') continue;                            // and, inside, one after it
        lastWord = word;
        rows.push_back(scanRows_[word]);
    }
    return rows;
}
