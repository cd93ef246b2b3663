// Text statistics for readability scores: the cleaned text (white space
// collapsed), its words and sentences by the platform's enumeration, and
// syllables counted as groups of vowels, a final silent "e" not counted.
#pragma once

#include "Platform/Foundation/Values/String.hpp"

class NYXTextStatistics {
public:
    explicit NYXTextStatistics(const ns::String& text);

    const ns::String& cleanedText() const { return cleaned_; }
    // 0 for a text without sentences or words.
    double averageWordsPerSentence() const;
    double averageSyllablesPerWord() const;

    // At least 1 for a word with letters.
    static ns::Integer syllablesInWord(const ns::String& word);

private:
    ns::String cleaned_;
};
