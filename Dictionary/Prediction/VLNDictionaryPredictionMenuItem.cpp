/*
 * Puts the full word and the title on the button into one line of text.
 */
#include "Dictionary/Prediction/VLNDictionaryPredictionMenuItem.hpp"

#include "Platform/Foundation/Values/Format.hpp"

ns::String VLNDictionaryPredictionMenuItem::description() const {
    return ns::stringWithFormat("Word: '%@' Title: '%@'", pRealWord, title());
}
