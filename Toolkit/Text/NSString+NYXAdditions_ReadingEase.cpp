// Reading ease over the text statistics.
#include "Toolkit/Text/NSString+NYXAdditions_ReadingEase.hpp"

#include "Toolkit/Text/NYXTextStatistics.hpp"

namespace NSString_NYXAdditions {

// Turns two averages from NYXTextStatistics into one score, polling the operation between the
// steps so that a cancelled run skips the work still ahead.
float fleschKincaidReadingEase(const ns::String& self, const ns::Operation* operation) {
    auto cancelled = [operation] { return operation && operation->isCancelled(); };
    const NYXTextStatistics statistics(self);
    if (cancelled()) return -1;
    const auto wordsPerSentence = static_cast<float>(statistics.averageWordsPerSentence());
    if (cancelled()) return -1;
    const auto syllablesPerWord = static_cast<float>(statistics.averageSyllablesPerWord());
    if (cancelled()) return -1;
    // 10 words per sentence and 1.5 syllables per word give 206.835 - 10.15 - 126.9 = 69.785.
    return 206.835f - 1.015f * wordsPerSentence - 84.6f * syllablesPerWord;
}

}  // namespace NSString_NYXAdditions
