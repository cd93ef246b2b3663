/*
 * Runs FolderHandle against real folders on disk and checks that work done through a held folder
 * never reaches what a symbolic link points to. The fixture builds a root and a sibling folder
 * "away" in the sandbox home. The tests plant links from the root into "away", run an operation,
 * and compare a listing of "away" taken beforehand with one taken afterwards. Results under the
 * root are read back by ordinary paths, independently of the handle being tested.
 */
#include "Platform/Foundation/Services/FolderHandle.hpp"
#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Testing/PlatformTest.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <unistd.h>

using ns::ErrorPtr;
using ns::FolderHandle;
using ns::String;

namespace {

namespace fs = std::filesystem;

// A root with a folder "sub" in it, and a folder "away" beside the root that
// nothing done under the root may touch.
class FolderHandleTest : public ns::testing::PlatformTest {
protected:
    // Both "sub" and "away" hold a victim.txt with different text, and "away" also has an "inner".
    // An operation that strayed through a link would therefore find matching names there, and the
    // damage would show in the listing or in the text read back.
    void SetUp() override {
        PlatformTest::SetUp();
        root_ = fs::path(sandboxHome()) / "root";
        away_ = fs::path(sandboxHome()) / "away";
        fs::create_directories(root_ / "sub");
        fs::create_directories(away_ / "inner");
        write(away_ / "victim.txt", "away's own");
        write(away_ / "inner" / "deep.txt", "away's deep");
        write(root_ / "sub" / "victim.txt", "sub's own");
    }
    static void write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
    // A file that cannot be opened reads as an empty string, so a missing result fails the text
    // comparison instead of throwing.
    static std::string read(const fs::path& path) {
        std::stringstream bytes;
        bytes << std::ifstream(path, std::ios::binary).rdbuf();
        return bytes.str();
    }
    // Every path below the folder with its contents, to compare before and after.
    static std::vector<std::string> contents(const fs::path& folder) {
        std::vector<std::string> found;
        // The iterator does not enter linked folders by default, so the listing stays within the
        // given folder.
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            const std::string relative = fs::relative(entry.path(), folder).string();
            // A regular file is listed as name=content, such as "victim.txt=away's own", while
            // folders and links give their name only. Changed bytes are thus noticed as well as
            // added or removed names.
            found.push_back(entry.is_symlink() || !entry.is_regular_file() ? relative : relative + "=" + read(entry.path()));
        }
        // Directory order is unspecified; without the sort two listings of the same folder could
        // differ.
        std::sort(found.begin(), found.end());
        return found;
    }
    String root() const { return String(root_.string()); }

    fs::path root_, away_;
};

