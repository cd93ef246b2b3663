// One full dictionary lookup inside an app run on a volatile copy of the
// home (the language activated, optionally the online dictionary at
// `online`), for dictionary commands that show its result through the app's
// panels. The lookup reads the text page on screen as the app's does. Exit
// status: print's, 1 with an error line, 3 when the online host could not
// be reached (the local result is still printed).
#pragma once

#include <functional>
#include <string>

class VLNDictionaryOperation;

namespace velmora {

int runFullDictionaryLookupInApp(const std::string& credentials, const std::string& word, const std::string& language,
                                 const std::string& online, const std::function<int(VLNDictionaryOperation&)>& print);

}  // namespace velmora
