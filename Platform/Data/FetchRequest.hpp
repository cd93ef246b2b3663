// A fetch request: which entity, which objects (predicate, nil for all), in
// which order, and how many.
#pragma once

#include "Platform/Foundation/Predicates/Predicate.hpp"
#include "Platform/Foundation/Predicates/SortDescriptor.hpp"

#include <memory>
#include <optional>
#include <vector>

namespace cd {

class FetchRequest final : public ns::Object {
public:
    explicit FetchRequest(ns::String name = {}) : entityName(std::move(name)) {}
    static std::shared_ptr<FetchRequest> fetchRequestWithEntityName(const ns::String& name) {
        return std::make_shared<FetchRequest>(name);
    }

    ns::String entityName;
    ns::PredicatePtr predicate;                     // nil: every object
    std::vector<ns::SortDescriptor> sortDescriptors;
    ns::UInteger fetchLimit = 0;                    // 0: no limit
    ns::UInteger fetchOffset = 0;
    bool includesPendingChanges = true;             // unsaved inserts appear, unsaved deletes drop out
    bool returnsObjectsAsFaults = true;             // false: every result is loaded at once

    ns::String className() const override { return u"NSFetchRequest"; }
};

using FetchRequestPtr = std::shared_ptr<FetchRequest>;
template <class T> using FetchResult = std::optional<std::vector<std::shared_ptr<T>>>;

}  // namespace cd