// The expected error number tells why a component was refused: ELOOP for a link, ENOTDIR for a
// plain file, EINVAL for anything that is not one ordinary name. "sub/deeper" leads to an existing
// link yet must give EINVAL rather than ELOOP, so a component holding a slash is rejected as a
// name and not walked as a path.
TEST_F(FolderHandleTest, ALinkOnTheWayIsRefusedAndNeverClimbs) {
    fs::create_directory_symlink(away_, root_ / "toAway");
    // A second link one level down shows that later components are checked as strictly as the
    // first.
    fs::create_directory_symlink(away_, root_ / "sub" / "deeper");
    write(root_ / "file.txt", "f");
    struct Case {
        const char* name;
        std::vector<String> components;
        int errorNumber;
    };
    const Case cases[] = {
        {"a link to a folder", {"toAway"}, ELOOP},
        {"a link below a folder", {"sub", "deeper"}, ELOOP},
        {"a link then more", {"toAway", "inner"}, ELOOP},
        {"a file", {"file.txt"}, ENOTDIR},
        {"nothing", {"missing"}, ENOENT},
        {"the parent", {"sub", ".."}, EINVAL},
        {"the folder itself", {"."}, EINVAL},
        {"a path", {"sub/deeper"}, EINVAL},
        {"an empty name", {""}, EINVAL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ErrorPtr error;
        EXPECT_FALSE(FolderHandle::openChain(root(), c.components, &error));
        ASSERT_TRUE(error);
        EXPECT_EQ(FolderHandle::errorNumberOf(error), c.errorNumber);
    }
    ErrorPtr error;
    // The counterpart to the refusals: a real folder opens, and its path is the root with the
    // component appended.
    auto held = FolderHandle::openChain(root(), {"sub"}, &error);
    ASSERT_TRUE(held) << error->description().UTF8String();
    EXPECT_EQ(held->path(), root().stringByAppendingPathComponent("sub"));
    // Named as the item itself, a link is the item: removed, never followed.
    const auto before = contents(away_);
    // openChain refused this same name with ELOOP above. Here it is the item acted on and not a
    // step on the way, so it is accepted.
    EXPECT_TRUE(held->removeItem("deeper", &error));
    // symlink_status examines the link itself, so a leftover link would be seen whatever became of
    // its target.
    EXPECT_FALSE(fs::exists(fs::symlink_status(root_ / "sub" / "deeper")));
    EXPECT_EQ(contents(away_), before);
}

// The folder is held before another program swaps its name for a link to
// "away": every change still lands in the folder that was opened.
TEST_F(FolderHandleTest, ASwappedFolderIsNeverFollowed) {
    // One listing serves all the cases, since none of them may change "away".
    const auto before = contents(away_);
    using Change = std::function<bool(const FolderHandle&, ErrorPtr*)>;
    struct Case {
        const char* name;
        Change change;
        std::function<void(const fs::path&)> check;  // on the real folder afterwards
    };
    const ns::Data bytes = ns::Data::fromString("written");
    // Each row pairs a change made through the handle with a check on the real folder. Replacing
    // passes the version read through the same handle, while creating passes no version and
    // forbids overwriting. Creating "inner" would collide if it went astray, because "away"
    // already has a folder of that name.
    const Case cases[] = {
        {"remove", [](const FolderHandle& f, ErrorPtr* e) { return f.removeItem("victim.txt", e); },
         [](const fs::path& real) { EXPECT_FALSE(fs::exists(real / "victim.txt")); }},
        {"create a folder", [](const FolderHandle& f, ErrorPtr* e) { return f.createFolder("inner", e); },
         [](const fs::path& real) { EXPECT_TRUE(fs::is_directory(real / "inner")); }},
        {"rename", [](const FolderHandle& f, ErrorPtr* e) { return f.moveItem("victim.txt", f, "renamed.txt", e); },
         [](const fs::path& real) { EXPECT_EQ(read(real / "renamed.txt"), "sub's own"); }},
        {"copy", [](const FolderHandle& f, ErrorPtr* e) { return f.copyItem("victim.txt", f, "copy.txt", e); },
         [](const fs::path& real) { EXPECT_EQ(read(real / "copy.txt"), "sub's own"); }},
        {"replace", [&](const FolderHandle& f, ErrorPtr* e) { return f.replaceFile("victim.txt", bytes, f.fileVersion("victim.txt"), 0, e) == ns::FileReplacement::Replaced; },
         [](const fs::path& real) { EXPECT_EQ(read(real / "victim.txt"), "written"); }},
        {"create a file", [&](const FolderHandle& f, ErrorPtr* e) { return f.replaceFile("new.txt", bytes, std::nullopt, ns::DataWritingWithoutOverwriting, e) == ns::FileReplacement::Replaced; },
         [](const fs::path& real) { EXPECT_EQ(read(real / "new.txt"), "written"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case left its folder under the name "real", so both names are cleared
        // before "sub" is built afresh. Removing a name that does not exist is no error here.
        fs::remove_all(root_ / "sub");
        fs::remove_all(root_ / "real");
        fs::create_directory(root_ / "sub");
        write(root_ / "sub" / "victim.txt", "sub's own");
        ErrorPtr error;
        auto held = FolderHandle::openChain(root(), {"sub"}, &error);
        ASSERT_TRUE(held);
        // The order matters: the handle is opened first, then the folder is renamed and a link
        // takes its name. From here on the path root/sub leads to "away", while the handle must
        // still mean the folder now called "real". A change that looked the path up again would
        // land in "away".
        fs::rename(root_ / "sub", root_ / "real");
        fs::create_directory_symlink(away_, root_ / "sub");
        EXPECT_TRUE(c.change(*held, &error)) << (error ? error->description().UTF8String() : "");
        c.check(root_ / "real");
        EXPECT_EQ(contents(away_), before);
        // Removes the link alone; "away" must survive for the next case.
        fs::remove(root_ / "sub");
    }
}

// A removal walks the folder by descriptors: a link inside loses itself, not
// what it leads to, and a folder swapped for a link is never entered.
TEST_F(FolderHandleTest, RemovingAFolderNeverFollowsALinkInside) {
    // The tree is several levels deep, with a link to a folder inside it and a link to a file near
    // the top, so the removal has to descend and meets both kinds of link.
    fs::create_directories(root_ / "sub" / "nested" / "more");
    write(root_ / "sub" / "nested" / "more" / "x.txt", "x");
    fs::create_directory_symlink(away_, root_ / "sub" / "nested" / "toAway");
    fs::create_symlink(away_ / "victim.txt", root_ / "sub" / "fileLink");
    const auto before = contents(away_);
    ErrorPtr error;
    // The root itself is held this time, because "sub" is the item to be removed.
    auto held = FolderHandle::openRoot(root(), &error);
    ASSERT_TRUE(held);
    EXPECT_TRUE(held->removeItem("sub", &error)) << (error ? error->description().UTF8String() : "");
    EXPECT_FALSE(fs::exists(root_ / "sub"));
    EXPECT_EQ(contents(away_), before);
    // Copies take links as links, and neither copy nor move replaces a name.
    fs::create_directories(root_ / "tree" / "in");
    write(root_ / "tree" / "in" / "a.txt", "a");
    fs::create_directory_symlink(away_, root_ / "tree" / "toAway");
    EXPECT_TRUE(held->copyItem("tree", *held, "copied", &error));
    EXPECT_EQ(read(root_ / "copied" / "in" / "a.txt"), "a");
    EXPECT_TRUE(fs::is_symlink(root_ / "copied" / "toAway"));
    write(root_ / "taken.txt", "taken");
    for (bool moving : {false, true}) {
        SCOPED_TRACE(moving ? "move" : "copy");
        // Cleared so that an error left by the copy cannot pass for one set by the move.
        error = nullptr;
        // The source is a folder and the taken name a plain file. Both operations must refuse with
        // EEXIST, leaving the file's text and the source tree as they were.
        EXPECT_FALSE(moving ? held->moveItem("copied", *held, "taken.txt", &error) : held->copyItem("copied", *held, "taken.txt", &error));
        EXPECT_EQ(FolderHandle::errorNumberOf(error), EEXIST);
        EXPECT_EQ(error->code(), ns::NSFileWriteFileExistsError);
        EXPECT_EQ(read(root_ / "taken.txt"), "taken");
        EXPECT_TRUE(fs::exists(root_ / "copied" / "in" / "a.txt"));
    }
    // The listing from the start of the test covers the removal, the copy and both refusals at
    // once.
    EXPECT_EQ(contents(away_), before);
}

}  // namespace
