// Files handed over by other apps: the system leaves them in Documents/Inbox
// and opens the app with a file URL. The file is copied into Documents under
// a free name, opened on a new page bound to the copy, and removed from the
// Inbox (a package with everything in it). Only files inside the Inbox are
// ever read or removed here. A file refused for good (larger than the app
// opens, unreadable, a package the app may not read) leaves nothing behind:
// neither a copy in Documents nor the handed-over item in the Inbox; only a
// file refused while the device is locked stays, to be handed over again.
#include "Shell/Root/VLNRootViewController.hpp"

#include "Dockra/Core/DXStorageTypes.hpp"
#include "Editor/Pages/VLNTextDocumentViewController.hpp"
#include "Formats/Converters/VLNImportedText.hpp"
#include "Platform/Foundation/Services/Bundle.hpp"
#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Foundation/Services/UserDefaults.hpp"
#include "Platform/Foundation/Values/Date.hpp"
#include "Platform/Foundation/Values/Format.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Platform/UI/ProtectedData.hpp"
#include "Shell/Handover/VLNInboxSource.hpp"
#include "Toolkit/Alerts/NYXAlertView.hpp"
#include "Toolkit/Additions/NSBundle+NYXAdditions.hpp"
#include "Toolkit/Text/NSString+NYXAdditions_Strings.hpp"

#include <ctime>
#include <filesystem>
#include <fstream>

namespace {

// Highest number tried before the date-stamped name.
constexpr int cHighestNumberedName = 254;

void showImportFailed(const ns::String& message) {
    NYXAlertView::showSimpleWithTitle_message_withCompletion(ns::LocalizedString(u"VLN_AppImportFailedTitle"), message, nullptr);
}

ns::String messageOf(const ns::ErrorPtr& error) {
    if (error && error->userInfo().objectForKey(ns::NSLocalizedDescriptionKey).string())
        return error->localizedDescription();
    return ns::LocalizedString(u"VLN_FileErrorCorrupted");
}

bool isReadableFile(const ns::String& path) {
    bool isDirectory = false;
    if (!ns::FileManager::defaultManager().fileExistsAtPath_isDirectory(path, &isDirectory) || isDirectory) return false;
    std::ifstream probe(path.UTF8String(), std::ios::binary);
    return probe.good();
}

// Local time as yyyyMMddHHmmss, Gregorian digits whatever the user's calendar.
ns::String dateStamp() {
    const std::time_t now = static_cast<std::time_t>(ns::Date::now().timeIntervalSince1970());
    std::tm local{};
    localtime_r(&now, &local);
    char text[32] = {};
    std::strftime(text, sizeof text, "%Y%m%d%H%M%S", &local);
    return ns::String(text);
}

ns::String withExtension(const ns::String& base, const ns::String& extension) {
    if (extension.isEmpty()) return base;
    return base.stringByAppendingPathExtension(extension).value_or(base);
}

ns::String freeDestinationPath(const ns::String& destination, const ns::String& source) {
    auto& files = ns::FileManager::defaultManager();
    if (!files.fileExistsAtPath(destination)) return destination;
    const ns::String folder = destination.stringByDeletingLastPathComponent();
    const ns::String base = source.lastPathComponent().stringByDeletingPathExtension();
    const ns::String extension = source.pathExtension();
    for (int number = 1; number <= cHighestNumberedName; ++number) {
        const ns::String candidate = folder.stringByAppendingPathComponent(
            withExtension(ns::stringWithFormat("%@-%@", base, ns::Id(static_cast<ns::Integer>(number))), extension));
        if (!files.fileExistsAtPath(candidate)) return candidate;
    }
    ns::Log("Warning: every numbered name of '%@' is taken; the copy gets the date in its name", base);
    // Not tested again: the copy refuses to replace a file that holds this name after all.
    return folder.stringByAppendingPathComponent(withExtension(ns::stringWithFormat("%@-%@", base, dateStamp()), extension));
}

// A refused handed-over item (a package with everything in it) goes from
// the Inbox: nothing else would ever remove it. Tested again first: only
// what lies inside the Inbox is removed.
void discardHandedOver(const ns::String& handed, const ns::String& inbox) {
    if (VLNInboxSource::decidePath(handed, inbox) != VLNInboxRefusal::None) return;
    ns::ErrorPtr error;
    if (ns::FileManager::defaultManager().removeItemAtPath_error(handed, &error))
        ns::Log("Removed the refused Inbox/%@", handed.lastPathComponent());
    else
        ns::Log("Warning: Failed to delete file Inbox/%@. Error: %@", handed.lastPathComponent(),
                error ? error->localizedDescription() : ns::String());
}

// The copy made in Documents for a file that is then refused: it is the
// app's own and nobody asked for it.
void discardCopy(const ns::String& destination) {
    ns::ErrorPtr error;
    if (!ns::FileManager::defaultManager().removeItemAtPath_error(destination, &error))
        ns::Log("Warning: Failed to delete the copy Documents/%@. Error: %@", destination.lastPathComponent(),
                error ? error->localizedDescription() : ns::String());
}

std::optional<std::uintmax_t> fileSize(const ns::String& path) {
    std::error_code failure;
    const std::uintmax_t size = std::filesystem::file_size(path.UTF8String(), failure);
    return failure ? std::nullopt : std::optional(size);
}

}  // namespace

