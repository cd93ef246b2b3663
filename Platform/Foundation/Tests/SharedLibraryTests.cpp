/*
 * Exercises opening shared libraries at run time and taking typed functions from them. A library
 * is looked up by name and kept, even when it failed to open, so asking again gives the same
 * object; bind then fills a function pointer, or sets it to null and says why. Function tables
 * build on this: each names its library and binds its members, and ns::libraryFunctions hands out
 * one filled table or null with an error. Fixture libraries that call an undefined function show
 * the difference between binding at open and binding on first call.
 */
#include "Platform/Foundation/Runtime/SharedLibrary.hpp"
#include "Platform/Testing/PlatformTest.hpp"
#include "Platform/Testing/TestFiles.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>
#include <vector>

namespace {

using ns::SharedLibrary;

class SharedLibraryTests : public ns::testing::PlatformTest {};

// libm is mapped by every test executable, so its open costs nothing.
constexpr const char* cMathLibrary = "libm.so.6";

TEST_F(SharedLibraryTests, OpensOnceAndGivesItsFunctions) {
    const SharedLibrary& library = SharedLibrary::named(cMathLibrary);
    ASSERT_TRUE(library.isLoaded()) << library.error();
    EXPECT_EQ(library.error(), "");
    EXPECT_EQ(&SharedLibrary::named(cMathLibrary), &library);

    // The pointer's type is the only statement of the signature: a symbol lookup carries no types,
    // so a wrong one here would go unnoticed until the call.
    double (*squareRoot)(double) = nullptr;
    std::string error;
    ASSERT_TRUE(library.bind(squareRoot, "sqrt", error)) << error;
    EXPECT_EQ(squareRoot(6.25), 2.5);
    EXPECT_EQ(error, "");
}

TEST_F(SharedLibraryTests, MissingLibraryOrFunctionIsNamedInTheError) {
    const SharedLibrary& absent = SharedLibrary::named("libvelmora-absent.so.1");
    EXPECT_FALSE(absent.isLoaded());
    // rfind with position 0 asks whether the text starts this way. What follows the colon is left
    // open, as the reason is worded by the system.
    EXPECT_EQ(absent.error().rfind("cannot load libvelmora-absent.so.1: ", 0), 0u) << absent.error();
    EXPECT_EQ(&SharedLibrary::named("libvelmora-absent.so.1"), &absent) << "a failed open is not tried again";

    // Starts out non-null, so the null below proves that a failed bind overwrites the pointer. It
    // is never called.
    void (*function)() = reinterpret_cast<void (*)()>(1);
    std::string error;
    EXPECT_FALSE(absent.bind(function, "anything", error));
    EXPECT_EQ(function, nullptr);
    EXPECT_EQ(error, absent.error());

    // This time the library opens and only the symbol is missing, so the message names both, and
    // it replaces the earlier error in the same string.
    EXPECT_FALSE(SharedLibrary::named(cMathLibrary).bind(function, "velmora_no_such_function", error));
    EXPECT_EQ(function, nullptr);
    EXPECT_EQ(error.rfind("libm.so.6 has no symbol velmora_no_such_function (", 0), 0u) << error;
}

TEST_F(SharedLibraryTests, FirstOfTakesTheFirstPathThatOpens) {
    const std::string notALibrary = ns::testing::homePath("modules/libbroken.so");
    // A file that exists but is no library fails to open for another reason than a missing one,
    // and the cases below tell the two apart.
    ns::testing::writeFile(notALibrary, "no ELF file");
    const std::string nowhere = ns::testing::homePath("modules/libnowhere.so");
    const std::string real = "/lib/x86_64-linux-gnu/libm.so.6";
    // The path is the one Debian-style x86-64 systems use; elsewhere there is nothing to open and
    // the test is skipped.
    if (!std::ifstream(real)) GTEST_SKIP() << "no " << real;

    struct Case {
        std::vector<std::string> paths;
        bool loaded;
        std::string errorStart;
    };
    const Case cases[] = {
        {{nowhere, real}, true, ""},
        {{notALibrary, real}, true, ""},
        // The file that is there but broken tells more than the missing one.
        {{nowhere, notALibrary}, false, "cannot load " + notALibrary + ": "},
        {{nowhere}, false, "cannot load " + nowhere + ": "},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.paths.front() + " first of " + std::to_string(test.paths.size()));
        const SharedLibrary& library = SharedLibrary::firstOf(test.paths);
        EXPECT_EQ(library.isLoaded(), test.loaded);
        if (test.loaded) {
            // The name is that of the path that opened, not of the first one tried.
            EXPECT_EQ(library.name(), real);
        }
        EXPECT_EQ(library.error().rfind(test.errorStart, 0), 0u) << library.error();
    }
}

