/*
 * Exercises file reading, writing, copying, moving and removal against a real folder, and then the
 * protection of the sandbox home. The file tests share a fixture that gives them a work folder
 * under the sandbox home and short helpers taking paths relative to it. Many checks look at
 * permission bits, which depend on the file creation mask of the whole process, so a test that
 * changes the mask puts it back. Errors are expected in the Cocoa domain with the POSIX cause
 * underneath.
 */
#include "Platform/Foundation/Services/FileCreationMask.hpp"
#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Foundation/Services/Sandbox.hpp"
#include "Platform/Foundation/Services/TemporaryFiles.hpp"
#include "Platform/Testing/FileSizeLimit.hpp"
#include "Platform/Testing/PlatformTest.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using ns::Data;
using ns::ErrorPtr;
using ns::FileManager;
using ns::String;

namespace {

// Paths given to at, write and read are relative to root_, so a listing of root_ shows exactly
// what a test left behind.
class FileManagerTest : public ns::testing::PlatformTest {
protected:
    // The base class is set up first because root_ is built from its sandboxHome().
    void SetUp() override {
        PlatformTest::SetUp();
        root_ = String(sandboxHome()).stringByAppendingPathComponent("work");
        ASSERT_TRUE(files().createDirectoryAtPath_withIntermediateDirectories_error(root_, true, nullptr));
    }
    FileManager& files() { return FileManager::defaultManager(); }
    String at(const char* relative) const { return root_.stringByAppendingPathComponent(relative); }
    // A failed ASSERT_TRUE leaves only this helper: the test is marked as failed but goes on with
    // its next line. Options of 0 ask for neither an atomic write nor protection.
    void write(const char* relative, std::string_view text) {
        ASSERT_TRUE(Data::fromString(text).writeToFile_options_error(at(relative), 0, nullptr));
    }
    // A failed read gives a marker text instead of an empty string, so a missing file cannot pass
    // for an empty one.
    std::string read(const char* relative) {
        auto data = Data::dataWithContentsOfFile_error(at(relative), nullptr);
        return data ? std::string(data->asStringView()) : std::string("<unreadable>");
    }
    // Keeps the permission bits only, so a regular file's 0100644 becomes 0644. It follows links,
    // and gives 0 when the item cannot be examined.
    static unsigned modeOf(const String& path) {
        struct stat info;
        return ::stat(path.UTF8String().c_str(), &info) == 0 ? info.st_mode & 0777 : 0;
    }

