// Utterance rates and the engine's words per minute.
#include "Platform/Services/Speech/SpeechUtterance.hpp"

#include <algorithm>
#include <cmath>

namespace svc {

void SpeechUtterance::setRate(float rate) {
    rate_ = std::isnan(rate) ? SpeechUtteranceDefaultSpeechRate
                             : std::clamp(rate, SpeechUtteranceMinimumSpeechRate, SpeechUtteranceMaximumSpeechRate);
}

int SpeechUtterance::wordsPerMinuteForRate(float rate) {
    // 0.475 gives 171 and 0.53 gives 191: close to the platform's slow and brisk reading.
    return std::clamp(static_cast<int>(std::lround(360.0 * static_cast<double>(rate))), 80, 450);
}

}  // namespace svc
