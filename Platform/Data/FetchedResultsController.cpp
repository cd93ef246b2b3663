// The fetched-results controller: a fetch, refreshed on the context's change reports.
#include "Platform/Data/FetchedResultsController.hpp"

#include "Platform/Data/CoreDataErrors.hpp"
#include "Platform/Data/EntityDescription.hpp"
#include "Platform/Foundation/Runtime/NotificationCenter.hpp"

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>

namespace cd {

// Keeps a fetched list in step with its context. performFetch subscribes to the context's change
// notification and runs the request; later notifications reach contextDidChange, which skips those
// that touch only other entities, and otherwise saves the old list and fetches again.
// reportChanges then compares both lists by object pointer, so an object counts as kept only if
// the context returns the same instance. The delegate hears the differences between its
// will-change and did-change calls.
FetchedResultsController::FetchedResultsController(FetchRequestPtr request, std::shared_ptr<ManagedObjectContext> context)
    : request_(std::move(request)), context_(std::move(context)) {}

FetchedResultsController::~FetchedResultsController() {
    if (observer_) ns::NotificationCenter::defaultCenter().removeObserver(observer_);
}

std::shared_ptr<FetchedResultsController> FetchedResultsController::initWithFetchRequest_managedObjectContext(
    FetchRequestPtr request, std::shared_ptr<ManagedObjectContext> context) {
    return std::make_shared<FetchedResultsController>(std::move(request), std::move(context));
}

bool FetchedResultsController::fetch(ns::ErrorPtr* error) {
    auto found = context_->executeFetchRequest_error(*request_, error);
    if (!found) {
        // A failed refresh also empties the list, so contextDidChange then reports each former row
        // as deleted.
        objects_.clear();
        return false;
    }
    objects_ = std::move(*found);
    return true;
}

bool FetchedResultsController::performFetch(ns::ErrorPtr* error) {
    // Subscribes once, even if the fetch below fails: a second observer would run the refresh
    // twice for each notification. The controller must already be owned by a shared_ptr, or
    // shared_from_this throws.
    if (!observer_) {
        // The notification center keeps the block; a strong pointer in it would keep the
        // controller alive, and the destructor that removes the observer would not run.
        std::weak_ptr<FetchedResultsController> weak =
            std::static_pointer_cast<FetchedResultsController>(shared_from_this());
        observer_ = ns::NotificationCenter::defaultCenter().addObserverForName_object_usingBlock(
            NSManagedObjectContextObjectsDidChangeNotification, ns::Id(context_), [weak](const ns::Notification& notification) {
                if (auto self = weak.lock()) self->contextDidChange(notification.userInfo());
            });
    }
    return fetch(error);
}

void FetchedResultsController::contextDidChange(const ns::Dictionary& changes) {
    bool concernsUs = false;
    std::vector<ManagedObjectPtr> updated;
    for (const ns::String& key : {NSInsertedObjectsKey, NSUpdatedObjectsKey, NSDeletedObjectsKey}) {
        const ns::Id value = changes.objectForKey(key);
        const ns::Array* list = value.array();
        if (!list) continue;
        for (const ns::Id& changed : *list) {
            auto object = changed.objectAs<ManagedObject>();
            if (!object || object->entity().name != request_->entityName) continue;
            concernsUs = true;
            if (key == NSUpdatedObjectsKey) updated.push_back(object);
        }
    }
    if (!concernsUs) return;
    // Taken before fetch replaces objects_. The copy also keeps dropped objects alive while
    // reportChanges passes them to the delegate and uses their raw pointers as keys.
    const std::vector<ManagedObjectPtr> before = objects_;
    ns::ErrorPtr ignored;
    fetch(&ignored);
    auto delegate = delegate_.lock();
    if (!delegate) return;
    delegate->controllerWillChangeContent(*this);
    reportChanges(*delegate, before, updated);
    delegate->controllerDidChangeContent(*this);
}

void FetchedResultsController::reportChanges(FetchedResultsControllerDelegate& delegate, const std::vector<ManagedObjectPtr>& before,
                                             const std::vector<ManagedObjectPtr>& updated) {
    std::map<const ManagedObject*, ns::Integer> oldIndex, newIndex;
    for (std::size_t i = 0; i < before.size(); ++i) oldIndex[before[i].get()] = static_cast<ns::Integer>(i);
    for (std::size_t i = 0; i < objects_.size(); ++i) newIndex[objects_[i].get()] = static_cast<ns::Integer>(i);
    // The counter is signed so that it can pass below zero; for an empty list it starts at -1 and
    // the loop is skipped.
    for (auto i = static_cast<ns::Integer>(before.size()) - 1; i >= 0; --i)
        if (!newIndex.count(before[static_cast<std::size_t>(i)].get()))
            delegate.controller_didChangeObject_atIndex_forChangeType_newIndex(*this, before[static_cast<std::size_t>(i)], i,
                                                                             FetchedResultsChangeType::Delete, std::nullopt);
    for (std::size_t i = 0; i < objects_.size(); ++i)
        if (!oldIndex.count(objects_[i].get()))
            delegate.controller_didChangeObject_atIndex_forChangeType_newIndex(*this, objects_[i], std::nullopt, FetchedResultsChangeType::Insert,
                                                                             static_cast<ns::Integer>(i));
    // The objects kept in both lists, in their new order, by old position: the
    // longest run that kept its order stays, every other object moved.
    std::vector<const ManagedObject*> kept;
    for (const auto& object : objects_)
        if (oldIndex.count(object.get())) kept.push_back(object.get());
    // Finds the longest rising run of old positions. tails[k] is the index in kept where the run
    // of k + 1 objects with the lowest last position ends; previous links each object to the one
    // before it. If A B C D becomes D A B C, the old positions read 3 0 1 2: 3 opens tails, 0
    // replaces it, 1 and 2 extend it. A, B and C stay, and only D is reported, moved from 3 to 0.
    std::vector<std::size_t> tails, previous(kept.size(), SIZE_MAX);
    for (std::size_t i = 0; i < kept.size(); ++i) {
        const ns::Integer value = oldIndex[kept[i]];
        auto at = std::lower_bound(tails.begin(), tails.end(), value,
                                   [&](std::size_t index, ns::Integer v) { return oldIndex[kept[index]] < v; });
        if (at != tails.begin()) previous[i] = *(at - 1);
        if (at == tails.end()) tails.push_back(i);
        else *at = i;
    }
    std::set<const ManagedObject*> stayed;
    // Walks the run backwards from its end. SIZE_MAX marks the first object of a run, and also an
    // empty kept list.
    for (std::size_t i = tails.empty() ? SIZE_MAX : tails.back(); i != SIZE_MAX; i = previous[i]) stayed.insert(kept[i]);
    for (std::size_t i = 0; i < objects_.size(); ++i) {
        const ManagedObject* object = objects_[i].get();
        if (oldIndex.count(object) && !stayed.count(object))
            delegate.controller_didChangeObject_atIndex_forChangeType_newIndex(*this, objects_[i], oldIndex[object], FetchedResultsChangeType::Move,
                                                                             static_cast<ns::Integer>(i));
    }
    // Inserted and moved objects were reported above, and dropped ones have no row left, so only
    // those that stayed get an update. Both maps hold an entry for each of these.
    for (const auto& object : updated)
        if (stayed.count(object.get()))
            delegate.controller_didChangeObject_atIndex_forChangeType_newIndex(*this, object, oldIndex[object.get()],
                                                                             FetchedResultsChangeType::Update, newIndex[object.get()]);
}

}  // namespace cd
