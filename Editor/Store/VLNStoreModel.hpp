// The document store's model resource "VelmoraPindle.momd", the names of its
// store file, and the classes its archives may hold.
#pragma once

#include "Platform/Data/ManagedObjectModel.hpp"

#include <optional>

inline const ns::String cVLNStoreModelName = u"VelmoraPindle";
inline const ns::String cVLNStoreFileName = u"VelmoraPindle.sqlite";
// The folder of Documents that holds both stores (and, in older
// installations, the user's files).
inline const ns::String cVLNRepositoryFolderName = u"Repository";
// The folders of Documents that hold the app's own data: the stores, the
// documents' backup copies ("Auto-Backups") and the EPUB cover picture. The
// storage library hides them and keeps every operation out of them.
inline ns::Array VLNPrivateDocumentsFolders() {
    return ns::Array{ns::Id(cVLNRepositoryFolderName), ns::Id(ns::String(u"Auto-Backups")), ns::Id(ns::String(u"MetaData-CoverImage"))};
}

class VLNStoreModel {
public:
    // The model from "VelmoraPindle.momd" in the main bundle, or from the
    // given resource path; nil and an error when it cannot be loaded. Also
    // makes the storage items decodable.
    static cd::ManagedObjectModelPtr managedObjectModel(const std::optional<ns::String>& resourcePath = std::nullopt,
                                                        ns::ErrorPtr* error = nullptr);
};
