#include "apps/velmora/VolatileDictionaryApp.hpp"

#include "apps/velmora/AppCommand.hpp"
#include "apps/velmora/Lean/DictionaryLookupHome.hpp"
#include "apps/velmora/Lean/DictionaryLookupRun.hpp"
#include "apps/velmora/Host.hpp"

#include "Dictionary/Facade/VLNDictionary.hpp"

#include <algorithm>

namespace velmora {

int runVolatileDictionaryApp(const std::string& credentials, const std::string& language, const std::string& databases,
                             const std::function<int(AppSession&)>& command, const std::string& onlineDictionaryAddress) {
    VolatileHome home;
    if (!home.error().empty()) return fail(home.error());
    // The language is picked once the app has started, as in its settings:
    // a first start makes the device's language the current one. The run
    // ends as an app quit in the foreground: nothing of the copy is uploaded.
    AppRunManner manner;
    manner.ending = AppRunManner::Ending::StaysInForeground;
    manner.onlineDictionaryAddress = onlineDictionaryAddress;
    return runApp(
        credentials,
        [&](AppSession& app) {
            if (auto problem = activateDictionaryLanguage(language, databases)) return fail(*problem);
            return command(app);
        },
        manner);
}

int runFullDictionaryLookupInApp(const std::string& credentials, const std::string& word, const std::string& language,
                                 const std::string& online, const std::function<int(VLNDictionaryOperation&)>& print) {
    const auto& supported = VLNDictionary::getListOfSupportedLanguages();
    if (std::find(supported.begin(), supported.end(), ns::String(language)) == supported.end()) return fail("unknown language: " + language);
    useDictionaryDevice("phone");
    return runVolatileDictionaryApp(
        credentials, language, "", [&](AppSession&) { return lookUpAndPrint(word, VLNDictionaryLookupType::Full, online, print); },
        online);
}

}  // namespace velmora
