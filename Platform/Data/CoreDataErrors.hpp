// Error codes, option keys and notification names of the object store, with
// the platform's values so that stored options and logged errors read alike.
#pragma once

#include "Platform/Foundation/Values/Error.hpp"

namespace cd {

// NSCocoaErrorDomain codes.
enum : ns::Integer {
    NSFileReadUnknownError = 256,
    NSFileReadNoPermissionError = 257,             // protected store while protected data is unavailable
    NSFileReadCorruptFileError = 259,              // unreadable model or store file
    NSFileReadNoSuchFileError = 260,               // missing model resource
    NSValidationMissingMandatoryPropertyError = 1570,
    NSManagedObjectReferentialIntegrityError = 133000,  // an object id whose row does not exist
    NSValidationRelationshipDeniedDeleteError = 1600,
    NSPersistentStoreInvalidTypeError = 134000,
    NSPersistentStoreIncompatibleSchemaError = 134020,  // a file that is not a store of ours
    NSPersistentStoreSaveError = 134030,           // save without a store, or the store refused the write
    NSPersistentStoreIncompatibleVersionHashError = 134100,  // changed model without the migration options
    NSMigrationError = 134110,                     // a change that inferred migration cannot make
    NSSQLiteError = 134180,
};

inline const ns::String NSSQLiteStoreType = u"SQLite";
inline const ns::String NSMigratePersistentStoresAutomaticallyOption = u"NSMigratePersistentStoresAutomaticallyOption";
inline const ns::String NSInferMappingModelAutomaticallyOption = u"NSInferMappingModelAutomaticallyOption";
inline const ns::String NSPersistentStoreFileProtectionKey = u"NSPersistentStoreFileProtectionKey";
inline const ns::String NSFileProtectionComplete = u"NSFileProtectionComplete";
inline const ns::String NSFileProtectionCompleteUntilFirstUserAuthentication =
    u"NSFileProtectionCompleteUntilFirstUserAuthentication";
inline const ns::String NSFileProtectionNone = u"NSFileProtectionNone";

inline const ns::String NSManagedObjectContextObjectsDidChangeNotification =
    u"NSManagedObjectContextObjectsDidChangeNotification";
inline const ns::String NSManagedObjectContextWillSaveNotification = u"NSManagedObjectContextWillSaveNotification";
inline const ns::String NSManagedObjectContextDidSaveNotification = u"NSManagedObjectContextDidSaveNotification";
inline const ns::String NSInsertedObjectsKey = u"inserted";
inline const ns::String NSUpdatedObjectsKey = u"updated";
inline const ns::String NSDeletedObjectsKey = u"deleted";

inline ns::ErrorPtr storeError(ns::Integer code, const ns::String& message) {
    return ns::Error::errorWithDomain_code_message(ns::NSCocoaErrorDomain, code, message);
}

}  // namespace cd
