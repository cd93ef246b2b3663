// The storage library's options and the file extensions handed to it.
#include "Shell/App/VLNAppDelegate.hpp"

#include "Dockra/Core/DXDockra.hpp"
#include "Dockra/Core/DXDockraServiceOptions.hpp"
#include "Dockra/Core/DXStorageTypes.hpp"
#include "Editor/Store/VLNStoreModel.hpp"
#include "Platform/Foundation/Services/Bundle.hpp"
#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Foundation/Text/CharacterSet.hpp"
#include "Platform/Foundation/Text/StringEncoding.hpp"
#include "Platform/Foundation/Values/Data.hpp"
#include "Platform/Foundation/Values/Log.hpp"

namespace {

const ns::String cRepositoryFolder = u"Repository";

// The nine service credentials; one that the settings lack is handed over
// as the empty string, as a build without that service has it.
const ns::String* const kCredentialKeys[] = {
    &DXDockraOptionsKeyBoxClientId,         &DXDockraOptionsKeyBoxClientSecret,
    &DXDockraOptionsKeyDropboxAppKey,       &DXDockraOptionsKeyDropboxAppSecret,
    &DXDockraOptionsKeyEvernoteConsumerKey, &DXDockraOptionsKeyEvernoteConsumerSecret,
    &DXDockraOptionsKeyGoogleDriveClientId, &DXDockraOptionsKeyGoogleDriveClientSecret,
    &DXDockraOptionsKeyOneDriveClientId,
};

ns::Array stringArray(std::initializer_list<const char16_t*> items) {
    ns::Array array;
    for (const auto* item : items) array.push_back(ns::Id(ns::String(item)));
    return array;
}

}  // namespace

// Builds the options in layers: service settings, blanks for missing credentials, the hook, then
// the app's own values. A later layer overwrites an earlier one, so the order decides who wins.
ns::Dictionary VLNAppDelegate::dockraOptions() {
    ns::Dictionary options = DXDockraServiceOptions::optionsWithServiceSettings({}, pServiceSettings_);
    // The table holds addresses, so the key strings are read here and not during static
    // initialisation, when a string defined in another file might not be built yet. Only nil
    // entries are filled; a credential from the settings stays.
    for (const auto* key : kCredentialKeys)
        if (options.objectForKey(*key).isNil()) options.setObject_forKey(ns::Id(ns::String()), *key);
    // Runs after the blanks, so the hook finds an entry for each credential key, and before the
    // session host check, so a host it sets is kept. The storages, folders and copy switch set
    // further down replace anything it put under those keys.
    if (pHooks.storageLibraryOptions) pHooks.storageLibraryOptions(options, pServiceSettings_);
    if (options.objectForKey(DXDockraOptionsKeyEvernoteSessionHost).isNil())
        options.setObject_forKey(ns::Id(DXEvernoteSessionHostProduction), DXDockraOptionsKeyEvernoteSessionHost);

    ns::Array storages;
    // Ten types are listed and two depend on a switch: with both ownCloud and WebDAV off, eight
    // are handed over, in this order.
    for (const auto* type : {&DXStorageTypeBox, &DXStorageTypeDropbox, &DXStorageTypeEvernote, &DXStorageTypeGoogleDrive,
                             &DXStorageTypeOneDrive, &DXStorageTypeOwnCloud, &DXStorageTypeICloud, &DXStorageTypeICloudDrive,
                             &DXStorageTypeLocal, &DXStorageTypeWebDAV}) {
        if (*type == DXStorageTypeOwnCloud && !pEnableOwnCloudStorage()) continue;
        if (*type == DXStorageTypeWebDAV && !pEnableWebDAVStorage()) continue;
        storages.push_back(ns::Id(*type));
    }
    options.setObject_forKey(ns::Id(storages), DXDockraOptionsKeySupportedStorages);
    options.setObject_forKey(ns::Id(stringArray({u"public.data", u"public.content"})), DXDockraOptionsKeyICloudDriveUTIs);
    options.setObject_forKey(ns::Id(VLNPrivateDocumentsFolders()), DXDockraOptionsKeyLocalStorageHiddenFoldersPaths);
    options.setObject_forKey(ns::Id(stringArray({u"com-facebook-sdk-AppEventsPersistedEvents.json"})),
                             DXDockraOptionsKeyLocalStorageHiddenFilesPaths);

    // Once the user's files have left Repository, Documents itself is the
    // local root and Repository keeps the library's store; before, the other way round.
    const bool moved = pLocalStorageFilesMover_.localStorageFilesMovedSuccessfuly();
    // Both entries must follow the same `moved` value, so that exactly one of them is empty: ""
    // and "Repository" after the move, "Repository" and "" before it. The state is read when the
    // options are built, so a move that ends later shows only in options built after it.
    options.setObject_forKey(ns::Id(moved ? ns::String() : cRepositoryFolder), DXDockraOptionsKeyLocalStorageInitialDirectory);
    options.setObject_forKey(ns::Id(moved ? cRepositoryFolder : ns::String()), DXDockraOptionsKeyDatabaseFilesDirectory);
    options.setObject_forKey(ns::Id(pEnableFileCopyAndMove()), DXDockraOptionsKeyEnableFileCopyAndMove);
    return options;
}

