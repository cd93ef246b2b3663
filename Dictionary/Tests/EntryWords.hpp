// The words of an entry list, for comparing lists in tests.
#pragma once

#include "Dictionary/Entry/VLNDictionaryEntry.hpp"

#include <string>
#include <vector>

inline std::vector<ns::String> wordsOf(const VLNDictionaryEntries& entries) {
    std::vector<ns::String> words;
    for (const auto& e : entries) words.push_back(e->pWord().value_or(ns::String()));
    return words;
}

// The same as UTF-8, for comparing with literals.
inline std::vector<std::string> utf8WordsOf(const VLNDictionaryEntries& entries) {
    std::vector<std::string> words;
    for (const auto& e : entries) words.push_back(e->pWord().value_or(ns::String()).UTF8String());
    return words;
}
