// The dictionary lookups of the command line run on a volatile copy of the
// home: its settings, learned words and corpus are copied into a temporary
// folder that becomes the home for the command, so activating the language
// and whatever the dictionary stores on the way never reach the real home.
#pragma once

#include "Platform/Foundation/Values/String.hpp"

#include <functional>
#include <optional>
#include <string>

namespace velmora {

class VolatileHome {
public:
    VolatileHome();
    ~VolatileHome();
    VolatileHome(const VolatileHome&) = delete;
    VolatileHome& operator=(const VolatileHome&) = delete;
    // Empty when the copy could not be made.
    const std::string& error() const { return error_; }

private:
    ns::String original_;
    std::string folder_;
    std::string error_;
};

// Makes the device profile "phone", "pad" or "pad-pro" current; false for another name.
bool useDictionaryDevice(const std::string& name);

// Runs `meanwhile` while the spell checker's dictionary of `language` loads
// on a thread of its own, with its word index where activateDictionaryLanguage
// keeps it (beside the word databases of `databases`, the app's resources when
// empty), and returns when both are done. hunspell reading its files is most
// of a short lookup; this way it runs beside the opening of the settings and
// the word database instead of after them.
void loadSpellingDictionaryWhile(const std::string& language, const std::string& databases,
                                 const std::function<void()>& meanwhile);

// Activates `language` in the (volatile) settings and makes it the shared
// facade's current language, with its word database from `databases` (the
// app's resources when empty) when one is there. Nil when all went well,
// else the error line: an unknown language or a damaged word database.
std::optional<std::string> activateDictionaryLanguage(const std::string& language, const std::string& databases);

}  // namespace velmora
