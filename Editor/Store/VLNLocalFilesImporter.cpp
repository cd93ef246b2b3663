// The local-files import.
#include "Editor/Store/VLNLocalFilesImporter.hpp"

#include "Editor/Store/VLNLogFailure.hpp"
#include "Editor/Store/VLNStoreFiles.hpp"
#include "Editor/Store/VLNStoreModel.hpp"
#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Toolkit/Additions/NSBundle+NYXAdditions.hpp"

bool VLNLocalFilesImporter::localFilesAlreadyImported() const { return VLNStoreFiles::flagIsSet(cVLNLocalFilesImporterDidImportKey); }

bool VLNLocalFilesImporter::importLocalFiles() {
    auto& files = ns::FileManager::defaultManager();
    const ns::String documents = NSBundle_NYXAdditions::getDocumentsDirectoryPath();
    const ns::String repository = documents.stringByAppendingPathComponent(cVLNRepositoryFolderName);
    ns::ErrorPtr error;
    // The false means that only the last folder is created, so Documents itself has to exist.
    if (!files.fileExistsAtPath(repository) && !files.createDirectoryAtPath_withIntermediateDirectories_error(repository, false, &error)) {
        VLNLogFailure(error, "Error while creating %@ directory: %@", "Unknown error while creating %@ directory", cVLNRepositoryFolderName);
        return false;
    }
    auto names = files.contentsOfDirectoryAtPath_error(documents, &error);
    if (!names) {
        VLNLogFailure(error, "Error while listing files in the Documents directory: %@",
                      "Unknown error while listing files in the Documents directory");
        return false;
    }
    std::vector<ns::String> kept;
    for (const ns::String& name : *names) {
        bool isFolder = false;
        // The folder flag is what matters here: a folder named "notes.txt" would pass the
        // extension test below.
        files.fileExistsAtPath_isDirectory(documents.stringByAppendingPathComponent(name), &isFolder);
        // Lower case lets "Scan.PDF" count as a PDF.
        const ns::String extension = name.pathExtension().lowercaseString();
        if (isFolder || (extension != ns::String(u"txt") && extension != ns::String(u"pdf"))) continue;
        // Copying onto an existing name fails, so files already in Repository are left out. When
        // nothing else remains, kept is empty and the run counts as done.
        if (files.fileExistsAtPath(repository.stringByAppendingPathComponent(name))) continue;
        kept.push_back(name);
    }
    // Starts true only with nothing to copy; otherwise one success is needed. Of three files with
    // two failures the result is still true, the flag is set and the two are only logged; with
    // three failures the flag stays unset and a later run can try again.
    bool copied = kept.empty();
    for (const ns::String& name : kept) {
        ns::ErrorPtr copyError;
        if (files.copyItemAtPath_toPath_error(documents.stringByAppendingPathComponent(name),
                                              repository.stringByAppendingPathComponent(name), &copyError))
            copied = true;
        else
            VLNLogFailure(copyError, "Error while copying file '%@' to the Repository directory: %@",
                          "Unknown error while copying file '%@' to the Repository directory", name);
    }
    if (copied) VLNStoreFiles::setFlag(cVLNLocalFilesImporterDidImportKey);
    return copied;
}
