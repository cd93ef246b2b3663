// The dictionary lookup of the command line: the word looked up through the
// dictionary's pipeline with its current language, the finished operation
// handed to `print`.
#pragma once

#include "Dictionary/Operation/VLNDictionaryDelegate.hpp"

#include <functional>
#include <string>

class VLNDictionaryOperation;

namespace velmora {

// Looks WORD up with the current language and the root the dictionary has,
// and hands the finished operation to `print`; with ONLINE (the address the
// online dictionary answers at, put in place by the caller) the online
// requests are awaited and a host that could not be reached is reported.
// Exit status: print's, 1 with an error line, 3 when the online host could
// not be reached (the result is still printed).
int lookUpAndPrint(const std::string& text, VLNDictionaryLookupType type, const std::string& onlineHost,
                   const std::function<int(VLNDictionaryOperation&)>& print);

}  // namespace velmora
