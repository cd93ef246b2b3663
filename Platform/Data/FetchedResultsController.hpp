// The results of one fetch request kept current for a screen: the objects
// in the request's order, fetched again whenever the context reports a
// change of the request's entity (also an unsaved one, so a deletion that
// waits for the next save already drops its row), after which the delegate
// hears each change (insert, delete, move, update) and then
// controllerDidChangeContent. Main thread only, like its context.
//
// Example:
//   auto request = cd::FetchRequest::fetchRequestWithEntityName(u"DXRecentItem");
//   request->sortDescriptors = {ns::SortDescriptor(u"pDate", false)};
//   auto controller = cd::FetchedResultsController::initWithFetchRequest_managedObjectContext(request, context);
//   controller->setDelegate(screen);
//   if (!controller->performFetch(&error)) log(error);
//   controller->fetchedObjects();   // rows, newest first
#pragma once

#include "Platform/Data/ManagedObjectContext.hpp"

namespace cd {

class FetchedResultsController;

// What happened to one fetched object between two fetches.
enum class FetchedResultsChangeType { Insert = 1, Delete = 2, Move = 3, Update = 4 };

class FetchedResultsControllerDelegate {
public:
    virtual ~FetchedResultsControllerDelegate() = default;
    // Before the changes of one refresh are reported.
    virtual void controllerWillChangeContent(FetchedResultsController&) {}
    // One change of a refresh, in this order: deletions (old positions,
    // highest first), insertions (new positions, lowest first), moves (old
    // and new position; only the objects that left the order of the others),
    // then updates of objects that stayed in place (their position). The
    // list is already the new one when the reports come.
    virtual void controller_didChangeObject_atIndex_forChangeType_newIndex(FetchedResultsController&, const ManagedObjectPtr& object,
                                                                           std::optional<ns::Integer> index, FetchedResultsChangeType type,
                                                                           std::optional<ns::Integer> newIndex) {
        (void)object, (void)index, (void)type, (void)newIndex;
    }
    virtual void controllerDidChangeContent(FetchedResultsController& controller) = 0;
};

class FetchedResultsController final : public ns::Object {
public:
    FetchedResultsController(FetchRequestPtr request, std::shared_ptr<ManagedObjectContext> context);
    ~FetchedResultsController() override;
    static std::shared_ptr<FetchedResultsController> initWithFetchRequest_managedObjectContext(
        FetchRequestPtr request, std::shared_ptr<ManagedObjectContext> context);

    // Fetches now and starts following the context; false with the error when the fetch failed (the list stays empty).
    bool performFetch(ns::ErrorPtr* error);
    const std::vector<ManagedObjectPtr>& fetchedObjects() const { return objects_; }
    const FetchRequestPtr& fetchRequest() const { return request_; }
    const std::shared_ptr<ManagedObjectContext>& managedObjectContext() const { return context_; }

    std::shared_ptr<FetchedResultsControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<FetchedResultsControllerDelegate>& delegate) { delegate_ = delegate; }

    ns::String className() const override { return u"NSFetchedResultsController"; }

private:
    void contextDidChange(const ns::Dictionary& changes);
    void reportChanges(FetchedResultsControllerDelegate& delegate, const std::vector<ManagedObjectPtr>& before,
                       const std::vector<ManagedObjectPtr>& updated);
    bool fetch(ns::ErrorPtr* error);

    FetchRequestPtr request_;
    std::shared_ptr<ManagedObjectContext> context_;
    std::weak_ptr<FetchedResultsControllerDelegate> delegate_;
    std::vector<ManagedObjectPtr> objects_;
    ns::ObjectPtr observer_;
};

using FetchedResultsControllerPtr = std::shared_ptr<FetchedResultsController>;

}  // namespace cd
