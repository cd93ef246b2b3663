// The Flesch reading ease of a text, computed where a background operation
// can cancel it.
#pragma once

#include "Platform/Foundation/Runtime/Operation.hpp"
#include "Platform/Foundation/Values/String.hpp"

namespace NSString_NYXAdditions {

// 206.835 - 1.015 x words per sentence - 84.6 x syllables per word, in single
// precision; -1 when the operation (may be null) is cancelled before either
// average or at the end.
float fleschKincaidReadingEase(const ns::String& self, const ns::Operation* operation);

}  // namespace NSString_NYXAdditions
