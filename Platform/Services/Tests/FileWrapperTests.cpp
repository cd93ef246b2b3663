/*
 * Reads files, folders and links into FileWrapper trees and writes trees back, checking both the
 * tree in memory and the result on disk. Links stay links on reading, whether they are the item
 * itself or lie inside a package. A package is written as a whole: it replaces the old item, or
 * the write fails and the old item stays.
 */
#include "Platform/Services/FileWrapper.hpp"

#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Foundation/Services/Sandbox.hpp"
#include "Platform/Foundation/Services/URL.hpp"
#include "Platform/Testing/PlatformTest.hpp"
#include "Platform/Testing/TestFiles.hpp"

#include <filesystem>

namespace svc {
namespace {

using ns::testing::homePath;
using ns::testing::urlAt;
using ns::testing::readFile;
using ns::testing::writeFile;

std::string contentsOf(const FileWrapperPtr& wrapper) {
    auto data = wrapper ? wrapper->regularFileContents() : std::nullopt;
    return data ? std::string(data->asStringView()) : "<none>";
}

class FileWrapperTests : public ns::testing::PlatformTest {};

TEST_F(FileWrapperTests, ReadsAPackageWithItsPartsAndKeepsInnerLinksAsLinks) {
    writeFile(homePath("Letter.rtfd/TXT.rtf"), "{\\rtf1 Hello}");
    writeFile(homePath("Letter.rtfd/Pictures/photo.png"), "PNG");
    // The link text is relative, so it has meaning only together with the folder that holds the
    // link.
    ns::testing::makeLink("TXT.rtf", homePath("Letter.rtfd/alias.rtf"));

    ns::ErrorPtr error;
    FileWrapperPtr package = FileWrapper::initWithURL_options_error(*urlAt("Letter.rtfd"), NSFileWrapperReadingImmediate, &error);
    ASSERT_NE(package, nullptr) << error->description().UTF8String();
    EXPECT_TRUE(package->isDirectory());
    EXPECT_EQ(package->filename(), ns::String("Letter.rtfd"));
    const auto& children = package->fileWrappers();
    // Counts direct children: TXT.rtf, Pictures and the link. The photo belongs to the Pictures
    // wrapper.
    ASSERT_EQ(children.size(), 3u);
    EXPECT_EQ(contentsOf(children.at("TXT.rtf")), "{\\rtf1 Hello}");
    EXPECT_EQ(contentsOf(children.at("Pictures")->fileWrappers().at("photo.png")), "PNG");
    const FileWrapperPtr& alias = children.at("alias.rtf");
    ASSERT_TRUE(alias->isSymbolicLink());
    // A relative link is made absolute against the folder it lives in.
    EXPECT_EQ(alias->symbolicLinkDestinationURL()->path(), ns::String(homePath("Letter.rtfd/TXT.rtf")));
    // The target exists and has text, so a value here would mean that the link had been followed.
    EXPECT_EQ(alias->regularFileContents(), std::nullopt);
}

TEST_F(FileWrapperTests, ALinkAtTheURLIsNotFollowed) {
    writeFile(homePath("Real.txt"), "text");
    ns::testing::makeLink(homePath("Real.txt"), homePath("Link.txt"));
    ns::ErrorPtr error;
    FileWrapperPtr link = FileWrapper::initWithURL_options_error(*urlAt("Link.txt"), 0, &error);
    ASSERT_NE(link, nullptr);
    ASSERT_TRUE(link->isSymbolicLink());
    // Following a link is the caller's own step: read the wrapper at its destination URL.
    FileWrapperPtr target = FileWrapper::initWithURL_options_error(*link->symbolicLinkDestinationURL(), 0, &error);
    EXPECT_EQ(contentsOf(target), "text");
}

TEST_F(FileWrapperTests, AMissingItemGivesTheReadError) {
    ns::ErrorPtr error;
    EXPECT_EQ(FileWrapper::initWithURL_options_error(*urlAt("Nothing.txt"), 0, &error), nullptr);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->code(), ns::NSFileReadNoSuchFileError);
}

TEST_F(FileWrapperTests, AnAtomicWriteReplacesAFileWithAPackage) {
    // A regular file sits where a folder must go. A plain rename cannot put a directory over a
    // file, so the write needs more than a single rename of the finished package.
    writeFile(homePath("Doc.rtfd"), "old flat file");
    auto package = FileWrapper::initDirectoryWithFileWrappers({
        {"TXT.rtf", FileWrapper::initRegularFileWithContents(ns::Data::fromString("new text"))},
        {"Pictures", FileWrapper::initDirectoryWithFileWrappers(
                         {{"a.png", FileWrapper::initRegularFileWithContents(ns::Data::fromString("A"))}})},
    });
    ns::ErrorPtr error;
    ASSERT_TRUE(package->writeToURL_options_originalContentsURL_error(*urlAt("Doc.rtfd"), NSFileWrapperWritingAtomic,
                                                                      nullptr, &error));
    EXPECT_EQ(readFile(homePath("Doc.rtfd/TXT.rtf")), "new text");
    EXPECT_EQ(readFile(homePath("Doc.rtfd/Pictures/a.png")), "A");
    // No staging folder is left behind.
    for (const auto& entry : std::filesystem::directory_iterator(ns::Sandbox::home().UTF8String()))
        EXPECT_EQ(entry.path().filename().string().find(".saving-"), std::string::npos) << entry.path();
}

TEST_F(FileWrapperTests, AChildNamedToLeaveThePackageFailsTheWriteAndKeepsTheOldItem) {
    writeFile(homePath("Doc.rtfd/TXT.rtf"), "kept");
    // ".." names the package's parent, "../escaped.txt" would land beside the package, and an
    // empty name denotes no child at all. Creating the tree succeeds for each of them; the write
    // is what refuses.
    for (const char* name : {"..", "../escaped.txt", ""}) {
        SCOPED_TRACE(name);
        auto hostile = FileWrapper::initDirectoryWithFileWrappers(
            {{name, FileWrapper::initRegularFileWithContents(ns::Data::fromString("x"))}});
        ns::ErrorPtr error;
        EXPECT_FALSE(hostile->writeToURL_options_originalContentsURL_error(*urlAt("Doc.rtfd"), NSFileWrapperWritingAtomic,
                                                                           nullptr, &error));
        EXPECT_NE(error, nullptr);
        // The old package must survive the refusal, so it may not be removed before the new tree
        // has been written out completely.
        EXPECT_EQ(readFile(homePath("Doc.rtfd/TXT.rtf")), "kept");
        EXPECT_FALSE(std::filesystem::exists(homePath("escaped.txt")));
    }
}

TEST_F(FileWrapperTests, AddedChildrenGetUniqueNames) {
    auto folder = FileWrapper::initDirectoryWithFileWrappers({});
    // Builds a new wrapper each time with the same preferred name, so both adds ask for
    // "image.png".
    auto makeChild = [] {
        auto child = FileWrapper::initRegularFileWithContents(ns::Data::fromString("x"));
        child->setPreferredFilename("image.png");
        return child;
    };
    EXPECT_EQ(folder->addFileWrapper(makeChild()), ns::String("image.png"));
    // The name returned is the key actually used. The number goes before the extension, so the
    // file keeps its type, and the first child is not overwritten.
    EXPECT_EQ(folder->addFileWrapper(makeChild()), ns::String("image 2.png"));
    EXPECT_EQ(folder->fileWrappers().size(), 2u);
}

}  // namespace
}  // namespace svc
