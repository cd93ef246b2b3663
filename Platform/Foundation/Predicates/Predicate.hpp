// Predicates built from a format string with arguments and evaluated in
// memory, over dictionaries, objects and stored objects alike.
//
// Example:
//   auto p = ns::Predicate::predicateWithFormat("pName BEGINSWITH[c] %@ AND pIndex > %d", "Re", 2);
//   p->evaluateWithObject(ns::Dictionary{{"pName", "report"}, {"pIndex", 3}});   // true
//
// Forms understood: = == != <> < <= =< > >= => LIKE BEGINSWITH ENDSWITH
// CONTAINS IN MATCHES, each string operator with [c], [d] or [cd]; AND &&,
// OR ||, NOT !, parentheses, nil NULL, TRUE YES FALSE NO, TRUEPREDICATE
// FALSEPREDICATE, SELF, key paths "a.b.c", string and number literals,
// aggregates {1, 2}, and the substitutions %@ %K %d %i %u %ld %lu %lld %llu
// %f %lf %s. "%d", "%i" and "%u" read their argument as a 32-bit number, as
// a C variadic call would (an unsigned value just below zero reads as -1).
#pragma once

#include "Platform/Foundation/Values/Id.hpp"
#include "Platform/Foundation/Predicates/KeyValueCoding.hpp"

#include <memory>

namespace ns {

class Predicate;
using PredicatePtr = std::shared_ptr<const Predicate>;

class Predicate final : public Object {
public:
    struct Node;

    // Raises NSInvalidArgumentException ("Unable to parse the format string …")
    // for a format it cannot read or too few arguments, as the platform does.
    static PredicatePtr predicateWithFormat_argumentArray(const String& format, const Array& arguments);
    template <class... Args>
    static PredicatePtr predicateWithFormat(const String& format, const Args&... args) {
        return predicateWithFormat_argumentArray(format, Array{Id(args)...});
    }
    static PredicatePtr predicateWithValue(bool value);

    explicit Predicate(std::shared_ptr<const Node> root) : root_(std::move(root)) {}

    bool evaluateWithObject(const Id& object) const { return evaluateWithObject_reader(object, {}); }
    // Reads key paths through `reader` (default: ns::valueForKey).
    bool evaluateWithObject_reader(const Id& object, const KeyValueReader& reader) const;

    // The predicate written back as a format, e.g. `pIndex > 2 AND pName BEGINSWITH[c] "Re"`.
    String predicateFormat() const;
    String description() const override { return predicateFormat(); }
    String className() const override { return u"NSPredicate"; }

private:
    std::shared_ptr<const Node> root_;
};

// The elements of `array` for which the predicate holds, in order.
Array filteredArrayUsingPredicate(const Array& array, const Predicate& predicate, const KeyValueReader& reader = {});

}  // namespace ns
