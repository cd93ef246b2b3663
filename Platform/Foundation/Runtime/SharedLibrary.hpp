// Libraries that only some features need, loaded on the first use of such a
// feature rather than by every process at start: each is opened once by its
// versioned soname (or a path), shared by the whole process and never
// closed, so the functions taken from it stay valid. When it cannot be
// opened, or lacks a function, the caller gets a sentence that names it.
//
// Example:
//   const auto& library = ns::SharedLibrary::named("libfoo.so.1");
//   int (*fooVersion)() = nullptr;
//   std::string error;
//   if (!library.bind(fooVersion, "foo_version", error)) return failure(error);
#pragma once

#include <string>
#include <vector>

namespace ns {

class SharedLibrary {
public:
    // When the loader binds the calls the library (and each library it pulls
    // in) makes into other libraries. AtOpen binds them all at the open, so a
    // function missing from an installed library fails the open rather than
    // some later call. OnFirstCall binds each on its first call: for a
    // library that pulls in many others of which a process calls a few
    // functions, the open then costs a fraction.
    enum class Binding { AtOpen, OnFirstCall };

    // The library `name`, opened on the first call (with `binding`; later
    // calls get that library whatever they ask). Thread-safe; a failed open
    // is remembered as well, so its error stays the same.
    static const SharedLibrary& named(const std::string& name, Binding binding = Binding::AtOpen);
    // The first of `paths` that exists and opens (a module looked for in
    // several folders); when none does, the first that exists but failed,
    // else the first path, so the error tells the likeliest reason.
    static const SharedLibrary& firstOf(const std::vector<std::string>& paths);

    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    const std::string& name() const { return name_; }
    bool isLoaded() const { return handle_ != nullptr; }
    // Why it is not loaded ("cannot load libfoo.so.1: …"); empty when it is.
    const std::string& error() const { return error_; }

    // The address of `symbol`; null with `error` set when the library is not
    // loaded or has no such symbol.
    void* symbol(const char* symbol, std::string& error) const;

    // Sets `function` to the function named `symbol`; false (and `function`
    // null) with `error` set when it cannot.
    template <class Function>
    bool bind(Function*& function, const char* symbol, std::string& error) const {
        function = reinterpret_cast<Function*>(this->symbol(symbol, error));
        return function != nullptr;
    }

private:
    SharedLibrary(std::string name, Binding binding);

    std::string name_;
    void* handle_ = nullptr;
    std::string error_;
};

// A table names each function once, in a list that applies F to every name,
// and VELMORA_LIBRARY_FUNCTIONS turns the list into the table's members, each
// typed after the library's own declaration (decltype(&::foo_open)
// foo_open), and into bindFunctions(library, error), which binds them in the
// list's order and stops at the first one missing, its error naming it:
//   #define VELMORA_FOO_FUNCTIONS(F) F(foo_open) F(foo_read) F(foo_close)
//   struct FooLibrary {
//       static constexpr const char* soname = "libfoo.so.1";
//       VELMORA_LIBRARY_FUNCTIONS(VELMORA_FOO_FUNCTIONS)
//   };
// Where the members leave out the prefix the library's names share, the
// list gives it apart, F(foo_, open), for VELMORA_PREFIXED_LIBRARY_FUNCTIONS.
// Every listed function is required: one the table can go without is bound
// apart, in the table's own bind.
#define VELMORA_LIBRARY_FUNCTION_MEMBER(name) decltype(&::name) name = nullptr;
#define VELMORA_LIBRARY_FUNCTION_BINDING(name) &&library.bind(name, #name, error)
#define VELMORA_LIBRARY_FUNCTIONS(LIST)                                             \
    LIST(VELMORA_LIBRARY_FUNCTION_MEMBER)                                           \
    bool bindFunctions(const ::ns::SharedLibrary& library, std::string& error) {    \
        return true LIST(VELMORA_LIBRARY_FUNCTION_BINDING);                         \
    }
#define VELMORA_PREFIXED_LIBRARY_FUNCTION_MEMBER(prefix, name) decltype(&::prefix##name) name = nullptr;
#define VELMORA_PREFIXED_LIBRARY_FUNCTION_BINDING(prefix, name) &&library.bind(name, #prefix #name, error)
#define VELMORA_PREFIXED_LIBRARY_FUNCTIONS(LIST)                                    \
    LIST(VELMORA_PREFIXED_LIBRARY_FUNCTION_MEMBER)                                  \
    bool bindFunctions(const ::ns::SharedLibrary& library, std::string& error) {    \
        return true LIST(VELMORA_PREFIXED_LIBRARY_FUNCTION_BINDING);                \
    }

// The functions a feature takes from one library, as a table filled on the
// feature's first use. `Table` is a struct of function pointers named after
// the library's own functions, with
//   static constexpr const char* soname = "libfoo.so.1";
// and the members and their bindFunctions from a list (above), or its own
//   bool bind(const SharedLibrary& library, std::string& error);
// which fills the members (and may start the library once; it is called
// instead of bindFunctions), and optionally
//   static constexpr SharedLibrary::Binding binding = …;   // AtOpen when absent
// The table is filled once a process, thread-safe; null, with `error` set to
// a sentence naming the library or the missing function, when it cannot be.
//   const FooLibrary* foo = ns::libraryFunctions<FooLibrary>(error);
template <class Table>
const Table* libraryFunctions(std::string& error) {
    struct Loaded {
        Table table;
        std::string error;
    };
    static const Loaded once = [] {
        Loaded loaded;
        SharedLibrary::Binding binding = SharedLibrary::Binding::AtOpen;
        if constexpr (requires { Table::binding; }) binding = Table::binding;
        const SharedLibrary& library = SharedLibrary::named(Table::soname, binding);
        bool complete = false;
        if constexpr (requires { loaded.table.bind(library, loaded.error); })
            complete = loaded.table.bind(library, loaded.error);
        else
            complete = loaded.table.bindFunctions(library, loaded.error);
        if (!complete && loaded.error.empty()) loaded.error = std::string("cannot start ") + Table::soname;
        return loaded;
    }();
    if (!once.error.empty()) {
        error = once.error;
        return nullptr;
    }
    return &once.table;
}

// Writes `error` as one line on standard error and ends the process with
// status 1: for a feature that has no way on without its library.
[[noreturn]] void endForMissingLibrary(const std::string& error);

// The table of a library the caller cannot do without: a library that is
// missing ends the process (endForMissingLibrary).
template <class Table>
const Table& requiredLibraryFunctions() {
    std::string error;
    if (const Table* table = libraryFunctions<Table>(error)) return *table;
    endForMissingLibrary(error);
}

}  // namespace ns