    String root_;
};

// Runs each failing call and compares the whole error: domain, code, named path and cause. The
// code depends on the operation as well as the cause: a missing source is a read error for a copy,
// but the general missing-file error for a move or a removal.
TEST_F(FileManagerTest, FailuresCarryThePlatformFileErrorCodes) {
    write("existing.txt", "x");
    ASSERT_TRUE(files().createDirectoryAtPath_withIntermediateDirectories_error(at("folder"), false, nullptr));
    struct Case {
        const char* name;
        // For a copy or move this is the side at fault: the source when it is missing, the
        // destination when it is taken.
        const char* path;  // the path the error must name
        ns::Integer code;
        // Returns whether the operation succeeded, so every case must return false and fill in the
        // error.
        std::function<bool(ErrorPtr*)> run;
    };
    FileManager& fm = files();
    const Case cases[] = {
        {"read missing file", "missing.txt", ns::NSFileReadNoSuchFileError,
         [&](ErrorPtr* e) { return Data::dataWithContentsOfFile_error(at("missing.txt"), e).has_value(); }},
        {"read a folder", "folder", ns::NSFileReadUnknownError,
         [&](ErrorPtr* e) { return Data::dataWithContentsOfFile_error(at("folder"), e).has_value(); }},
        {"attributes of missing item", "missing.txt", ns::NSFileReadNoSuchFileError,
         [&](ErrorPtr* e) { return fm.attributesOfItemAtPath_error(at("missing.txt"), e).has_value(); }},
        {"list missing folder", "nowhere", ns::NSFileReadNoSuchFileError,
         [&](ErrorPtr* e) { return fm.contentsOfDirectoryAtPath_error(at("nowhere"), e).has_value(); }},
        {"remove missing item", "missing.txt", ns::NSFileNoSuchFileError,
         [&](ErrorPtr* e) { return fm.removeItemAtPath_error(at("missing.txt"), e); }},
        {"move missing item", "missing.txt", ns::NSFileNoSuchFileError,
         [&](ErrorPtr* e) { return fm.moveItemAtPath_toPath_error(at("missing.txt"), at("other.txt"), e); }},
        {"copy missing item", "missing.txt", ns::NSFileReadNoSuchFileError,
         [&](ErrorPtr* e) { return fm.copyItemAtPath_toPath_error(at("missing.txt"), at("other.txt"), e); }},
        {"copy onto existing item", "existing.txt", ns::NSFileWriteFileExistsError,
         [&](ErrorPtr* e) { return fm.copyItemAtPath_toPath_error(at("folder"), at("existing.txt"), e); }},
        {"move onto existing item", "existing.txt", ns::NSFileWriteFileExistsError,
         [&](ErrorPtr* e) { return fm.moveItemAtPath_toPath_error(at("folder"), at("existing.txt"), e); }},
        {"create existing folder", "folder", ns::NSFileWriteFileExistsError,
         [&](ErrorPtr* e) { return fm.createDirectoryAtPath_withIntermediateDirectories_error(at("folder"), false, e); }},
        {"create folder over a file", "existing.txt", ns::NSFileWriteFileExistsError,
         [&](ErrorPtr* e) { return fm.createDirectoryAtPath_withIntermediateDirectories_error(at("existing.txt"), true, e); }},
        {"create folder without parent", "a/b", ns::NSFileNoSuchFileError,
         [&](ErrorPtr* e) { return fm.createDirectoryAtPath_withIntermediateDirectories_error(at("a/b"), false, e); }},
        {"write into missing folder", "a/b.txt", ns::NSFileNoSuchFileError,
         [&](ErrorPtr* e) { return Data::fromString("x").writeToFile_options_error(at("a/b.txt"), ns::DataWritingAtomic, e); }},
        {"write without overwriting", "existing.txt", ns::NSFileWriteFileExistsError,
         [&](ErrorPtr* e) {
             // The options are combined: an atomic write must still refuse to replace an existing
             // file.
             return Data::fromString("y").writeToFile_options_error(
                 at("existing.txt"), ns::DataWritingAtomic | ns::DataWritingWithoutOverwriting, e);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh pointer for each case, so an error left by an earlier one cannot satisfy the
        // checks.
        ErrorPtr error;
        EXPECT_FALSE(c.run(&error));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->domain(), ns::NSCocoaErrorDomain);
        EXPECT_EQ(error->code(), c.code);
        EXPECT_EQ(error->userInfo().objectForKey(ns::NSFilePathErrorKey), ns::Id(at(c.path)));
        ASSERT_TRUE(error->underlyingError());
        EXPECT_EQ(error->underlyingError()->domain(), ns::NSPOSIXErrorDomain);
    }
    // The refused copy, move, folder creation and write must all have left this file as it was.
    EXPECT_EQ(read("existing.txt"), "x");
}

// The file size limit makes the write of the new contents fail halfway, as a
// full disk would.
TEST_F(FileManagerTest, ReadsFilesWholeWhateverSizeTheyReport) {
    // A file is read into a buffer of the size it reports; a large one must
    // come back byte for byte, and one that reports no size (as the kernel's
    // own files do) must still be read to its end.
    std::string large(3 * 1024 * 1024 + 17, '\0');
    // The pattern repeats every 251 bytes, which does not divide any power of two, so a lost,
    // repeated or swapped block of a usual buffer size changes the contents. The odd 17 bytes in
    // the length leave a partial block at the end.
    for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 7 % 251);
    write("large.bin", large);
    // Compared inside EXPECT_TRUE so that a failure does not print both strings of three
    // megabytes.
    EXPECT_TRUE(read("large.bin") == large);
    write("empty.txt", "");
    EXPECT_EQ(read("empty.txt"), "");
    // A procfs file reports a size of 0 though it has contents, so trusting the size would give
    // empty data.
    auto status = Data::dataWithContentsOfFile_error(String("/proc/self/status"), nullptr);
    ASSERT_TRUE(status);
    EXPECT_NE(std::string(status->asStringView()).find("Pid:"), std::string::npos);
}

TEST_F(FileManagerTest, FailedAtomicWriteLeavesTheOldFileIntact) {
    write("notes.txt", "old contents");
    ErrorPtr error;
    bool written = false;
    {
        // The limit has its own scope, so it is gone before the checks below. The write asks for
        // 65536 bytes against a limit of 1024 and has to fail partway.
        ns::testing::FileSizeLimit limit(1024);
        written = Data(std::vector<std::uint8_t>(64 * 1024, 'n')).writeToFile_options_error(at("notes.txt"), ns::DataWritingAtomic, &error);
    }
    EXPECT_FALSE(written);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), ns::NSFileWriteOutOfSpaceError);
    EXPECT_EQ(read("notes.txt"), "old contents");
    // Finding notes.txt alone proves that the failed write also removed its temporary file.
    EXPECT_EQ(*files().contentsOfDirectoryAtPath_error(root_, nullptr), std::vector<String>{"notes.txt"});
}

