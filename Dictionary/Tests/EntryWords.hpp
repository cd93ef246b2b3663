// The words of an entry list, for comparing lists in tests.
#pragma once

#include "Dictionary/Entry/VLNDictionaryEntry.hpp"

#include <vector>

inline std::vector<ns::String> wordsOf(const VLNDictionaryEntries& entries) {
    std::vector<ns::String> words;
    for (const auto& e : entries) words.push_back(e->pWord().value_or(ns::String()));
    return words;
}
