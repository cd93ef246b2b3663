// Writing a book: the working folder with "mimetype", the container document
// and every item's file, then the zip, and the working folder removed again.
#include "Formats/EPUB/VLNEpub.hpp"

#include "Formats/EPUB/ZipWriter.hpp"

#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Platform/Foundation/Values/UUID.hpp"

namespace {

const ns::String cMimetypeFilename = u"mimetype";
const ns::String cContainerFilename = u"META-INF/container.xml";

const char16_t* const cContainerDocument =
    u"<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n"
    u"<container version=\"1.0\" xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\">\n"
    u"<rootfiles>\n"
    u"<rootfile full-path=\"book.opf\" media-type=\"application/oebps-package+xml\" />\n"
    u"</rootfiles>\n"
    u"</container>";

}  // namespace

bool VLNEpub::writeWorkingFile(const ns::String& relativePath, const ns::String& text) {
    const std::string utf8 = text.UTF8String();
    ns::ErrorPtr error;
    if (ns::Data(utf8.data(), utf8.size())
            .writeToFile_options_error(getTempPathWithFilename(relativePath)->path(), ns::DataWritingAtomic, &error)) {
        return true;
    }
    handleErrorsWithError(error);
    return false;
}

bool VLNEpub::createMimetypeFile() { return writeWorkingFile(cMimetypeFilename, u"application/epub+zip"); }

bool VLNEpub::createContainerXML() { return writeWorkingFile(cContainerFilename, cContainerDocument); }

bool VLNEpub::createAllNeededFiles() {
    const bool created = createUniqueTempFolderWithTrailingFoldername(u"META-INF") &&
                         createUniqueTempFolderWithTrailingFoldername(u"OEBPS") &&
                         createUniqueTempFolderWithTrailingFoldername(u"OEBPS/assets") && createMimetypeFile() &&
                         createContainerXML();
    // Items write themselves even after a failed step; an item whose file is
    // missing makes the zip step fail, which is where a book reports it.
    for (const VLNEpubItemPtr& item : pItems_) {
        if (ns::ErrorPtr error = item->saveToFolder(pUniqueTempFoldername_)) {
            ns::Log(u"Could not save the item %@ of the book: %@", item->pID(), error->localizedDescription());
        }
    }
    return created;
}

bool VLNEpub::writeZip(const ns::String& archivePath) {
    formats::ZipWriter zip(archivePath);
    if (!zip.isOpen()) return false;
    auto add = [&](const ns::String& relativePath, formats::ZipCompression compression) {
        const ns::String path = getTempPathWithFilename(relativePath)->path();
        ns::Log(u"ADDING: %@", path);
        return zip.addFile(path, relativePath, compression);
    };
    // "mimetype" comes first and uncompressed, so that the type can be read
    // at a fixed offset of the file; the container document comes last.
    bool ok = add(cMimetypeFilename, formats::ZipCompression::Stored);
    for (auto item = pItems_.begin(); ok && item != pItems_.end(); ++item) {
        ok = (*item)->hasFilenameInsideBook() && add((*item)->pFilename(), formats::ZipCompression::Deflated);
    }
    ok = ok && add(cContainerFilename, formats::ZipCompression::Deflated);
    return zip.close() && ok;
}

void VLNEpub::removeWorkingFolder() {
    pHasWorkingFiles_ = false;
    ns::ErrorPtr error;
    const ns::String folder = getTempPathWithFilename(ns::String())->path();
    if (!ns::FileManager::defaultManager().fileExistsAtPath(folder)) return;
    if (!ns::FileManager::defaultManager().removeItemAtPath_error(folder, &error)) {
        ns::Log(u"Error trying to delete the temp directory after creating a new epub with error: %@",
                error ? error->description() : ns::String(u"(null)"));
    }
}

bool VLNEpub::createNewEpubFileWithName_andPath(const ns::String& fileName, const ns::String& folderPath) {
    // The name is one file of the folder; "../x" or "a/b" would write elsewhere.
    if (!formats::isSafeEntryName(fileName) || fileName.containsString(u"/")) {
        removeWorkingFolder();
        return false;
    }
    ns::String name = fileName;
    if (name.pathExtension().lowercaseString() != ns::String(u"epub")) name = name.stringByAppendingString(u".epub");
    const ns::String target = folderPath.stringByAppendingPathComponent(name);
    // The archive grows under a hidden name beside the target and takes its
    // place in one rename once it is complete: a failed or interrupted write
    // never leaves a broken book or destroys the one that was there.
    const ns::String partial = folderPath.stringByAppendingPathComponent(
        ns::String(u".").stringByAppendingString(name).stringByAppendingString(u".").stringByAppendingString(
            ns::UUID().UUIDString()).stringByAppendingString(u".partial"));
    ns::FileManager& files = ns::FileManager::defaultManager();
    bool targetIsFolder = false;
    bool ok = !(files.fileExistsAtPath_isDirectory(target, &targetIsFolder) && targetIsFolder) && writeZip(partial);
    ns::ErrorPtr error;
    if (ok) ok = files.replaceItemAtPath_withItemAtPath_error(target, partial, &error);
    if (!ok && files.fileExistsAtPath(partial)) files.removeItemAtPath_error(partial, nullptr);
    removeWorkingFolder();
    return ok;
}

bool VLNEpub::saveAs_andPath(const ns::String& fileName, const ns::String& folderPath) {
    bool ok = generateTableOfContentsItemIfNeeded() && generateBookOPFItemIfNeeded() && createAllNeededFiles();
    if (ok) return createNewEpubFileWithName_andPath(fileName, folderPath);
    // A failed step leaves no working files behind either.
    removeWorkingFolder();
    return false;
}
