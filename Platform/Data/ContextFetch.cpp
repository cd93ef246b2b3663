// Fetching: saved rows merged with the context's unsaved changes, then
// filtered, sorted and cut in memory. Predicates and sorts read the objects
// without firing their faults.
#include "Platform/Data/ManagedObjectContext.hpp"

#include "Platform/Data/CoreDataErrors.hpp"
#include "Platform/Data/StoreEnvironment.hpp"
#include "Platform/Foundation/Values/Exception.hpp"
#include "Platform/Foundation/Values/Format.hpp"

#include <algorithm>

namespace cd {

namespace {

// Answers fetch requests in memory: the saved rows of an entity are turned into the context's own
// objects, the unsaved inserts are added, and the result is filtered, sorted, cut to offset and
// limit, and only then loaded if the request asks for it. Predicates and sort keys read managed
// objects by peeking at their values, and other values in the ordinary way. Counting runs the same
// fetch, while the lookup of a single object goes from the context to the store.
ns::Id readWithoutFiring(const ns::Id& value, const ns::String& key) {
    if (auto object = value.objectAs<ManagedObject>()) return object->peekValueForKey(key);
    return ns::valueForKey(value, key);
}

// Each object's sort keys are read once, not at every comparison (a
// thousand pages took some twenty thousand reads); the comparison itself is
// the descriptors' own, over the values read.
std::vector<ManagedObjectPtr> sortedByDescriptors(std::vector<ManagedObjectPtr> objects, const std::vector<ns::SortDescriptor>& descriptors) {
    std::vector<std::vector<ns::Id>> keys(objects.size());
    for (std::size_t i = 0; i < objects.size(); ++i)
        for (const auto& descriptor : descriptors) keys[i].push_back(ns::valueForKeyPath(ns::Id(objects[i]), descriptor.key(), readWithoutFiring));
    // Positions are sorted instead of the objects, so a position still leads to its row of keys at
    // every comparison.
    std::vector<std::size_t> order(objects.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        for (std::size_t d = 0; d < descriptors.size(); ++d) {
            const ns::ComparisonResult result = descriptors[d].compareValue_toValue(keys[a][d], keys[b][d]);
            // The first descriptor that tells the two apart decides; later ones only break ties.
            if (result != ns::OrderedSame) return result == ns::OrderedAscending;
        }
        // Equal in every key: neither comes first, as the sort requires of its comparison, and the
        // stable sort leaves them in the order they were fetched.
        return false;
    });
    std::vector<ManagedObjectPtr> sorted;
    sorted.reserve(objects.size());
    // Each position occurs once in the order, so no object is moved from twice.
    for (std::size_t i : order) sorted.push_back(std::move(objects[i]));
    return sorted;
}

}  // namespace

// Collects what the request may match, before any filter. A failed read returns an empty list with
// the error set, so the caller has to look at the error and not at the size.
std::vector<ManagedObjectPtr> ManagedObjectContext::candidates(const EntityDescription& entity, const FetchRequest& request,
                                                               ns::ErrorPtr* error) {
    std::vector<ManagedObjectPtr> objects;
    if (auto s = store()) {
        auto rows = s->fetchRows(entity, error);
        if (!rows) return objects;
        objects.reserve(rows->size());
        for (auto& row : *rows) {
            ManagedObjectPtr object = objectForRow(entity, row.primaryKey);
            // Only a fault takes the fetched row. An object already loaded keeps its values, which
            // may hold unsaved changes.
            if (object->fault_) {
                object->row_ = std::move(row);
                object->rowLoaded_ = true;
            }
            // An object deleted but not yet saved still has its row in the store, so it is left
            // out here when pending changes count.
            if (object->deleted_ && request.includesPendingChanges) continue;
            objects.push_back(object);
        }
    }
    if (request.includesPendingChanges)
        for (const auto& o : inserted_)
            if (o->entity_ == &entity) objects.push_back(o);
    return objects;
}

std::optional<std::vector<ManagedObjectPtr>> ManagedObjectContext::executeFetchRequest_error(const FetchRequest& request,
                                                                                         ns::ErrorPtr* error) {
    checkThread();
    if (auto failure = testing::takeFetchFailure()) {
        if (error) *error = *failure;
        return std::nullopt;
    }
    auto m = model();
    const EntityDescription* entity = m ? m->entityNamed(request.entityName) : nullptr;
    // An unknown entity is a mistake in the program and raises; failures of the store go through
    // the error instead.
    if (!entity)
        ns::Exception::raise(ns::NSInvalidArgumentException,
                             ns::stringWithFormat("executeFetchRequest:error: A fetch request must have an entity known to "
                                                  "the model (%@).",
                                                  request.entityName));
    // A variable of its own, so that a failed read is noticed even when the caller passes no error
    // pointer.
    ns::ErrorPtr readError;
    std::vector<ManagedObjectPtr> objects = candidates(*entity, request, &readError);
    if (readError) {
        if (error) *error = readError;
        return std::nullopt;
    }
    if (request.predicate) {
        std::erase_if(objects, [&](const ManagedObjectPtr& o) {
            return !request.predicate->evaluateWithObject_reader(ns::Id(o), readWithoutFiring);
        });
    }
    if (!request.sortDescriptors.empty()) objects = sortedByDescriptors(std::move(objects), request.sortDescriptors);
    // The cut comes after the sort, or it would pick arbitrary objects. The offset is clamped to
    // the size: with 3 objects and an offset of 5 all 3 go and the result is empty.
    size_t offset = std::min<size_t>(objects.size(), request.fetchOffset);
    objects.erase(objects.begin(), objects.begin() + static_cast<std::ptrdiff_t>(offset));
    // A limit of 0 means no limit. Ten objects with offset 4 and limit 3 leave the fifth to the
    // seventh.
    if (request.fetchLimit && objects.size() > request.fetchLimit) objects.resize(request.fetchLimit);
    // Done last, so that objects filtered or cut away are not loaded.
    if (!request.returnsObjectsAsFaults)
        for (const auto& o : objects) o->fireFault();
    return objects;
}

// Offset and limit apply to the count as well. The request is copied to turn off loading, which a
// count has no use for, and a failure gives NotFound, since 0 is a valid count.
ns::UInteger ManagedObjectContext::countForFetchRequest_error(const FetchRequest& request, ns::ErrorPtr* error) {
    FetchRequest counting = request;
    counting.returnsObjectsAsFaults = true;
    auto result = executeFetchRequest_error(counting, error);
    return result ? result->size() : static_cast<ns::UInteger>(ns::NotFound);
}

ManagedObjectPtr ManagedObjectContext::existingObjectWithID_error(const ManagedObjectID& objectID, ns::ErrorPtr* error) {
    if (objectID.entity && objectID.isTemporaryID()) {
        // A temporary ID belongs to an object not saved yet, so only the inserted ones can match
        // and the store is not asked.
        for (const auto& o : inserted_)
            if (o->temporaryNumber_ == objectID.temporaryNumber) return o;
    } else if (objectID.entity) {
        auto& rows = registered_[objectID.entity];
        if (auto found = rows.find(objectID.primaryKey); found != rows.end() && !found->second->deleted_) return found->second;
        if (auto s = store()) {
            if (auto row = s->fetchRow(*objectID.entity, objectID.primaryKey)) {
                ManagedObjectPtr object = objectForRow(*objectID.entity, objectID.primaryKey);
                object->row_ = std::move(*row);
                object->rowLoaded_ = true;
                return object;
            }
        }
    }
    if (error) *error = storeError(NSManagedObjectReferentialIntegrityError, u"The object does not exist in the store.");
    return nullptr;
}

}  // namespace cd
