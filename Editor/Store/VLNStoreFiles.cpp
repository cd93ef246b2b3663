// Store file names and mover flags.
#include "Editor/Store/VLNStoreFiles.hpp"

#include "Platform/Foundation/Services/UserDefaults.hpp"

#include <algorithm>

namespace VLNStoreFiles {

// The list is built once, on the first call, and shared by reference afterwards. Its order is part
// of its meaning, so new names must not simply be sorted in.
const std::vector<ns::String>& allFileNames() {
    static const std::vector<ns::String> names{u"VelmoraPindle.sqlite", u"VelmoraPindle.sqlite-shm", u"VelmoraPindle.sqlite-wal",
                                               u"Dockra.sqlite",        u"Dockra.sqlite-wal",        u"Dockra.sqlite-shm"};
    return names;
}

const std::vector<ns::String>& mainFileNames() {
    static const std::vector<ns::String> names{u"VelmoraPindle.sqlite", u"Dockra.sqlite"};
    return names;
}

ns::String stagingFileName(const ns::String& mainFileName) { return mainFileName.stringByAppendingString(u"-moving"); }

bool isStoreFileName(const ns::String& name) {
    const auto& all = allFileNames();
    // Names are compared whole and exactly, so "Dockra.sqlite.txt" is no store file.
    if (std::find(all.begin(), all.end(), name) != all.end()) return true;
    for (const ns::String& main : mainFileNames()) {
        const ns::String staging = stagingFileName(main);
        // The empty suffix matches the staged main file itself. For "Dockra.sqlite" this loop
        // recognises "Dockra.sqlite-moving", "Dockra.sqlite-moving-wal" and so on, because SQLite
        // names its companion files after the main file.
        for (const char16_t* suffix : {u"", u"-wal", u"-shm", u"-journal"})
            if (name == staging.stringByAppendingString(suffix)) return true;
    }
    return false;
}

bool flagIsSet(const ns::String& key) { return ns::UserDefaults::standardUserDefaults()->boolForKey(key); }

void setFlag(const ns::String& key) {
    auto defaults = ns::UserDefaults::standardUserDefaults();
    defaults->setBool_forKey(true, key);
    // Asks for the write now, so the record of a finished move does not wait for a later automatic
    // save.
    defaults->synchronize();
}

}  // namespace VLNStoreFiles
