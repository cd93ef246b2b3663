// Loading the document store's model.
#include "Editor/Store/VLNStoreModel.hpp"

#include "Dockra/Core/DXFolder.hpp"
#include "Platform/Data/CoreDataErrors.hpp"
#include "Platform/Foundation/Services/Bundle.hpp"

cd::ManagedObjectModelPtr VLNStoreModel::managedObjectModel(const std::optional<ns::String>& resourcePath, ns::ErrorPtr* error) {
    // Runs before anything can fail, so the item classes are registered even when the model is not
    // found.
    DXItemArchiveClasses();  // stored remote files decode into items
    // A given path is used as it stands; the bundle is searched only without one.
    auto path = resourcePath ? resourcePath : ns::Bundle::mainBundle()->pathForResource_ofType(cVLNStoreModelName, u"momd");
    if (!path) {
        // The error pointer is optional, so callers that pass none learn of the failure from the
        // null result alone.
        if (error) *error = cd::storeError(cd::NSFileReadNoSuchFileError, u"The model resource \"VelmoraPindle.momd\" is missing.");
        return nullptr;
    }
    return cd::ManagedObjectModel::initWithContentsOfURL(*path, error);
}
