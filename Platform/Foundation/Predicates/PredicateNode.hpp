// The parsed form of a predicate: a tree of compound and comparison nodes
// over constant, key-path and aggregate expressions. Internal to predicates.
#pragma once

#include "Platform/Foundation/Predicates/Predicate.hpp"

#include <vector>

namespace ns {

struct PredicateExpression {
    enum class Kind { Constant, KeyPath, Aggregate };
    Kind kind = Kind::Constant;
    Id constant;                              // Constant
    String keyPath;                           // KeyPath ("SELF" reads the object itself)
    std::vector<PredicateExpression> items;   // Aggregate
};

enum class PredicateOperator { Equal, NotEqual, Less, LessOrEqual, Greater, GreaterOrEqual,
                               Like, BeginsWith, EndsWith, Contains, In, Matches };

struct Predicate::Node {
    enum class Kind { True, False, And, Or, Not, Comparison };
    Kind kind = Kind::True;
    std::vector<std::shared_ptr<const Node>> children;   // And, Or (two or more), Not (one)
    PredicateExpression left, right;                     // Comparison
    PredicateOperator op = PredicateOperator::Equal;
    bool caseInsensitive = false;                        // [c]
    bool diacriticInsensitive = false;                   // [d]
};

// Parses a format with its arguments; raises NSInvalidArgumentException on failure.
std::shared_ptr<const Predicate::Node> parsePredicateFormat(const String& format, const Array& arguments);

}  // namespace ns
