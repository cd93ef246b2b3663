// The rows of a word database while it is being built: words and phrases in
// `wid` order from 1, found by their exact text or, for thesaurus keys
// (which MyThes writes in lower case), by their lower-case form.
#pragma once

#include "Platform/Foundation/Values/String.hpp"

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

class VLNWordRows {
public:
    struct Row {
        ns::String word;
        std::vector<std::int32_t> links;  // related row ids, in order, without repeats
    };

    // The row's id, adding the row when the text is new.
    std::int32_t add(const ns::String& word);
    std::optional<std::int32_t> find(const ns::String& word) const;
    // The first row whose lower-case form equals the text's.
    std::optional<std::int32_t> findIgnoringCase(const ns::String& word) const;
    // Related ids beyond the cap are dropped: a key merged from many
    // thesaurus entries stays a bounded text.
    static constexpr std::size_t cMaximumLinks = 500;
    void link(std::int32_t from, std::int32_t to);

    const std::vector<Row>& rows() const { return rows_; }
    const Row& row(std::int32_t wordID) const { return rows_[static_cast<std::size_t>(wordID - 1)]; }
    std::size_t size() const { return rows_.size(); }

private:
    std::vector<Row> rows_;
    std::unordered_map<ns::String, std::int32_t> exact_;
    std::unordered_map<ns::String, std::int32_t> lowered_;
};
