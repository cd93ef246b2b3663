// Fills the table of SQLite functions from the versioned soname, which the
// runtime package installs.
#include "Platform/Data/SQLiteLibrary.hpp"

#include "Platform/Foundation/Runtime/SharedLibrary.hpp"

#include <cstdio>
#include <cstdlib>

namespace cd {

const SQLiteLibrary* sqliteLibrary(std::string& error) { return ns::libraryFunctions<SQLiteLibrary>(error); }

const SQLiteLibrary& sqlite() {
    std::string error;
    const SQLiteLibrary* library = sqliteLibrary(error);
    if (!library) {
        // Only reached past a store that opened, which needed the library.
        std::fprintf(stderr, "%s\n", error.c_str());
        std::abort();
    }
    return *library;
}

}  // namespace cd