TEST_F(FileManagerTest, WritesReplaceContentsAndSetProtection) {
    write("plain.txt", "first");
    // New files start from 0666 less the mask; a mask of 022, for example, gives 0644.
    EXPECT_EQ(modeOf(at("plain.txt")), 0666u & ~static_cast<unsigned>(ns::fileCreationMask()));
    ASSERT_TRUE(Data::fromString("second").writeToFile_options_error(at("plain.txt"), ns::DataWritingAtomic, nullptr));
    EXPECT_EQ(read("plain.txt"), "second");

    ASSERT_TRUE(Data::fromString("secret").writeToFile_options_error(
        at("plain.txt"), ns::DataWritingAtomic | ns::DataWritingFileProtectionComplete, nullptr));
    // Protection must also narrow a file that already existed with wider permissions.
    EXPECT_EQ(modeOf(at("plain.txt")), 0600u);
    // A rewrite without the option keeps the owner's permissions.
    ASSERT_TRUE(Data::fromString("again").writeToFile_atomically(at("plain.txt"), true));
    // Falling back to 0666 less the mask here would reopen a protected file on its next ordinary
    // save.
    EXPECT_EQ(modeOf(at("plain.txt")), 0600u);
    EXPECT_TRUE(files().createFileAtPath_contents_protected(at("new.txt"), Data::fromString("n"), true));
    EXPECT_EQ(modeOf(at("new.txt")), 0600u);
}

