// Context operations of the toolkit: a save, deletes and fetches that log
// their failures and let no exception escape, and an insert by entity name.
// A nil context answers nil, NO or nothing.
#pragma once

#include "Platform/Data/FetchRequest.hpp"
#include "Platform/Data/ManagedObjectContext.hpp"

#include <vector>

namespace NSManagedObjectContext_NYXAdditions {

// YES on success; a failure is logged in one line and answers NO.
bool save(const cd::ContextPtr& self);
// The same, handing the failure's error (nil for a nil context) to those who tell the user.
bool save(const cd::ContextPtr& self, ns::ErrorPtr* error);
// Refuses (and logs) nil, deleted and fault objects; deletes any other.
void deleteSingleObject(const cd::ContextPtr& self, const cd::ManagedObjectPtr& object);
void deleteObjects(const cd::ContextPtr& self, const std::vector<cd::ManagedObjectPtr>& objects);
// An entity the model does not know raises NSInternalInconsistencyException.
cd::ManagedObjectPtr insertObjectWithEntityName(const cd::ContextPtr& self, const ns::String& entityName);
// The first object of the result (nil predicate: any object), nil when none or the fetch failed.
cd::ManagedObjectPtr fetchSingleObjectWithEntityName_andPredicate(const cd::ContextPtr& self, const ns::String& entityName,
                                                                  const ns::PredicatePtr& predicate);
cd::FetchResult<cd::ManagedObject> fetchObjectsWithEntityName_sortDescriotors_andPredicate(
    const cd::ContextPtr& self, const ns::String& entityName, const std::vector<ns::SortDescriptor>& sortDescriptors,
    const ns::PredicatePtr& predicate);
// Nil when the fetch failed (not logged) or raised (logged).
cd::FetchResult<cd::ManagedObject> executeFetchRequest(const cd::ContextPtr& self, const cd::FetchRequestPtr& request);

}  // namespace NSManagedObjectContext_NYXAdditions
