// Dictionary commands that run the whole app on a volatile copy of the home
// (see DictionaryLookupHome.hpp): the app's dictionary, bar and prediction
// menu work on it.
#pragma once

#include "App/AppRun.hpp"

#include <functional>
#include <string>

class VLNDictionaryOperation;

namespace velmora {

// One app run on a volatile copy of the home, with `language` activated
// (activateDictionaryLanguage) once the app has started: the app's dictionary,
// bar and prediction menu work on it, and nothing the run stores (settings,
// learned words, corpus, pages) reaches the real home. With an online
// dictionary address, every edition of the run's online dictionary answers
// there. The command's status, else 1 after the one-line error.
int runVolatileDictionaryApp(const std::string& credentials, const std::string& language, const std::string& databases,
                             const std::function<int(AppSession&)>& command, const std::string& onlineDictionaryAddress = {});

// One full dictionary lookup inside an app run on a volatile copy of the
// home (the language activated, optionally the online dictionary at
// `online`), for dictionary commands that show its result through the app's
// panels. The lookup reads the text page on screen as the app's does. Exit
// status: print's, 1 with an error line, 3 when the online host could not
// be reached (the local result is still printed).
int runFullDictionaryLookupInApp(const std::string& credentials, const std::string& word, const std::string& language,
                                 const std::string& online, const std::function<int(VLNDictionaryOperation&)>& print);

}  // namespace velmora
