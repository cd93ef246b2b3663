// The word database's in-memory windows and phrase index.
#include "Dictionary/WordFiles/VLNWordDatabaseIndex.hpp"

namespace {

// Windows of every length a user types stay well below this; past it the
// oldest answers go, so that an unusual run of lengths cannot grow the cache.
constexpr std::size_t cMostLengthWindows = 12;

}  // namespace

const std::vector<VLNWordDatabaseIndex::Row>& VLNWordDatabaseIndex::lengthWindow(
    std::int32_t from, std::int32_t to, const std::function<std::vector<Row>()>& read) {
    const auto key = std::make_pair(from, to);
    if (auto found = windows_.find(key); found != windows_.end()) return found->second;
    if (windows_.size() >= cMostLengthWindows) windows_.clear();
    return windows_.emplace(key, read()).first->second;
}

std::u16string VLNWordDatabaseIndex::likeKey(std::u16string_view text) {
    std::u16string key(text);
    for (char16_t& c : key)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    return key;
}

bool VLNWordDatabaseIndex::isIndexableWord(const ns::String& word) {
    return !word.isEmpty() && word.view().find(u' ') == std::u16string_view::npos;
}

void VLNWordDatabaseIndex::setPhrases(const std::vector<Row>& phrases) {
    innerWords_.clear();
    for (const Row& phrase : phrases) {
        const std::u16string_view text = phrase.word.view();
        // A word inside starts after a space that follows at least one
        // character, and ends at a space that has a character after it.
        for (std::size_t space = text.find(u' ', 1); space != std::u16string_view::npos;) {
            const std::size_t start = space + 1;
            const std::size_t end = text.find(u' ', start);
            if (end == std::u16string_view::npos || end + 1 >= text.size()) break;
            if (end > start) {
                std::vector<std::int32_t>& ids = innerWords_[likeKey(text.substr(start, end - start))];
                if (ids.empty() || ids.back() != phrase.wordID) ids.push_back(phrase.wordID);
            }
            space = end;
        }
    }
    hasPhrases_ = true;
}

std::vector<std::int32_t> VLNWordDatabaseIndex::phrasesWithInnerWord(const ns::String& word) const {
    if (!isIndexableWord(word)) return {};
    const auto found = innerWords_.find(likeKey(word.view()));
    return found == innerWords_.end() ? std::vector<std::int32_t>() : found->second;
}

void VLNWordDatabaseIndex::clear() {
    windows_.clear();
    innerWords_.clear();
    hasPhrases_ = false;
}