// Function tables as the loaders of the platform layer declare them.
struct MathFunctions {
    static constexpr const char* soname = "libm.so.6";
    double (*sqrt)(double) = nullptr;
    // Counts the calls of bind, so that a test can tell a kept table from one filled again.
    int starts = 0;

    bool bind(const SharedLibrary& library, std::string& error) {
        ++starts;
        return library.bind(sqrt, "sqrt", error);
    }
};

struct AbsentFunctions {
    static constexpr const char* soname = "libvelmora-absent.so.2";
    void (*function)() = nullptr;

    bool bind(const SharedLibrary& library, std::string& error) { return library.bind(function, "anything", error); }
};

// The first function binds and the second does not. The false result rejects the table as a whole,
// although sqrt is usable by then.
struct IncompleteFunctions {
    static constexpr const char* soname = "libm.so.6";
    double (*sqrt)(double) = nullptr;
    void (*missing)() = nullptr;

    bool bind(const SharedLibrary& library, std::string& error) {
        return library.bind(sqrt, "sqrt", error) && library.bind(missing, "velmora_no_such_function", error);
    }
};

// Libraries built beside the tests, each calling a function no library defines.
constexpr const char* cUnresolvedAtOpen = VELMORA_FIXTURE_LIBRARY_DIR "/libvelmora-unresolved-at-open.so";
constexpr const char* cUnresolvedOnFirstCall = VELMORA_FIXTURE_LIBRARY_DIR "/libvelmora-unresolved-on-first-call.so";

TEST_F(SharedLibraryTests, BindingOnFirstCallOpensWhatBindingAtOpenRefuses) {
    struct Case {
        const char* name;
        SharedLibrary::Binding binding;
        bool loaded;
    };
    // Each case has a library file of its own, so neither result can come from what the other one
    // opened.
    const Case cases[] = {
        {cUnresolvedAtOpen, SharedLibrary::Binding::AtOpen, false},
        {cUnresolvedOnFirstCall, SharedLibrary::Binding::OnFirstCall, true},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const SharedLibrary& library = SharedLibrary::named(test.name, test.binding);
        EXPECT_EQ(library.isLoaded(), test.loaded) << library.error();
        if (test.loaded) {
            int (*answer)() = nullptr;
            std::string error;
            ASSERT_TRUE(library.bind(answer, "velmora_fixture_answer", error)) << error;
            // Works although the library still has an undefined function, since this call does not
            // need it.
            EXPECT_EQ(answer(), 42);
        } else {
            // The refusal has to name the undefined function, or the reader of the error could not
            // tell what is missing.
            EXPECT_NE(library.error().find("velmora_fixture_nowhere"), std::string::npos) << library.error();
        }
    }
}

constexpr const char* cUnresolvedTable = VELMORA_FIXTURE_LIBRARY_DIR "/libvelmora-unresolved-table.so";

// A table that asks for binding on first call.
struct UnresolvedFunctions {
    static constexpr const char* soname = cUnresolvedTable;
    // Optional: a table without this member, such as MathFunctions, is accepted too.
    static constexpr SharedLibrary::Binding binding = SharedLibrary::Binding::OnFirstCall;
    int (*answer)() = nullptr;

    bool bind(const SharedLibrary& library, std::string& error) { return library.bind(answer, "velmora_fixture_answer", error); }
};

TEST_F(SharedLibraryTests, FunctionTablesAreFilledOnceOrNameWhatIsMissing) {
    std::string error;
    const MathFunctions* math = ns::libraryFunctions<MathFunctions>(error);
    ASSERT_NE(math, nullptr) << error;
    EXPECT_EQ(math->sqrt(6.25), 2.5);
    EXPECT_EQ(ns::libraryFunctions<MathFunctions>(error), math);
    // Still 1 after two requests: the second one returned the kept table without calling bind.
    EXPECT_EQ(math->starts, 1);
    EXPECT_EQ(error, "");

    EXPECT_EQ(ns::libraryFunctions<AbsentFunctions>(error), nullptr);
    EXPECT_EQ(error.rfind("cannot load libvelmora-absent.so.2: ", 0), 0u) << error;
    EXPECT_EQ(ns::libraryFunctions<IncompleteFunctions>(error), nullptr);
    EXPECT_EQ(error.rfind("libm.so.6 has no symbol velmora_no_such_function (", 0), 0u) << error;

    const UnresolvedFunctions* unresolved = ns::libraryFunctions<UnresolvedFunctions>(error);
    // Only binding on first call can open this library, so a table that is not null shows that its
    // binding member was read.
    ASSERT_NE(unresolved, nullptr) << error << " (the table's binding was not used)";
    EXPECT_EQ(unresolved->answer(), 42);
}

}  // namespace