bool VLNRootViewController::openURL_fromApp_withAnnotation(const ns::URLPtr& url, const ns::String& sourceApplication,
                                                           const ns::Id& annotation) {
    if (!url) return false;
    ns::Log("Launch with openURL:\nURL = %@\nBID = %@\nANN = %@", url->path(), sourceApplication, annotation);
    const ns::String documents = NSBundle_NYXAdditions::getDocumentsDirectoryPath();
    const ns::String inbox = documents.stringByAppendingPathComponent(u"Inbox");

    const VLNInboxDecision decision = VLNInboxSource::decide(*url, inbox);
    if (decision.refusal == VLNInboxRefusal::EmptyPath) {
        ns::Log("Path is not set in the URL to open in Velmora - do nothing");
        return false;
    }
    if (decision.refusal != VLNInboxRefusal::None) {
        ns::Log("Refused to open '%@': %@", url->absoluteString(), ns::String(VLNInboxSource::describe(decision.refusal)));
        return false;
    }

    if (!ui::ProtectedData::isProtectedDataAvailable()) {
        // Kept for support only; nothing reads it. Strings alone, so the defaults stay a property list.
        auto defaults = ns::UserDefaults::standardUserDefaults();
        defaults->setObject_forKey(ns::Id(url->absoluteString()), u"VLN_Settings_UnhandledOpenURL_URL");
        defaults->setObject_forKey(ns::Id(sourceApplication), u"VLN_Settings_UnhandledOpenURL_App");
        defaults->setObject_forKey(ns::Id(annotation.isNil() ? ns::String() : annotation.description()),
                                  u"VLN_Settings_UnhandledOpenURL_Annotation");
        showImportFailed(ns::LocalizedString(u"VLN_FileErrorProtected"));
        return false;
    }

    const ns::String handed = decision.path;
    ns::String source = handed;
    ns::String destination = documents.stringByAppendingPathComponent(source.lastPathComponent());
    bool isDirectory = false;
    if (source.pathExtension().lowercaseString() == u"rtfd" &&
        ns::FileManager::defaultManager().fileExistsAtPath_isDirectory(source, &isDirectory) && isDirectory) {
        const ns::String inner = source.stringByAppendingPathComponent(u"TXT.rtf");
        if (ns::FileManager::defaultManager().fileExistsAtPath(inner)) {
            const VLNInboxRefusal refusal = VLNInboxSource::decidePath(inner, inbox);
            if (refusal != VLNInboxRefusal::None) {
                ns::Log("Refused to open '%@': %@", inner, ns::String(VLNInboxSource::describe(refusal)));
                discardHandedOver(handed, inbox);
                return false;
            }
            source = inner;
            destination = withExtension(destination, u"rtf");
        }
    }

    if (!isReadableFile(source)) {
        ns::Log("File '%@' not readable.", source);
        showImportFailed(ns::LocalizedString(u"VLN_FileErrorUnreadable"));
        discardHandedOver(handed, inbox);
        return false;
    }
    // One the app would not open is refused before it is copied.
    if (const auto size = fileSize(source); size && *size > static_cast<std::uintmax_t>(cVLNMaxImportBytes)) {
        ns::Log("File '%@' is larger than the app opens.", source);
        showImportFailed(ns::LocalizedString(u"VLN_FileErrorTooLarge"));
        discardHandedOver(handed, inbox);
        return false;
    }

    destination = freeDestinationPath(destination, source);
    ns::ErrorPtr error;
    if (!ns::FileManager::defaultManager().copyItemAtPath_toPath_error(source, destination, &error)) {
        ns::Log("Error while copying file 'Inbox/%@' to 'Documents/%@': %@", source.lastPathComponent(),
                destination.lastPathComponent(), error ? error->localizedDescription() : ns::String());
        showImportFailed(messageOf(error));
        return false;
    }
    auto bytes = ns::Data::dataWithContentsOfFile_error(destination, &error);
    if (!bytes) {
        ns::Log("Error reading file '%@': %@", destination, error ? error->localizedDescription() : ns::String());
        showImportFailed(messageOf(error));
        discardCopy(destination);
        return false;
    }

    auto file = std::make_shared<DXFile>();
    file->setPName(destination.lastPathComponent());
    const ns::String relative = NSString_NYXAdditions::pathRelativeToDocuments(destination);
    file->setPPath(relative);
    file->setPHumanRedablePath(ns::String(u"/").stringByAppendingString(relative));
    file->setPStorageType(DXStorageTypeLocal);
    const ns::Integer mode = canEditFileWithExtension(destination.pathExtension()) ? VLNOpenFileModeEditOriginalFile
                                                                                     : VLNOpenFileModePreview;

    std::weak_ptr<VLNRootViewController> weak = std::static_pointer_cast<VLNRootViewController>(shared_from_this());
    const ns::Data contents = *bytes;
    // The request holds its file weakly: the completion keeps it until the answer.
    file->loadInfoWithCompletion([weak, file, contents, mode, handed, source, inbox, destination](const DXFilePtr& loaded,
                                                                                                const ns::ErrorPtr& loadError) {
        auto root = weak.lock();
        if (!root) return;
        if (loadError || !loaded) {
            showImportFailed(ns::LocalizedString(u"VLN_FileErrorEncoding"));
            discardCopy(destination);
            return;
        }
        auto document = root->createDocument();
        document->setPContents(contents);
        root->createRemoteDocumentWithFile_forDocument(loaded, document);
        document->saveLocalCopy();
        root->pIsEditing = false;
        if (auto page = root->pCurrentTextDocumentViewController()) page->finishEditing();
        std::weak_ptr<VLNRootViewController> again = root;
        root->openNewPageWithDocument(document, mode, [again](const VLNDocumentViewControllerPtr&, bool finished) {
            if (auto shown = again.lock(); shown && finished) shown->enableUserInteraction();
        });
        ns::Log("Successfuly processed Documents/%@ file", destination.lastPathComponent());
        // Checked again right before removing: the Inbox may have changed since the copy.
        ns::ErrorPtr removeError;
        if (VLNInboxSource::decidePath(source, inbox) != VLNInboxRefusal::None)
            ns::Log("Warning: Failed to delete file Inbox/%@. Error: %@", source.lastPathComponent(), ns::String(u"not inside the Inbox"));
        else if (ns::FileManager::defaultManager().removeItemAtPath_error(source, &removeError))
            ns::Log("Successfuly deleted Inbox/%@ file", source.lastPathComponent());
        else
            ns::Log("Warning: Failed to delete file Inbox/%@. Error: %@", source.lastPathComponent(),
                    removeError ? removeError->localizedDescription() : ns::String());
        // A package was handed over whole: what is left of it (its pictures)
        // would otherwise stay in the Inbox, unseen and never removed.
        if (handed != source && VLNInboxSource::decidePath(handed, inbox) == VLNInboxRefusal::None) {
            if (ns::FileManager::defaultManager().removeItemAtPath_error(handed, &removeError))
                ns::Log("Successfuly deleted Inbox/%@ file", handed.lastPathComponent());
            else
                ns::Log("Warning: Failed to delete file Inbox/%@. Error: %@", handed.lastPathComponent(),
                        removeError ? removeError->localizedDescription() : ns::String());
        }
    });
    return true;
}
