/*
 * Pins down the texts that reach users and logs: error messages with their codes, log lines with
 * their tags, and the names of open modes and contexts. The error and log tests are tables, where
 * a row pairs a call with the exact text expected, so a change of wording has to be made here too.
 * Log output is read through a capture object, which has to be alive while the line is written.
 * The last test leaves texts behind and checks that temporary paths come with a real file that
 * only its owner can read and write.
 */
#include "Dockra/Core/DXErrors.hpp"
#include "Dockra/Core/DXLog.hpp"
#include "Dockra/Core/DXOpenFile.hpp"
#include "Dockra/Core/DXStorage.hpp"
#include "Dockra/Core/NSString+Additions.hpp"
#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Foundation/Services/Sandbox.hpp"
#include "Platform/Testing/PlatformTest.hpp"
#include "Platform/Testing/LogCapture.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>

using ns::String;

namespace {

// The least a storage needs to be named in an error. Its className differs from the C++ class
// name, which shows that the messages ask the storage for its name. Opening never answers and no
// requests are made, so it suits only code that wants the name.
class DXNamedStorage final : public DXStorage {
public:
    void openWithCompletion(OpenCompletion) override {}
    void close() override {}
    bool isOpen() const override { return false; }
    DXStorageRequestPtr createStorageRequest() override { return nullptr; }
    String className() const override { return u"DXDropboxStorage"; }
};

// The storage errors name the class of the storage, while the file and folder errors name the
// storage type, the item's name and its path. The folder's path is an id, 12345, and is printed as
// it stands.
TEST(DXErrors, FactoriesCarryTheirCodesAndMessages) {
    DXNamedStorage storage;
    DXFile file;
    file.setPStorageType(DXStorageTypeLocal);
    file.setPName(String("a.txt"));
    file.setPPath(String("Notes/a.txt"));
    DXFolder folder;
    folder.setPStorageType(DXStorageTypeBox);
    folder.setPName(String("Work"));
    folder.setPPath(String("12345"));
    struct Case {
        ns::ErrorPtr error;
        ns::Integer code;
        const char* message;
    };
    using namespace NSError_Additions;
    const Case cases[] = {
        {authorizationErrorForStorage(storage), 1, "Authorization failed for storage: DXDropboxStorage"},
        {authorizationCancelledByUserErrorForStorage(storage), 2, "Authorization for storage: DXDropboxStorage cancelled by user"},
        {unknownErrorForStorage(storage), 0, "Unknown error for storage: DXDropboxStorage"},
        {unknownErrorWhileOpeningStorage(storage), 0, "Unknown error while opening storage: DXDropboxStorage"},
        {fileDoesNotExistErrorWithFile(file), 6, "File does not exist (storage: DXStorageTypeLocal, name: a.txt, path: Notes/a.txt)"},
        {folderDoesNotExistErrorWithFolder(folder), 9, "Folder does not exist (storage: DXStorageTypeBox, name: Work, path: 12345)"},
        {storageNotOpenErrorWithStorage(storage), 4, "Operation could not be completed - storage (DXDropboxStorage) is not open"},
        {operationNotSupportedErrorWithStorage(storage), 10, "Operation not supported for storage 'DXDropboxStorage'"},
        {accessingSecurityScopedResourcesErrorWithStorage(storage), 11,
         "Could not access security scoped resources for storage 'DXDropboxStorage'"},
    };
    ns::testing::LogCapture log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(c.error->domain(), DXDockraErrorDomain);
        EXPECT_EQ(c.error->code(), c.code);
        EXPECT_EQ(c.error->localizedDescription(), String(c.message));
        // The message is the only entry; a factory that adds another key to the user info has to
        // change this count.
        EXPECT_EQ(c.error->userInfo().count(), 1);
    }
    EXPECT_TRUE(log.lines().empty());  // only the formatted factory logs

    // This factory takes a format and also logs the finished message. A format without
    // placeholders passes through unchanged.
    auto written = dockraErrorWithCode_andMessageFormat(DXErrorCodeWriteFailed, "Failed to write temporary file");
    EXPECT_EQ(written->code(), 12);
    EXPECT_EQ(written->localizedDescription(), String("Failed to write temporary file"));
    // %@ takes a string object and %d an int, filled in order: b.txt and 2 give "b.txt exists
    // (2)".
    auto filled = dockraErrorWithCode_andMessageFormat(DXErrorCodeCopyDestinationExists, "%@ exists (%d)", String("b.txt"), 2);
    EXPECT_EQ(filled->localizedDescription(), String("b.txt exists (2)"));
    // The lines appear in the order of the calls and without the [Dockra] prefix that the DXLog
    // functions put in front.
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"Failed to write temporary file", "b.txt exists (2)"}));
}

