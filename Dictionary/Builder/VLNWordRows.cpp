// Row bookkeeping of the builder.
#include "Dictionary/Builder/VLNWordRows.hpp"

#include <algorithm>

std::int32_t VLNWordRows::add(const ns::String& word) {
    if (auto found = find(word)) return *found;
    rows_.push_back({word, {}});
    // Taken after the push, so the first row gets id 1 and id n sits at index n - 1.
    const auto wordID = static_cast<std::int32_t>(rows_.size());
    exact_.emplace(word, wordID);
    // try_emplace keeps the earlier entry: with "Essen" as 1 and "essen" as 2, findIgnoringCase
    // gives 1 for either.
    lowered_.try_emplace(word.lowercaseString(), wordID);
    return wordID;
}

std::optional<std::int32_t> VLNWordRows::find(const ns::String& word) const {
    const auto it = exact_.find(word);
    if (it == exact_.end()) return std::nullopt;
    return it->second;
}

std::optional<std::int32_t> VLNWordRows::findIgnoringCase(const ns::String& word) const {
    const auto it = lowered_.find(word.lowercaseString());
    if (it == lowered_.end()) return std::nullopt;
    return it->second;
}

// Links one way only; `from` must be an id that add returned, as it is not checked. Self-links and
// repeats are ignored.
void VLNWordRows::link(std::int32_t from, std::int32_t to) {
    if (from == to) return;
    auto& links = rows_[static_cast<std::size_t>(from - 1)].links;
    if (links.size() < cMaximumLinks && std::find(links.begin(), links.end(), to) == links.end()) links.push_back(to);
}
