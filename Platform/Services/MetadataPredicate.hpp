// The predicates a metadata query understands: one attribute compared with
// one value, written as "%K LIKE %@" (wildcards "*" for any run of
// characters and "?" for one) or "%K == %@", each with the modifiers [c]
// (ignore case), [d] (ignore diacritics) or [cd].
//
// Example:
//   auto everything = svc::MetadataPredicate::predicateWithFormat("%K LIKE %@", svc::NSMetadataItemFSNameKey, "*");
#pragma once

#include "Platform/Foundation/Id.hpp"

#include <optional>

namespace svc {

class MetadataItem;

class MetadataPredicate {
public:
    enum class Operator { Like, Equal };

    // Nil for any other format, and for a value that is not a string.
    static std::optional<MetadataPredicate> predicateWithFormat(const ns::String& format, const ns::String& key,
                                                                const ns::Id& value);

    // NO when the item lacks the attribute or holds no string there.
    bool evaluateWithObject(const MetadataItem& item) const;
    // Whether a string matches (the comparison on its own).
    bool matches(const ns::String& candidate) const;
    // "NSMetadataItemFSNameKey LIKE[c] \"*.txt\"".
    ns::String predicateFormat() const;

    const ns::String& key() const { return key_; }
    Operator predicateOperator() const { return operator_; }

private:
    MetadataPredicate(ns::String key, Operator op, ns::StringCompareOptions options, ns::String pattern)
        : key_(std::move(key)), operator_(op), options_(options), pattern_(std::move(pattern)) {}

    ns::String key_;
    Operator operator_;
    ns::StringCompareOptions options_;
    ns::String pattern_;
};

}  // namespace svc