// A killed process cannot remove its temporary files; the next one removes
// those of every process that no longer runs and keeps every other file.
TEST_F(FileManagerTest, TemporaryFilesOfEndedProcessesAreRemovedAndOthersKept) {
    // A child that exits at once supplies a process number that was real and is no longer running.
    // It leaves through _exit so that it does not run the test program's exit handlers or flush
    // its copied output buffers.
    const pid_t ended = ::fork();
    ASSERT_GE(ended, 0);
    if (ended == 0) ::_exit(0);
    // Until the child is waited for it remains as a zombie and its number still counts as taken,
    // so this has to come before the cleanup.
    ASSERT_EQ(::waitpid(ended, nullptr, 0), ended);
    const std::string gone = std::to_string(ended), mine = std::to_string(::getpid());
    struct Case {
        std::string name;
        bool kept;
    };
    // A name counts as temporary when a known prefix is followed by a process number and a dash.
    // With 4711 as the ended process, download-4711-a1b2c3 goes, but download-4711x-bad stays
    // because 4711x is not a number, and notes-4711-kept.txt stays because of its prefix.
    const Case cases[] = {
        {"download-" + gone + "-a1b2c3", false},        // a killed download
        {".~atomic." + gone + "-d4e5f6", false},        // a killed atomic write
        {"upload-" + gone + "-0A1B", false},            // a killed upload's body
        {"owncloud-" + gone + "-x1y2z3", false},        // a killed ownCloud transfer
        {"download-" + gone + "-cat-1234", false},      // a killed print's copy
        {"download-" + mine + "-g7h8i9", true},         // this process's own
        {"download-" + gone + "-held00", true},         // locked: a transfer of a process with that number elsewhere
        {"download-legacy1", true},                     // no process named
        {"download-" + gone + "x-bad", true},           // not a process number
        {"notes-" + gone + "-kept.txt", true},          // no temporary file
    };
    for (const Case& each : cases) write(each.name.c_str(), "partial");
    // A flock lock belongs to the open file description, so it also stands against a second open
    // of the same file within this process. That lets the test play the part of another lock
    // holder.
    const int held = ::open(at(("download-" + gone + "-held00").c_str()).UTF8String().c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    // The descriptor stays open across this call, since closing it would release the lock and the
    // held file would look abandoned.
    ns::removeTemporaryFilesOfEndedProcesses(root_);
    ::close(held);
    for (const Case& each : cases) EXPECT_EQ(files().fileExistsAtPath(at(each.name.c_str())), each.kept) << each.name;
    // The pattern carries the running process's number, which is what the cleanup later reads from
    // the name; the six X characters are the part mkstemp replaces.
    EXPECT_EQ(ns::temporaryFilePattern("/t", "download-"), "/t/download-" + mine + "-XXXXXX");
}

TEST_F(FileManagerTest, ListsAndDescribesItems) {
    write("b.txt", "12345");
    write(".hidden", "");
    ASSERT_TRUE(files().createDirectoryAtPath_withIntermediateDirectories_error(at("a/inner"), true, nullptr));
    write("a/inner/c.txt", "c");

    // The listing is sorted, includes hidden files and stops at the first level.
    EXPECT_EQ(*files().contentsOfDirectoryAtPath_error(root_, nullptr), (std::vector<String>{".hidden", "a", "b.txt"}));
    // The deep listing gives paths relative to the root, with each folder directly before its
    // contents.
    EXPECT_EQ(*files().subpathsOfDirectoryAtPath_error(root_, nullptr),
              (std::vector<String>{".hidden", "a", "a/inner", "a/inner/c.txt", "b.txt"}));

    // The flag starts with the opposite of the expected answer, here and again for the folder, so
    // a call that never writes it fails the check.
    bool isDirectory = true;
    EXPECT_TRUE(files().fileExistsAtPath_isDirectory(at("b.txt"), &isDirectory));
    EXPECT_FALSE(isDirectory);
    EXPECT_TRUE(files().fileExistsAtPath_isDirectory(at("a"), &isDirectory));
    EXPECT_TRUE(isDirectory);
    // A file named c.txt exists only in a/inner; the lookup must not search below the given path.
    EXPECT_FALSE(files().fileExistsAtPath(at("c.txt")));

    auto attributes = files().attributesOfItemAtPath_error(at("b.txt"), nullptr);
    ASSERT_TRUE(attributes);
    EXPECT_EQ(attributes->objectForKey(ns::NSFileType), ns::Id(ns::NSFileTypeRegular));
    EXPECT_EQ(attributes->objectForKey(ns::NSFileSize).unsignedIntegerValue(), 5u);
    ASSERT_TRUE(attributes->objectForKey(ns::NSFileModificationDate).date());
    ASSERT_TRUE(attributes->objectForKey(ns::NSFileCreationDate).date());
    // The two dates may be equal for a file written once, but creation must not come after
    // modification.
    EXPECT_LE(*attributes->objectForKey(ns::NSFileCreationDate).date(), *attributes->objectForKey(ns::NSFileModificationDate).date());
    EXPECT_EQ(files().attributesOfItemAtPath_error(at("a"), nullptr)->objectForKey(ns::NSFileType), ns::Id(ns::NSFileTypeDirectory));
}

TEST_F(FileManagerTest, CopiesMovesRemovesAndReplacesFolders) {
    ASSERT_TRUE(files().createDirectoryAtPath_withIntermediateDirectories_error(at("src/deep"), true, nullptr));
    write("src/deep/f.txt", "f");

    ASSERT_TRUE(files().copyItemAtPath_toPath_error(at("src"), at("copy"), nullptr));
    EXPECT_EQ(read("copy/deep/f.txt"), "f");
    EXPECT_EQ(read("src/deep/f.txt"), "f");

    ASSERT_TRUE(files().moveItemAtPath_toPath_error(at("copy"), at("moved"), nullptr));
    EXPECT_FALSE(files().fileExistsAtPath(at("copy")));
    EXPECT_EQ(read("moved/deep/f.txt"), "f");

    // The moved copy gets different contents so that, after the replacement, "new" can be told
    // from the "f" still in src.
    write("moved/deep/f.txt", "new");
    ASSERT_TRUE(files().replaceItemAtPath_withItemAtPath_error(at("src"), at("moved"), nullptr));
    EXPECT_EQ(read("src/deep/f.txt"), "new");
    // Replacing uses up the replacement: it ends at the destination's path and is gone from its
    // own.
    EXPECT_FALSE(files().fileExistsAtPath(at("moved")));
    // No backup or temporary item may remain beside the result.
    EXPECT_EQ(*files().contentsOfDirectoryAtPath_error(root_, nullptr), std::vector<String>{"src"});

    ASSERT_TRUE(files().removeItemAtPath_error(at("src"), nullptr));
    EXPECT_FALSE(files().fileExistsAtPath(at("src")));
}

// Files written and copied take the process's mask: under 077 nothing new
// is readable by others, whatever modes a copied file had where it was.
TEST_F(FileManagerTest, NewFilesAndCopiesTakeTheProcessMask) {
    const mode_t previous = ns::fileCreationMask();
    ns::makeNewFilesOwnerOnly();
    write("plain.txt", "p");
    ASSERT_TRUE(Data::fromString("a").writeToFile_options_error(at("atomic.txt"), ns::DataWritingAtomic, nullptr));
    ASSERT_TRUE(files().createDirectoryAtPath_withIntermediateDirectories_error(at("shared/deep"), true, nullptr));
    // The mask creates this file as 0600, so the modes are opened afterwards with chmod, which
    // ignores the mask. The copies must then lose those bits again: 0644 under 077 gives 0600, and
    // 0755 gives 0700.
    write("shared/deep/open.txt", "o");
    ::chmod(at("shared/deep/open.txt").UTF8String().c_str(), 0644);
    ::chmod(at("shared/deep").UTF8String().c_str(), 0755);
    ::chmod(at("shared").UTF8String().c_str(), 0755);
    ASSERT_TRUE(files().copyItemAtPath_toPath_error(at("shared"), at("copy"), nullptr));
    ASSERT_TRUE(files().copyItemAtPath_toPath_error(at("shared/deep/open.txt"), at("one.txt"), nullptr));
    // The mask applies to the whole process, so it is restored before the checks; the modes
    // already set on disk do not change with it.
    ns::setFileCreationMask(previous);
    struct Case {
        const char* path;
        unsigned mode;
    };
    // The last entry is the source of the copies: copying must leave its 0644 alone.
    for (const Case& c : {Case{"plain.txt", 0600}, Case{"atomic.txt", 0600}, Case{"copy", 0700}, Case{"copy/deep", 0700},
                          Case{"copy/deep/open.txt", 0600}, Case{"one.txt", 0600}, Case{"shared/deep/open.txt", 0644}}) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(modeOf(at(c.path)), c.mode);
    }
    EXPECT_EQ(read("copy/deep/open.txt"), "o");
}