TEST(DXLog, LinesCarryTheLibraryNameAndStorageTag) {
    // The call is wrapped in a function so that it runs inside the loop, while that row's capture
    // is listening. Logged while the table is built, the line would be missed.
    struct Case {
        std::function<void()> write;
        const char* line;
    };
    // A missing type and an empty one both give the tag [nil], so a line about an unknown storage
    // still has the same shape as the others.
    const Case cases[] = {
        {[] { DXLogDebug("listing %d items", 3); }, "[Dockra] listing 3 items"},
        {[] { DXLogWarning("plain"); }, "[Dockra] plain"},
        {[] { DXLogError("%@ failed", String("upload")); }, "[Dockra] upload failed"},
        {[] { DXLogStorageInfo(DXStorageTypeWebDAV, "opened"); }, "[Dockra][DXStorageTypeWebDAV] opened"},
        {[] { DXLogStorageInfo(std::nullopt, "no type"); }, "[Dockra][nil] no type"},
        {[] { DXLogStorageError(String(""), "empty type"); }, "[Dockra][nil] empty type"},
        {[] { DXLogStorageError(DXStorageTypeICloudDrive, "Failed with error: %@", String("x")); },
         "[Dockra][iCloudDrive] Failed with error: x"},
        // a type from a damaged archive is printed, never read as a placeholder
        {[] { DXLogStorageInfo(String("Odd%@%d"), "m %d", 1); }, "[Dockra][Odd%@%d] m 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // A new capture for each row: the comparison is with exactly one line, and lines kept from
        // earlier rows would break it.
        ns::testing::LogCapture log;
        c.write();
        EXPECT_EQ(log.lines(), std::vector<std::string>{c.line});
    }
    // The short tags are not simply the type without its prefix: iCloud and ownCloud begin with a
    // small letter. WebDAV has no short tag, so its full type name is printed.
    const std::pair<DXStorageType, const char*> tags[] = {
        {DXStorageTypeBox, "Box"},           {DXStorageTypeDropbox, "Dropbox"},      {DXStorageTypeEvernote, "Evernote"},
        {DXStorageTypeGoogleDrive, "GoogleDrive"}, {DXStorageTypeICloud, "iCloud"}, {DXStorageTypeICloudDrive, "iCloudDrive"},
        {DXStorageTypeLocal, "Local"},       {DXStorageTypeOneDrive, "OneDrive"},    {DXStorageTypeOwnCloud, "ownCloud"},
        {DXStorageTypeWebDAV, "DXStorageTypeWebDAV"},
    };
    for (const auto& [type, tag] : tags) EXPECT_EQ(DXLogTagForStorageType(type), String(tag));
}

// Values outside the known range, here 6 and -1 for modes and 3 for contexts, give a fixed text.
// Code that logs a mode it read from elsewhere needs no check of its own.
TEST(DXOpenFile, NamesOfModesAndContexts) {
    EXPECT_EQ(NSStringFromDXOpenFileMode(DXOpenFileModeNone), String("DXOpenFileModeNone"));
    EXPECT_EQ(NSStringFromDXOpenFileMode(DXOpenFileModeImport), String("DXOpenFileModeImport"));
    EXPECT_EQ(NSStringFromDXOpenFileMode(6), String("Unknown Open File Mode"));
    EXPECT_EQ(NSStringFromDXOpenFileMode(-1), String("Unknown Open File Mode"));
    EXPECT_EQ(NSStringFromDXOpenFileContext(DXOpenFileContextRecentFile), String("DXOpenFileContextRecentFile"));
    EXPECT_EQ(NSStringFromDXOpenFileContext(3), String("Unknown Open File Context"));
}

using DXPathsTest = ns::testing::PlatformTest;

TEST_F(DXPathsTest, TemporaryPathsAreUniquePrivateFiles) {
    auto first = NSString_Additions::randomTempPath();
    auto second = NSString_Additions::randomTempPath();
    // Both results are optional and are dereferenced below, so the test has to stop here if either
    // is missing.
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    EXPECT_TRUE(first->hasPrefix(ns::Sandbox::temporaryPath()));
    EXPECT_TRUE(first->lastPathComponent().hasPrefix("dx-temp-"));
    struct stat info;
    // The file already exists when the path is handed out, so the name is taken from that moment
    // on and a second call cannot get it.
    ASSERT_EQ(::stat(first->UTF8String().c_str(), &info), 0);
    // The mask removes the file type bits from st_mode, leaving the permissions: read and write
    // for the owner, nothing for others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(NSString_Additions::documentsDirectoryPath(), ns::Sandbox::documentsPath());
}

}  // namespace
