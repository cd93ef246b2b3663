// The fetched-results controller: a fetch, refreshed on the context's change reports.
#include "Platform/Data/FetchedResultsController.hpp"

#include "Platform/Data/CoreDataErrors.hpp"
#include "Platform/Data/EntityDescription.hpp"
#include "Platform/Foundation/Runtime/NotificationCenter.hpp"

namespace cd {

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
        objects_.clear();
        return false;
    }
    objects_ = std::move(*found);
    return true;
}

bool FetchedResultsController::performFetch(ns::ErrorPtr* error) {
    if (!observer_) {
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
    for (const ns::String& key : {NSInsertedObjectsKey, NSUpdatedObjectsKey, NSDeletedObjectsKey}) {
        const ns::Id value = changes.objectForKey(key);
        const ns::Array* list = value.array();
        if (!list) continue;
        for (const ns::Id& changed : *list) {
            auto object = changed.objectAs<ManagedObject>();
            if (object && object->entity().name == request_->entityName) concernsUs = true;
        }
    }
    if (!concernsUs) return;
    ns::ErrorPtr ignored;
    fetch(&ignored);
    if (auto delegate = delegate_.lock()) delegate->controllerDidChangeContent(*this);
}

}  // namespace cd
