// Class operations shared by every stored entity class: inserts, fetches and
// fetch requests for the entity named like the receiving class. A mixin: the
// class derives from it with itself as argument, and every call inside goes
// through that class, so its own versions of these operations win.
//
// Example:
//   class VLNPage final : public cd::ManagedObject, public NSManagedObject_NXAdditions<VLNPage> {
//   public:
//       CD_ENTITY(VLNPage);
//       static cd::FetchResult<VLNPage> fetchAllFromManagedObjectContext(const cd::ContextPtr& c);  // sorted
//   };
// Every operation that takes a context answers nil (or does nothing) for a nil context.
#pragma once

#include "Platform/Data/FetchRequest.hpp"
#include "Toolkit/Data/NSManagedObjectContext+NYXAdditions.hpp"

#include <typeinfo>

template <class Derived>
struct NSManagedObject_NXAdditions {
    using Result = cd::FetchResult<Derived>;

    // The receiving class's name, which is its entity's name.
    static ns::String entityName() { return ns::platformClassName(typeid(Derived).name()); }

    static std::shared_ptr<Derived> insertIntoManagedObjectContext(const cd::ContextPtr& context) {
        if (!context) return nullptr;
        return std::dynamic_pointer_cast<Derived>(
            NSManagedObjectContext_NYXAdditions::insertObjectWithEntityName(context, Derived::entityName()));
    }

    static Result fetchAllFromManagedObjectContext(const cd::ContextPtr& context) {
        return Derived::fetchAllWithPredicate_andSortDescriptors_fromManagedObjectContext(nullptr, {}, context);
    }
    static Result fetchAllWithPredicate_fromManagedObjectContext(const ns::PredicatePtr& predicate, const cd::ContextPtr& context) {
        return Derived::fetchAllWithPredicate_andSortDescriptors_fromManagedObjectContext(predicate, {}, context);
    }
    static Result fetchAllWithSortDescriptors_fromManagedObjectContext(const std::vector<ns::SortDescriptor>& sortDescriptors,
                                                                       const cd::ContextPtr& context) {
        return Derived::fetchAllWithPredicate_andSortDescriptors_fromManagedObjectContext(nullptr, sortDescriptors, context);
    }
    static Result fetchAllWithSortDescriptorKey_ascending_fromManagedObjectContext(const ns::String& key, bool ascending,
                                                                                   const cd::ContextPtr& context) {
        return Derived::fetchAllWithPredicate_andSortDescriptors_fromManagedObjectContext(
            nullptr, {ns::SortDescriptor(key, ascending)}, context);
    }
    // Every fetch above ends here.
    static Result fetchAllWithPredicate_andSortDescriptors_fromManagedObjectContext(
        const ns::PredicatePtr& predicate, const std::vector<ns::SortDescriptor>& sortDescriptors,
        const cd::ContextPtr& context) {
        if (!context) return std::nullopt;
        return typed(NSManagedObjectContext_NYXAdditions::fetchObjectsWithEntityName_sortDescriotors_andPredicate(
            context, Derived::entityName(), sortDescriptors, predicate));
    }
    // The matching objects themselves, not a request.
    static Result fetchRequestWithPredicateFormat_andArguments_fromManagedObjectContext(const ns::String& format,
                                                                                        const ns::Array& arguments,
                                                                                        const cd::ContextPtr& context) {
        if (!context) return std::nullopt;
        return typed(NSManagedObjectContext_NYXAdditions::executeFetchRequest(
            context, Derived::fetchRequestWithPredicateFormat_andArguments(format, arguments)));
    }
    static Result fetchAllWithPredicateFormat_arguments_sortDescriptorKey_ascending_fromManagedObjectContext(
        const ns::String& format, const ns::Array& arguments, const ns::String& key, bool ascending,
        const cd::ContextPtr& context) {
        if (!context) return std::nullopt;
        return typed(NSManagedObjectContext_NYXAdditions::executeFetchRequest(
            context, Derived::fetchRequestWithPredicateFormat_arguments_sortDescriptorKey_ascending(format, arguments, key,
                                                                                                    ascending)));
    }
    // Hands every object of the entity to the context's plain delete.
    static void deleteAllFromManagedObjectContext(const cd::ContextPtr& context) {
        if (!context) return;
        if (auto all = Derived::fetchAllFromManagedObjectContext(context))
            for (const auto& object : *all) context->deleteObject(object);
    }

    static cd::FetchRequestPtr fetchRequestWithMyEntity() {
        return cd::FetchRequest::fetchRequestWithEntityName(Derived::entityName());
    }
    static cd::FetchRequestPtr fetchRequestWithPredicate(const ns::PredicatePtr& predicate) {
        return Derived::fetchRequestWithPredicate_sortDescriptors(predicate, {});
    }
    static cd::FetchRequestPtr fetchRequestWithPredicate_sortDescriptors(const ns::PredicatePtr& predicate,
                                                                         const std::vector<ns::SortDescriptor>& sortDescriptors) {
        auto request = Derived::fetchRequestWithMyEntity();
        request->predicate = predicate;
        request->sortDescriptors = sortDescriptors;
        return request;
    }
    // A format that cannot be read raises NSInvalidArgumentException.
    static cd::FetchRequestPtr fetchRequestWithPredicateFormat_andArguments(const ns::String& format, const ns::Array& arguments) {
        return Derived::fetchRequestWithPredicate(ns::Predicate::predicateWithFormat_argumentArray(format, arguments));
    }
    static cd::FetchRequestPtr fetchRequestWithPredicateFormat_arguments_sortDescriptorKey_ascending(
        const ns::String& format, const ns::Array& arguments, const ns::String& key, bool ascending) {
        return Derived::fetchRequestWithPredicate_sortDescriptors(
            ns::Predicate::predicateWithFormat_argumentArray(format, arguments), {ns::SortDescriptor(key, ascending)});
    }
    static cd::FetchRequestPtr fetchRequestWithSortDescriptors(const std::vector<ns::SortDescriptor>& sortDescriptors) {
        return Derived::fetchRequestWithPredicate_sortDescriptors(nullptr, sortDescriptors);
    }
    static cd::FetchRequestPtr fetchRequestWithSortDescriptorKey_ascending(const ns::String& key, bool ascending) {
        return Derived::fetchRequestWithSortDescriptors({ns::SortDescriptor(key, ascending)});
    }

private:
    // Objects of the entity come back as the class when it is registered with CD_ENTITY.
    static Result typed(const cd::FetchResult<cd::ManagedObject>& objects) {
        if (!objects) return std::nullopt;
        std::vector<std::shared_ptr<Derived>> out;
        out.reserve(objects->size());
        for (const auto& object : *objects)
            if (auto typedObject = std::dynamic_pointer_cast<Derived>(object)) out.push_back(std::move(typedObject));
        return out;
    }
};