// The fixture library's functions, declared here only to type the members
// taken from it (velmora_fixture_nowhere is the one it lacks).
extern "C" int velmora_fixture_answer();
extern "C" int velmora_fixture_nowhere();
extern "C" int velmora_fixture_unresolved();

namespace {

// Each list applies F to its functions, and the table macros turn a list into members and the code
// that binds them. A new function is therefore added in one place.
#define VELMORA_FIXTURE_FUNCTIONS(F) F(velmora_fixture_answer) F(velmora_fixture_unresolved)
// Prefix and name are passed apart: the member is called answer, while the symbol taken from the
// library is velmora_fixture_answer.
#define VELMORA_FIXTURE_PREFIXED_FUNCTIONS(F) F(velmora_fixture_, answer)
// The missing function stands in the middle, with one that exists on either side, to show where
// binding stops.
#define VELMORA_FIXTURE_FUNCTIONS_ONE_MISSING(F) \
    F(velmora_fixture_answer) F(velmora_fixture_nowhere) F(velmora_fixture_unresolved)

struct ListedFunctions {
    static constexpr const char* soname = cUnresolvedTable;
    static constexpr SharedLibrary::Binding binding = SharedLibrary::Binding::OnFirstCall;
    VELMORA_LIBRARY_FUNCTIONS(VELMORA_FIXTURE_FUNCTIONS)
};

struct PrefixedFunctions {
    static constexpr const char* soname = cUnresolvedTable;
    static constexpr SharedLibrary::Binding binding = SharedLibrary::Binding::OnFirstCall;
    VELMORA_PREFIXED_LIBRARY_FUNCTIONS(VELMORA_FIXTURE_PREFIXED_FUNCTIONS)
};

// Needs no soname or binding, because its test opens the library itself and calls bindFunctions
// directly.
struct OneMissingFunctions {
    VELMORA_LIBRARY_FUNCTIONS(VELMORA_FIXTURE_FUNCTIONS_ONE_MISSING)
};

TEST_F(SharedLibraryTests, ListedFunctionsAreBoundUnderTheirOwnOrUnprefixedNames) {
    std::string error;
    const ListedFunctions* listed = ns::libraryFunctions<ListedFunctions>(error);
    ASSERT_NE(listed, nullptr) << error;
    EXPECT_EQ(listed->velmora_fixture_answer(), 42);
    EXPECT_NE(listed->velmora_fixture_unresolved, nullptr);

    const PrefixedFunctions* prefixed = ns::libraryFunctions<PrefixedFunctions>(error);
    ASSERT_NE(prefixed, nullptr) << error;
    EXPECT_EQ(prefixed->answer(), 42);
}

TEST_F(SharedLibraryTests, ListedFunctionsStopAtTheFirstMissingOneAndNameIt) {
    const SharedLibrary& library = SharedLibrary::named(cUnresolvedTable, SharedLibrary::Binding::OnFirstCall);
    // Filled directly and not through ns::libraryFunctions, which gives null on failure and would
    // hide the half-filled table.
    OneMissingFunctions table;
    std::string error;
    EXPECT_FALSE(table.bindFunctions(library, error));
    EXPECT_NE(table.velmora_fixture_answer, nullptr) << "bound before the missing one";
    EXPECT_EQ(table.velmora_fixture_nowhere, nullptr);
    EXPECT_EQ(table.velmora_fixture_unresolved, nullptr) << "binding went on past the missing one";
    EXPECT_EQ(error.rfind(std::string(cUnresolvedTable) + " has no symbol velmora_fixture_nowhere (", 0), 0u) << error;
}

TEST_F(SharedLibraryTests, RequiredLibraryThatIsMissingEndsWithOneLineAndStatusOne) {
    EXPECT_EQ(ns::requiredLibraryFunctions<MathFunctions>().sqrt(4.0), 2.0);
    // The statement runs in a child process, so its exit does not end the test run. The pattern
    // allows no second line on standard error.
    EXPECT_EXIT(ns::requiredLibraryFunctions<AbsentFunctions>(), ::testing::ExitedWithCode(1),
                "^velmora: cannot load libvelmora-absent.so.2: [^\n]*\n$");
}

TEST_F(SharedLibraryTests, ThreadsOpeningAtOnceShareOneLibrary) {
    // Sized before the threads start, as each keeps a reference to its own slot and the vector
    // must not grow. Separate slots need no lock, and the joins come before the slots are read.
    std::vector<const SharedLibrary*> seen(8);
    std::vector<std::thread> threads;
    // No other test uses this name, so the threads race for the first open. That open fails, and
    // the failure has to be shared as well.
    for (auto& slot : seen) threads.emplace_back([&slot] { slot = &SharedLibrary::named("libvelmora-raced.so.1"); });
    for (auto& thread : threads) thread.join();
    for (const auto* library : seen) EXPECT_EQ(library, seen.front());
}

}  // namespace
