/*
 * Makes bookmarks for real files in the test's home folder, changes the disk and checks what
 * resolving them finds. A bookmark must be taken while its file exists, so each test writes the
 * file, takes the bookmark, makes the change and resolves last. The fixture wraps both calls, and
 * its resolve step hands back URL, stale flag and error together. Failures come in two kinds that
 * callers can tell apart: a file that is gone, and bytes that are no bookmark.
 */
#include "Platform/Services/Bookmarks.hpp"

#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Foundation/Services/URL.hpp"
#include "Platform/Testing/PlatformTest.hpp"
#include "Platform/Testing/TestFiles.hpp"

#include <filesystem>

namespace svc {
namespace {

using ns::testing::homePath;
using ns::testing::urlAt;
using ns::testing::writeFile;
namespace bookmarks = URL_Bookmarks;

class BookmarksTests : public ns::testing::PlatformTest {
protected:
    // A failure is recorded with the error's description, but the test goes on with empty data,
    // which resolving refuses as corrupt.
    ns::Data bookmarkOf(const std::string& relative) {
        ns::ErrorPtr error;
        auto data = bookmarks::bookmarkDataWithOptions_includingResourceValuesForKeys_relativeToURL_error(
            *urlAt(relative), NSURLBookmarkCreationWithSecurityScope, {}, nullptr, &error);
        EXPECT_TRUE(data.has_value()) << (error ? error->description().UTF8String() : "");
        return data.value_or(ns::Data());
    }
    struct Resolution {
        ns::URLPtr url;
        bool stale = false;
        ns::ErrorPtr error;
    };
    Resolution resolve(const ns::Data& bookmark) {
        Resolution r;
        // Starting from false would hide a resolution that never touches the flag.
        r.stale = true;  // must be reset by the resolution
        r.url = bookmarks::URLByResolvingBookmarkData_options_relativeToURL_bookmarkDataIsStale_error(
            bookmark, NSURLBookmarkResolutionWithSecurityScope, nullptr, &r.stale, &r.error);
        return r;
    }
};

// The file is to be found by what it is, and by its path when that fails. A rename or move keeps
// the file, so it is found at its new path and the bookmark is stale. A new file at the old path
// is found too, but is stale since it is a different one. An edit changes neither the file nor its
// path, so nothing needs renewing.
TEST_F(BookmarksTests, FindsTheFileAndSaysWhetherTheBookmarkMustBeRenewed) {
    struct Case {
        const char* label;
        std::function<void()> change;
        const char* foundAt;  // nullptr: not found
        bool stale;
    } cases[] = {
        {"untouched", [] {}, "Drive/Letters/June.txt", false},
        {"edited in place", [] { writeFile(homePath("Drive/Letters/June.txt"), "edited"); }, "Drive/Letters/June.txt", false},
        {"renamed", [] { std::filesystem::rename(homePath("Drive/Letters/June.txt"), homePath("Drive/Letters/July.txt")); },
         "Drive/Letters/July.txt", true},
        {"moved to another folder",
         [] {
             std::filesystem::create_directories(homePath("Drive/Archive"));
             std::filesystem::rename(homePath("Drive/Letters/June.txt"), homePath("Drive/Archive/June.txt"));
         },
         "Drive/Archive/June.txt", true},
        {"replaced by a new file",
         [] {
             // The old file is set aside and removed only after the new one exists. Removed first,
             // its inode number could be given to the new file, which would then look like the old
             // one.
             std::filesystem::rename(homePath("Drive/Letters/June.txt"), homePath("Drive/Letters/old.txt"));
             writeFile(homePath("Drive/Letters/June.txt"), "new");
             std::filesystem::remove(homePath("Drive/Letters/old.txt"));
         },
         "Drive/Letters/June.txt", true},
        {"deleted", [] { std::filesystem::remove(homePath("Drive/Letters/June.txt")); }, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Rows leave files behind, such as July.txt after the rename, so each begins with an empty
        // folder.
        std::filesystem::remove_all(homePath("Drive"));
        writeFile(homePath("Drive/Letters/June.txt"), "june");
        ns::Data bookmark = bookmarkOf("Drive/Letters/June.txt");
        c.change();
        Resolution r = resolve(bookmark);
        // With the file deleted and nothing at its path, the error must say that there is no such
        // file, not that the bookmark is corrupt.
        if (!c.foundAt) {
            EXPECT_EQ(r.url, nullptr);
            ASSERT_NE(r.error, nullptr);
            EXPECT_EQ(r.error->code(), ns::NSFileReadNoSuchFileError);
            continue;
        }
        ASSERT_NE(r.url, nullptr) << r.error->description().UTF8String();
        EXPECT_EQ(r.url->path(), ns::String(homePath(c.foundAt)));
        EXPECT_EQ(r.stale, c.stale);
    }
}

TEST_F(BookmarksTests, ARenewedBookmarkIsNoLongerStale) {
    writeFile(homePath("Drive/June.txt"), "june");
    ns::Data bookmark = bookmarkOf("Drive/June.txt");
    std::filesystem::rename(homePath("Drive/June.txt"), homePath("Drive/July.txt"));
    Resolution moved = resolve(bookmark);
    // Without a stale bookmark to begin with, the check after the renewal would show nothing.
    ASSERT_TRUE(moved.stale);
    ns::ErrorPtr error;
    // Made from the URL that the old bookmark led to, so it records the new path.
    auto renewed = bookmarks::bookmarkDataWithOptions_includingResourceValuesForKeys_relativeToURL_error(*moved.url, 0, {},
                                                                                                        nullptr, &error);
    ASSERT_TRUE(renewed.has_value());
    Resolution again = resolve(*renewed);
    EXPECT_FALSE(again.stale);
    EXPECT_EQ(again.url->path(), ns::String(homePath("Drive/July.txt")));
}

TEST_F(BookmarksTests, BytesThatAreNoBookmarkAreRefused) {
    writeFile(homePath("a.txt"), "a");
    // Copied into a string of its own, because the data that the view looks into is gone after
    // this statement.
    const std::string good(bookmarkOf("a.txt").asStringView());
    // The rows break different parts of the format: the header, the length, the kind of path, the
    // hex digits (g is none) and the inode line, which is required.
    struct Case {
        const char* label;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"other header", "some-other-format 1\npath 2f61\ninode 1\n"},
        {"truncated", good.substr(0, good.size() / 2)},
        {"relative path", "velmora-bookmark 1\ninode 1\npath 612e747874\n"},
        {"bad hex", "velmora-bookmark 1\ninode 1\npath 2f6g\n"},
        {"no inode", "velmora-bookmark 1\npath 2f612e747874\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Resolution r = resolve(ns::Data::fromString(c.bytes));
        EXPECT_EQ(r.url, nullptr);
        ASSERT_NE(r.error, nullptr);
        EXPECT_EQ(r.error->code(), ns::NSFileReadCorruptFileError);
        // The flag went in as true, so a refusal has to clear it as well.
        EXPECT_FALSE(r.stale);
    }
}

// The answer is no value at all, not empty data, and the error has the same code as resolving a
// bookmark whose file was deleted.
TEST_F(BookmarksTests, NoBookmarkForAMissingFile) {
    ns::ErrorPtr error;
    EXPECT_EQ(bookmarks::bookmarkDataWithOptions_includingResourceValuesForKeys_relativeToURL_error(*urlAt("none.txt"), 0, {},
                                                                                                   nullptr, &error),
              std::nullopt);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->code(), ns::NSFileReadNoSuchFileError);
}

}  // namespace
}  // namespace svc
