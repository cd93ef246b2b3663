// The toolkit's context operations with their log lines.
#include "Toolkit/Data/NSManagedObjectContext+NYXAdditions.hpp"

#include "Platform/Data/EntityDescription.hpp"
#include "Platform/Foundation/Values/Exception.hpp"
#include "Platform/Foundation/Values/Log.hpp"

namespace NSManagedObjectContext_NYXAdditions {

bool save(const cd::ContextPtr& self) { return save(self, nullptr); }

// Failure takes one of two forms: the context answers false, with or without an error, or it
// throws. After a throw the error may still be null, so a caller must be ready for false with no
// error to show. On success *reported is left as it was.
bool save(const cd::ContextPtr& self, ns::ErrorPtr* reported) {
    if (!self) return false;
    ns::ErrorPtr error;
    try {
        if (self->save(&error)) return true;
        if (error) ns::Log("Error while saving Managed Object Context: %@", error->localizedDescription());
        else ns::Log("Unknown error while saving Managed Object Context");
    } catch (const ns::Exception& exception) {
        ns::Log("Exception while saving NSManagedObjectContext: %@", exception.description());
    } catch (...) {
    }
    if (reported) *reported = error;
    return false;
}

void deleteSingleObject(const cd::ContextPtr& self, const cd::ManagedObjectPtr& object) {
    if (!self) return;
    // The null test has to come first, as the other two dereference the object. The first reason
    // that applies is the one logged.
    const char* refusal = !object ? "nil" : object->isDeleted() ? "deleted" : object->isFault() ? "fault" : nullptr;
    if (refusal) {
        ns::Log("Could not delete NSManagedObject - the object is %@", refusal);
        return;
    }
    try {
        self->deleteObject(object);
    } catch (const ns::Exception& exception) {
        ns::Log("Failed to delete object with exception: %@", exception.description());
    }
}

// Objects are judged one at a time, so a refused or failing one does not keep the rest from being
// deleted.
void deleteObjects(const cd::ContextPtr& self, const std::vector<cd::ManagedObjectPtr>& objects) {
    for (const auto& object : objects) deleteSingleObject(self, object);
}

// Nothing is caught here, unlike in the save and fetch functions, so an exception from the insert
// reaches the caller.
cd::ManagedObjectPtr insertObjectWithEntityName(const cd::ContextPtr& self, const ns::String& entityName) {
    if (!self) return nullptr;
    return cd::EntityDescription::insertNewObjectForEntityForName_inManagedObjectContext(entityName, self);
}

// Fetches every match and takes the front one. No sort order is given, so with several matches the
// caller must not count on which one it gets. A failed fetch and an empty one both answer null.
cd::ManagedObjectPtr fetchSingleObjectWithEntityName_andPredicate(const cd::ContextPtr& self, const ns::String& entityName,
                                                                  const ns::PredicatePtr& predicate) {
    auto result = fetchObjectsWithEntityName_sortDescriotors_andPredicate(self, entityName, {}, predicate);
    return result && !result->empty() ? result->front() : nullptr;
}

cd::FetchResult<cd::ManagedObject> fetchObjectsWithEntityName_sortDescriotors_andPredicate(
    const cd::ContextPtr& self, const ns::String& entityName, const std::vector<ns::SortDescriptor>& sortDescriptors,
    const ns::PredicatePtr& predicate) {
    // The request can be built without a context; executeFetchRequest makes the null test for
    // both.
    auto request = cd::FetchRequest::fetchRequestWithEntityName(entityName);
    request->sortDescriptors = sortDescriptors;
    request->predicate = predicate;
    return executeFetchRequest(self, request);
}

// Callers can tell failure from no match: std::nullopt means the fetch could not be done, an empty
// list that nothing matched. The error object is local and is dropped on return.
cd::FetchResult<cd::ManagedObject> executeFetchRequest(const cd::ContextPtr& self, const cd::FetchRequestPtr& request) {
    if (!self || !request) return std::nullopt;
    try {
        ns::ErrorPtr error;
        return self->executeFetchRequest_error(*request, &error);
    } catch (const ns::Exception& exception) {
        ns::Log("Exception while executing fetch request: %@", exception.description());
        return std::nullopt;
    } catch (...) {
        return std::nullopt;
    }
}

}  // namespace NSManagedObjectContext_NYXAdditions
