/*
 * Turns a file object into a keyed archive and back, and copies it. The decoding constructor and
 * the encoder are mirror images over the same keys, and the two static functions wrap them for a
 * whole item, file or folder. A new stored field has to be added to the constructor, the encoder
 * and the copy, or it is lost on one of these ways.
 */
#include "Dockra/Core/DXFile.hpp"

#include "Platform/Foundation/Values/Format.hpp"

DXFile::DXFile(ns::KeyedUnarchiver& coder) {
    setPName(coder.decodeStringForKey(DXFileKeyName));
    setPPath(coder.decodeStringForKey(DXFileKeyPath));
    setPHumanRedablePath(coder.decodeStringForKey(DXFileKeyHumanReadablePath));
    pCreationDate_ = coder.decodeDateForKey(DXFileKeyCreationDate);
    pModificationDate_ = coder.decodeDateForKey(DXFileKeyModificationDate);
    setPStorageType(coder.decodeStringForKey(DXFileKeyStorageType));
    setPExtra(coder.decodeDictionaryForKey(DXFileKeyExtra));
    ns::Id size = coder.decodeObjectForKey(DXFileKeySize);
    // Without the number check an unknown size would become a number; this way it stays empty and
    // distinct from a real size of 0.
    if (size.isNumber()) pSizeInBytes_ = size.unsignedIntegerValue();
    setPParent(coder.decodeObjectOfClass_forKey<DXFolder>(u"DXFolder", DXFileKeyParent));
}

void DXFile::encodeWithCoder(ns::KeyedArchiver& coder) const {
    coder.encodeObject_forKey(ns::Id(pName()), DXFileKeyName);
    coder.encodeObject_forKey(ns::Id(pPath()), DXFileKeyPath);
    coder.encodeObject_forKey(ns::Id(pHumanRedablePath()), DXFileKeyHumanReadablePath);
    coder.encodeObject_forKey(ns::Id(pCreationDate_), DXFileKeyCreationDate);
    coder.encodeObject_forKey(ns::Id(pModificationDate_), DXFileKeyModificationDate);
    coder.encodeObject_forKey(ns::Id(pStorageType()), DXFileKeyStorageType);
    coder.encodeObject_forKey(ns::Id(pExtra()), DXFileKeyExtra);
    coder.encodeObject_forKey(ns::Id(pSizeInBytes_), DXFileKeySize);
    coder.encodeObject_forKey(ns::Id(pParent()), DXFileKeyParent);
}

DXFilePtr DXFile::copy() const {
    // The request members are not carried over, so the copy starts with none and cancelling on it
    // does not touch the original's requests.
    auto file = std::make_shared<DXFile>();
    copyValueFieldsTo(*file);
    file->pCreationDate_ = pCreationDate_;
    file->pModificationDate_ = pModificationDate_;
    file->pSizeInBytes_ = pSizeInBytes_;
    return file;
}

std::optional<ns::Data> DXFile::archivedDataWithItem(const ns::ObjectPtr& item, ns::ErrorPtr* error) {
    return ns::KeyedArchiver::archivedDataWithRootObject_requiringSecureCoding_error(ns::Id(item), true, error);
}

ns::ObjectPtr DXFile::itemWithArchivedData(const ns::Data& data, ns::ErrorPtr* error) {
    ns::Id root = ns::KeyedUnarchiver::unarchivedObjectOfClasses_fromData_error(DXItemArchiveClasses(), data, error);
    if (auto item = root.objectAs<DXItem>()) return item;
    // A nil root keeps the error the unarchiver reported. Only an object that decoded but is no
    // item needs an error made here, and only if the caller passed a place for it.
    if (!root.isNil() && error) {
        *error = ns::Error::errorWithDomain_code_message(ns::NSCocoaErrorDomain, ns::NSCoderReadCorruptError,
                                                         "The archive holds no storage item.");
    }
    return nullptr;
}

ns::String DXFile::description() const {
    return ns::stringWithFormat("<DXFile: %@ %@>", ns::Id(pStorageType()), ns::Id(pPath()));
}
