// The results of one fetch request kept current for a screen: the objects
// in the request's order, fetched again whenever the context reports a
// change of the request's entity (also an unsaved one, so a deletion that
// waits for the next save already drops its row), after which the delegate
// hears controllerDidChangeContent. Main thread only, like its context.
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

class FetchedResultsControllerDelegate {
public:
    virtual ~FetchedResultsControllerDelegate() = default;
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
    bool fetch(ns::ErrorPtr* error);

    FetchRequestPtr request_;
    std::shared_ptr<ManagedObjectContext> context_;
    std::weak_ptr<FetchedResultsControllerDelegate> delegate_;
    std::vector<ManagedObjectPtr> objects_;
    ns::ObjectPtr observer_;
};

using FetchedResultsControllerPtr = std::shared_ptr<FetchedResultsController>;

}  // namespace cd
