// One full dictionary lookup as "velmora dict lookup" runs it (volatile home,
// the language activated, optionally the online dictionary at `online`),
// for other dictionary commands that print its result their own way. Exit
// status: print's, 1 with an error line, 3 when the online host could not
// be reached (the local result is still printed).
#pragma once

#include <functional>
#include <string>

class VLNDictionaryOperation;

namespace velmora {

int runFullDictionaryLookup(const std::string& word, const std::string& language, const std::string& online,
                            const std::string& device, const std::function<int(VLNDictionaryOperation&)>& print);

}  // namespace velmora
