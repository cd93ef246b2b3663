/*
 * Turns a fixed set of format strings into a predicate and tests text against it.
 * predicateWithFormat looks the format up in a table and keeps that row's operator and compare
 * options together with the key and the pattern. evaluateWithObject reads the attribute named by
 * the key and hands its text to matches, which either compares whole strings or runs a wildcard
 * match. predicateFormat goes the other way and rebuilds a readable form from the stored parts.
 */
#include "Platform/Services/MetadataPredicate.hpp"

#include "Platform/Foundation/Format.hpp"
#include "Platform/Services/MetadataItem.hpp"

#include <vector>

namespace svc {

namespace {

struct FormatRow {
    const char* format;
    MetadataPredicate::Operator op;
    ns::StringCompareOptions options;
};

constexpr ns::StringCompareOptions kExact = static_cast<ns::StringCompareOptions>(0);

const FormatRow kFormats[] = {
    {"%K LIKE %@", MetadataPredicate::Operator::Like, kExact},
    {"%K LIKE[c] %@", MetadataPredicate::Operator::Like, ns::CaseInsensitiveSearch},
    {"%K LIKE[d] %@", MetadataPredicate::Operator::Like, ns::DiacriticInsensitiveSearch},
    {"%K LIKE[cd] %@", MetadataPredicate::Operator::Like, ns::CaseInsensitiveSearch | ns::DiacriticInsensitiveSearch},
    {"%K == %@", MetadataPredicate::Operator::Equal, kExact},
    {"%K ==[c] %@", MetadataPredicate::Operator::Equal, ns::CaseInsensitiveSearch},
    {"%K ==[d] %@", MetadataPredicate::Operator::Equal, ns::DiacriticInsensitiveSearch},
    {"%K ==[cd] %@", MetadataPredicate::Operator::Equal, ns::CaseInsensitiveSearch | ns::DiacriticInsensitiveSearch},
};

const char* modifierText(ns::StringCompareOptions options) {
    const bool c = options & ns::CaseInsensitiveSearch, d = options & ns::DiacriticInsensitiveSearch;
    return c && d ? "[cd]" : c ? "[c]" : d ? "[d]" : "";
}

}  // namespace

std::optional<MetadataPredicate> MetadataPredicate::predicateWithFormat(const ns::String& format, const ns::String& key,
                                                                        const ns::Id& value) {
    const ns::String* pattern = value.string();
    if (!pattern) return std::nullopt;
    // The format has to equal a row exactly, so "%K LIKE[dc] %@" or a doubled space finds nothing
    // and yields nil.
    for (const FormatRow& row : kFormats) {
        if (format == ns::String(row.format)) return MetadataPredicate(key, row.op, row.options, *pattern);
    }
    return std::nullopt;
}

bool MetadataPredicate::matches(const ns::String& candidate) const {
    // Wraps each unit in a string of its own so that the compare options apply to it. A letter
    // followed by a combining mark is therefore two separate comparisons.
    auto same = [this](char16_t a, char16_t b) {
        if (a == b) return true;
        if (options_ == kExact) return false;
        return ns::String(std::u16string(1, a)).compare(ns::String(std::u16string(1, b)), options_) == ns::OrderedSame;
    };
    if (operator_ == Operator::Equal) {
        return options_ == kExact ? candidate == pattern_ : candidate.compare(pattern_, options_) == ns::OrderedSame;
    }
    // Wildcard matching over code units: matched[j] says whether the first i
    // units of the candidate match the first j units of the pattern.
    const std::u16string& text = candidate.utf16();
    const std::u16string& glob = pattern_.utf16();
    // Only the rows for i - 1 and i are kept, so memory grows with the pattern and not with the
    // text.
    std::vector<char> matched(glob.size() + 1, 0), next(glob.size() + 1, 0);
    matched[0] = 1;
    // Against empty text only leading stars can match: for "**a" entries 0 to 2 are set and entry
    // 3 stays 0.
    for (size_t j = 1; j <= glob.size() && glob[j - 1] == u'*'; ++j) matched[j] = 1;
    for (size_t i = 1; i <= text.size(); ++i) {
        // Entry 0 has to be 0 from here on, because an empty pattern does not match text that has
        // units.
        next.assign(glob.size() + 1, 0);
        for (size_t j = 1; j <= glob.size(); ++j) {
            const char16_t p = glob[j - 1];
            // A star stands for nothing (next[j - 1]) or takes in one more unit (matched[j]). With
            // "a*" and "ab", the unit "a" sets entries 1 and 2; at "b" entry 1 drops to 0 while
            // entry 2 stays set through matched[2], so the text matches.
            if (p == u'*') next[j] = next[j - 1] || matched[j];
            else if (p == u'?') next[j] = matched[j - 1];
            else next[j] = matched[j - 1] && same(text[i - 1], p);
        }
        matched.swap(next);
    }
    return matched[glob.size()];
}

bool MetadataPredicate::evaluateWithObject(const MetadataItem& item) const {
    const ns::Id value = item.valueForAttribute(key_);
    const ns::String* text = value.string();
    return text && matches(*text);
}

ns::String MetadataPredicate::predicateFormat() const {
    return ns::stringWithFormat("%@ %s%s \"%@\"", key_, operator_ == Operator::Like ? "LIKE" : "==",
                                modifierText(options_), pattern_);
}

}  // namespace svc
