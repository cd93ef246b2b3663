/*
 * Stores folders in keyed archives, restores them, and links child items to their folder. The
 * decoding constructor and encodeWithCoder must use the same keys, and DXItemArchiveClasses
 * registers the class names that decoding looks up, so call it before reading an item archive.
 */
#include "Dockra/Core/DXFolder.hpp"

#include "Dockra/Core/DXFile.hpp"
#include "Platform/Foundation/Values/Format.hpp"

#include <mutex>

DXFolder::DXFolder(ns::KeyedUnarchiver& coder) {
    setPName(coder.decodeStringForKey(DXFolderKeyName));
    setPPath(coder.decodeStringForKey(DXFolderKeyPath));
    setPHumanRedablePath(coder.decodeStringForKey(DXFolderKeyHumanReadablePath));
    setPStorageType(coder.decodeStringForKey(DXFolderKeyStorageType));
    setPExtra(coder.decodeDictionaryForKey(DXFolderKeyExtra));
    // The parent is decoded as a folder in its own right, so this constructor runs again for each
    // ancestor in the archive.
    setPParent(coder.decodeObjectOfClass_forKey<DXFolder>(u"DXFolder", DXFolderKeyParent));
}

void DXFolder::encodeWithCoder(ns::KeyedArchiver& coder) const {
    coder.encodeObject_forKey(ns::Id(pName()), DXFolderKeyName);
    coder.encodeObject_forKey(ns::Id(pPath()), DXFolderKeyPath);
    coder.encodeObject_forKey(ns::Id(pHumanRedablePath()), DXFolderKeyHumanReadablePath);
    coder.encodeObject_forKey(ns::Id(pStorageType()), DXFolderKeyStorageType);
    coder.encodeObject_forKey(ns::Id(pExtra()), DXFolderKeyExtra);
    coder.encodeObject_forKey(ns::Id(pParent()), DXFolderKeyParent);
}

DXFolderPtr DXFolder::copy() const {
    // Made as a shared object because later operations on the copy call shared_from_this().
    auto folder = std::make_shared<DXFolder>();
    copyValueFieldsTo(*folder);
    return folder;
}

void DXFolder::assignParentForChildItems(const ns::Array& items) {
    // The folder must already be owned by a shared_ptr, so this cannot be called from a
    // constructor. Entries that are not items are skipped.
    auto self = std::static_pointer_cast<DXFolder>(shared_from_this());
    for (const ns::Id& item : items) {
        if (auto child = item.objectAs<DXItem>()) child->setPParent(self);
    }
}

ns::String DXFolder::description() const {
    return ns::stringWithFormat("<DXFolder: %@ %@>", ns::Id(pStorageType()), ns::Id(pPath()));
}

const std::vector<ns::String>& DXItemArchiveClasses() {
    static std::once_flag once;
    // Registration runs once even if several threads make the first call together.
    std::call_once(once, [] {
        ns::KeyedUnarchiver::registerClass<DXFile>(u"DXFile");
        ns::KeyedUnarchiver::registerClass<DXFolder>(u"DXFolder");
    });
    static const std::vector<ns::String> classes{u"DXFile", u"DXFolder"};
    return classes;
}