using SandboxTest = ns::testing::PlatformTest;

// A home open to others (an earlier version's) loses the group's and
// others' modes in the app's folders and on the home folder; other things
// in the home folder and whatever links lead to are left alone, and a home
// that is private already is not walked again.
TEST_F(SandboxTest, AnOpenHomeIsMadeItsOwnersOnce) {
    const std::string home = ns::Sandbox::home().UTF8String();
    // The mode is set by chmod after the write, so it is exact whatever mask is in force.
    auto writeAt = [&](const std::string& relative, unsigned mode) {
        ASSERT_TRUE(Data::fromString("x").writeToFile_options_error(String(home + "/" + relative), 0, nullptr));
        ::chmod((home + "/" + relative).c_str(), mode);
    };
    // Uses lstat, so a link would be described itself rather than its target; an item that is
    // missing reads as 0.
    auto modeAt = [&](const std::string& relative) {
        struct stat info;
        return ::lstat((home + "/" + relative).c_str(), &info) == 0 ? info.st_mode & 0777 : 0u;
    };
    // Only System and Other are made here; Documents and Library/Preferences are written to below
    // without being created, so the fixture's home has to contain them already.
    ASSERT_TRUE(FileManager::defaultManager().createDirectoryAtPath_withIntermediateDirectories_error(String(home + "/System"), true, nullptr));
    ASSERT_TRUE(FileManager::defaultManager().createDirectoryAtPath_withIntermediateDirectories_error(String(home + "/Other"), true, nullptr));
    writeAt("Documents/notes.txt", 0644);
    writeAt("System/SearchIndex.sqlite", 0644);
    writeAt("Library/Preferences/velmora.json", 0664);
    writeAt("Other/kept.txt", 0644);
    // This path is a sibling of the home folder, not inside it, so the test removes the file
    // itself at the end.
    const std::string outside = std::string(sandboxHome()) + "-outside.txt";
    ASSERT_TRUE(Data::fromString("o").writeToFile_options_error(String(outside), 0, nullptr));
    ::chmod(outside.c_str(), 0644);
    ASSERT_EQ(::symlink(outside.c_str(), (home + "/Documents/link.txt").c_str()), 0);
    // The folders are opened last, after everything has been put in them. The empty name stands
    // for the home folder, whose open mode is what makes the first call do its work.
    for (const char* folder : {"", "/Documents", "/Library", "/Library/Preferences", "/System", "/Other"})
        ::chmod((home + folder).c_str(), 0755);

    // The call returns its error, so a false value means success.
    ASSERT_FALSE(ns::Sandbox::restrictToOwner());
    struct Case {
        const char* path;
        unsigned mode;
    };
    // Files end at 0600 and folders at 0700 in the app's own folders, including the 0664 file that
    // the group could write. Other keeps 0755 and its file 0644, although the home folder around
    // them is closed.
    for (const Case& c : {Case{"", 0700}, Case{"Documents", 0700}, Case{"Documents/notes.txt", 0600}, Case{"Library", 0700},
                          Case{"Library/Preferences", 0700}, Case{"Library/Preferences/velmora.json", 0600}, Case{"System", 0700},
                          Case{"System/SearchIndex.sqlite", 0600}, Case{"Other", 0755}, Case{"Other/kept.txt", 0644}}) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(modeAt(c.path), c.mode);
    }
    // Here stat is used on the target's own path, since the question is whether a chmod went
    // through the link in Documents.
    struct stat info;
    ASSERT_EQ(::stat(outside.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u) << "a link's target outside the home is not touched";

    // Written with an open mode after the home became 0700, this file shows whether the second
    // call goes through the folders again: it would come out as 0600.
    writeAt("Documents/later.txt", 0644);
    ASSERT_FALSE(ns::Sandbox::restrictToOwner());
    EXPECT_EQ(modeAt("Documents/later.txt"), 0644u) << "a private home is not walked again";
    ::unlink(outside.c_str());
}