// The option constants are set up before dockraOptions() uses the keys. The extension lists come
// last because they are set on the shared kit, not passed as options.
void VLNAppDelegate::initializeDockra() {
    DXDockra::initializeOptionsConstants();
    ns::Log(u"!!! THIS VERSION IS WORKING ON EVERNOTE PRODUCTION SERVER !!!");
    DXDockra::initializeWithOptions(dockraOptions());
    handFileExtensionListsToDockra();
}

// Without a shared kit nothing is handed over and the list file is not even read. If the file
// cannot be loaded, the kit gets an empty editable list, while the importable list is fixed here.
void VLNAppDelegate::handFileExtensionListsToDockra() {
    auto kit = DXDockra::sharedKit();
    if (!kit) return;
    kit->setPEditableFilesExtensions(loadEditableFileExtensionList());
    kit->setPImportableFilesExtensions(stringArray({u"epub", u"htm", u"html", u"rtf", u"rtfd", u"doc", u"docx"}));
}

// A resource missing from the bundle becomes an empty path, so it ends in the loader's logged
// failure and an empty list.
ns::Array VLNAppDelegate::loadEditableFileExtensionList() {
    auto path = ns::Bundle::mainBundle()->pathForResource_ofType(u"ZV_Ext_ED", u"txt");
    return loadExtensionsListFromFilePath(path.value_or(ns::String()));
}

// One extension per line, as UTF-8 text. An unreadable file and wrongly encoded text both give an
// empty array, so a caller cannot tell failure from an empty result except by the log.
ns::Array VLNAppDelegate::loadExtensionsListFromFilePath(const ns::String& path) {
    ns::ErrorPtr error;
    auto data = ns::Data::dataWithContentsOfFile_error(path, &error);
    auto text = data ? ns::String::stringWithData_encoding(*data, ns::UTF8StringEncoding) : std::nullopt;
    if (!text) {
        // A failed read brings its own error; bytes that are no UTF-8 leave `error` nil, hence the
        // fixed text.
        ns::Log(u"Error while loading extension list from file: %@",
                error ? error->localizedDescription() : ns::String(u"the file is no UTF-8 text"));
        return {};
    }
    ns::Array lines;
    // Lines go in untrimmed and unfiltered: by Foundation's splitting rule, "txt\nmd\n" gives
    // "txt", "md" and an empty string for the end of the file.
    for (const auto& line : text->componentsSeparatedByCharactersInSet(ns::CharacterSet::newlineCharacterSet()))
        lines.push_back(ns::Id(line));
    return lines;
}
