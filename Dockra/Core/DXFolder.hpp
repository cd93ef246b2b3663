// A folder of a storage: the item value fields, its keyed archive (class
// name "DXFolder") and copying. Folder operations are added by the item layer.
#pragma once

#include "Dockra/Core/DXItem.hpp"

inline const ns::String DXFolderKeyName = u"DXFolderKeyName";
inline const ns::String DXFolderKeyPath = u"DXFolderKeyPath";
inline const ns::String DXFolderKeyHumanReadablePath = u"DXFolderKeyHumanReadablePath";
inline const ns::String DXFolderKeyStorageType = u"DXFolderKeyStorageType";
inline const ns::String DXFolderKeyExtra = u"DXFolderKeyExtra";
inline const ns::String DXFolderKeyParent = u"DXFolderKeyParent";

class DXFolder final : public DXItem {
public:
    DXFolder() = default;
    // Reads every field; a missing key or a value of the wrong kind leaves the field empty.
    explicit DXFolder(ns::KeyedUnarchiver& coder);
    void encodeWithCoder(ns::KeyedArchiver& coder) const override;
    // Same value fields, shared parent, no requests in flight.
    DXFolderPtr copy() const;

    bool isEqualToFolder(const DXFolder& other) const { return hasSameIdentityAs(other); }
    // Makes this folder the parent of each item (files and folders) of the array.
    void assignParentForChildItems(const ns::Array& items);

    ns::String className() const override { return u"DXFolder"; }
    ns::String description() const override;
};

// The classes an item archive may hold, registered for decoding on first use.
const std::vector<ns::String>& DXItemArchiveClasses();