// The sandbox folders must exist without the test creating them, and the cloud container must be
// usable as soon as it is switched on.
TEST_F(SandboxTest, CreatesItsFoldersAndTracksTheCloudAccount) {
    for (const String& path : {ns::Sandbox::documentsPath(), ns::Sandbox::cachesPath(), ns::Sandbox::temporaryPath(),
                               ns::Sandbox::preferencesPath(), ns::Sandbox::appGroupPreferencesPath()}) {
        SCOPED_TRACE(path.UTF8String());
        bool isDirectory = false;
        EXPECT_TRUE(FileManager::defaultManager().fileExistsAtPath_isDirectory(path, &isDirectory) && isDirectory);
    }
    EXPECT_FALSE(ns::Sandbox::isUbiquityAvailable());
    // As with restrictToOwner, a false result means that no error came back; the next line
    // confirms the new state.
    ASSERT_FALSE(ns::Sandbox::setUbiquityAvailable(true));
    EXPECT_TRUE(ns::Sandbox::isUbiquityAvailable());
    // The write does not create parent folders, so switching the account on must have made the
    // container already.
    ASSERT_TRUE(Data::fromString("x").writeToFile_atomically(ns::Sandbox::ubiquityContainerPath().stringByAppendingPathComponent("a.txt"), true));
    // The container still holds a file at this point, and switching off must succeed all the same.
    ASSERT_FALSE(ns::Sandbox::setUbiquityAvailable(false));
    EXPECT_FALSE(ns::Sandbox::isUbiquityAvailable());
}

}  // namespace
