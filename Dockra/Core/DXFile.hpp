// A file of a storage: the item value fields plus dates and size, its keyed
// archive (class name "DXFile", parent chain nested) and copying. File
// operations are added by the item layer.
#pragma once

#include "Dockra/Core/DXFolder.hpp"

inline const ns::String DXFileKeyName = u"DXFileKeyName";
inline const ns::String DXFileKeyPath = u"DXFileKeyPath";
inline const ns::String DXFileKeyHumanReadablePath = u"DXFileKeyHumanReadablePath";
inline const ns::String DXFileKeyCreationDate = u"DXFileKeyCreationDate";
inline const ns::String DXFileKeyModificationDate = u"DXFileKeyModificationDate";
inline const ns::String DXFileKeyStorageType = u"DXFileKeyStorageType";
inline const ns::String DXFileKeyExtra = u"DXFileKeyExtra";
inline const ns::String DXFileKeySize = u"DXFileKeySize";
inline const ns::String DXFileKeyParent = u"DXFileKeyParent";

class DXFile;
using DXFilePtr = std::shared_ptr<DXFile>;

class DXFile final : public DXItem {
public:
    DXFile() = default;
    // Reads every field; a missing key or a value of the wrong kind leaves the field empty.
    explicit DXFile(ns::KeyedUnarchiver& coder);
    void encodeWithCoder(ns::KeyedArchiver& coder) const override;
    // Same value fields, shared parent, no requests in flight.
    DXFilePtr copy() const;

    bool isEqualToFile(const DXFile& other) const { return hasSameIdentityAs(other); }

    const std::optional<ns::Date>& pCreationDate() const { return pCreationDate_; }
    void setPCreationDate(std::optional<ns::Date> date) { pCreationDate_ = date; }
    const std::optional<ns::Date>& pModificationDate() const { return pModificationDate_; }
    void setPModificationDate(std::optional<ns::Date> date) { pModificationDate_ = date; }
    const std::optional<ns::UInteger>& pSizeInBytes() const { return pSizeInBytes_; }
    void setPSizeInBytes(std::optional<ns::UInteger> size) { pSizeInBytes_ = size; }

    // The keyed archive of an item as the stores keep it, and back. Decoding
    // instantiates only files and folders; damaged bytes give nil and an error.
    static std::optional<ns::Data> archivedDataWithItem(const ns::ObjectPtr& item, ns::ErrorPtr* error);
    static ns::ObjectPtr itemWithArchivedData(const ns::Data& data, ns::ErrorPtr* error);

    ns::String className() const override { return u"DXFile"; }
    ns::String description() const override;

private:
    std::optional<ns::Date> pCreationDate_;
    std::optional<ns::Date> pModificationDate_;
    std::optional<ns::UInteger> pSizeInBytes_;
};
