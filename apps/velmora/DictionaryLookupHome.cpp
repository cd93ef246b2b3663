/*
 * Swaps the process's home for a temporary copy for as long as the object lives. The constructor
 * copies three items of the old Library folder and only then redirects the home; the destructor
 * puts the home back, resets the services set up on the copy and deletes the folder. When a copy
 * fails, the message stays in error_ and the home is not redirected.
 */
#include "apps/velmora/DictionaryLookupHome.hpp"

#include "Dictionary/Corpus/VLNDictionaryCorpus.hpp"
#include "Platform/Foundation/Runtime/SharedInstance.hpp"
#include "Platform/Foundation/Services/Sandbox.hpp"
#include "Platform/Foundation/Services/UserDefaults.hpp"
#include "Platform/Services/TextChecker/TextChecker.hpp"

#include <cstdlib>
#include <filesystem>

namespace velmora {

namespace fs = std::filesystem;

VolatileHome::VolatileHome() : original_(ns::Sandbox::home()) {
    std::string pattern = (fs::temp_directory_path() / "velmora-dict-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        error_ = "cannot make a temporary folder";
        return;
    }
    // Set before anything is copied, so the destructor also removes the folder of a copy that
    // failed halfway.
    folder_ = pattern;
    const fs::path from = fs::path(ns::Sandbox::libraryPath().UTF8String());
    const fs::path to = fs::path(folder_) / "Library";
    std::error_code failure;
    fs::create_directories(to, failure);
    for (const char* item : {"Preferences", "LearnedWords.txt", "cVLNDictionaryCorpusPersistenceID"}) {
        if (!fs::exists(from / item)) continue;
        fs::copy(from / item, to / item, fs::copy_options::recursive, failure);
        if (failure) {
            error_ = "cannot copy the home's " + std::string(item) + ": " + failure.message();
            return;
        }
    }
    ns::Sandbox::setHome(ns::String(folder_));
    ns::Sandbox::createFolders();
    ns::UserDefaults::resetStandardUserDefaults();
    svc::TextChecker::setLearnedWordsPath("");
}

VolatileHome::~VolatileHome() {
    ns::Sandbox::setHome(original_);
    ns::UserDefaults::resetStandardUserDefaults();
    svc::TextChecker::setLearnedWordsPath("");
    VLNDictionaryCorpus::resetInstance();
    std::error_code ignored;
    // folder_ is empty when mkdtemp failed.
    if (!folder_.empty()) fs::remove_all(folder_, ignored);
}

}  // namespace velmora
