// Evaluation of predicates in memory, and their written-back format.
#include "Platform/Foundation/Predicates/Predicate.hpp"

#include "Platform/Foundation/Values/Format.hpp"
#include "Platform/Foundation/Predicates/PredicateNode.hpp"
#include "Platform/Foundation/Predicates/SortDescriptor.hpp"

#include <unicode/normalizer2.h>
#include <unicode/regex.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <cmath>
#include <optional>

namespace ns {

namespace {

using Node = Predicate::Node;
using Operator = PredicateOperator;

// With both flags off, strings are compared by their exact UTF-16 units.
struct Options {
    bool caseInsensitive = false;
    bool diacriticInsensitive = false;
};

// Diacritics are removed by decomposing and dropping the combining marks;
// case is folded with Unicode's full folding.
std::u16string fold(const String& s, Options options) {
    if (!options.caseInsensitive && !options.diacriticInsensitive) return s.utf16();
    // This wraps the string's own buffer without copying it, so the string must outlive the text;
    // ICU makes a copy once the text is modified.
    icu::UnicodeString text(false, s.utf16().data(), static_cast<int32_t>(s.utf16().size()));
    UErrorCode status = U_ZERO_ERROR;
    if (options.diacriticInsensitive) {
        const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
        // If the normalizer is not available the text goes on with its diacritics.
        if (U_SUCCESS(status)) {
            icu::UnicodeString decomposed = nfd->normalize(text, status);
            // "é" decomposes to "e" and a combining accent, and the accent is dropped. The loop
            // goes by UTF-16 unit; surrogate halves are not in the mark category, so pairs stay
            // whole.
            icu::UnicodeString stripped;
            for (int32_t i = 0; i < decomposed.length(); ++i)
                if (u_charType(decomposed.charAt(i)) != U_NON_SPACING_MARK) stripped.append(decomposed.charAt(i));
            text = stripped;
        }
    }
    // Full folding can change the length: "ß" becomes "ss", so "Straße" and "STRASSE" compare
    // equal.
    if (options.caseInsensitive) text.foldCase();
    return std::u16string(text.getBuffer(), static_cast<size_t>(text.length()));
}

// -1, 0, 1, or nothing when the two values have no order.
std::optional<int> order(const Id& a, const Id& b, Options options) {
    // Both sides must be of the same kind. A number and a string, such as 1 and "1", reach the end
    // and have no order.
    if (a.isNumber() && b.isNumber()) {
        double x = a.doubleValue(), y = b.doubleValue();
        if (std::isnan(x) || std::isnan(y)) return std::nullopt;  // NaN has no order
        // The doubles above serve the NaN test alone; the values themselves are compared, not
        // their conversions.
        return static_cast<int>(compareNumbers(a, b));
    }
    if (a.string() && b.string()) {
        // The order follows UTF-16 units and not a language's sorting rules, so "Z" comes before
        // "a" unless case is ignored.
        int c = fold(*a.string(), options).compare(fold(*b.string(), options));
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    if (a.date() && b.date()) return *a.date() < *b.date() ? -1 : (*b.date() < *a.date() ? 1 : 0);
    return std::nullopt;
}

bool equal(const Id& a, const Id& b, Options options) {
    if (a.string() && b.string()) return fold(*a.string(), options) == fold(*b.string(), options);
    // An empty optional never equals 0, so NaN is equal to nothing, not even to itself.
    if (a.isNumber() && b.isNumber()) return order(a, b, options) == 0;
    return a.isEqual(b);
}

// '*' matches any run, '?' one code unit, '\' makes the next one literal;
// everything else (also '%' and '_') stands for itself.
bool like(std::u16string_view text, std::u16string_view pattern) {
    // Greedy matching that remembers the last star: starP is its place in the pattern and starT
    // the text position where its run currently ends. With "aXbc" and "a*c" the star starts with
    // an empty run at X; "c" fails on X and then on b, each failure lengthens the run by one, and
    // "c" then matches the last unit.
    size_t t = 0, p = 0, starP = std::u16string_view::npos, starT = 0;
    while (t < text.size()) {
        // An escaped star does not get here, because p then stands on the backslash and both units
        // are consumed together.
        if (p < pattern.size() && pattern[p] == u'*') {
            starP = p++;
            starT = t;
            continue;
        }
        if (p < pattern.size()) {
            char16_t pc = pattern[p];
            // A backslash at the very end of the pattern has nothing to escape and stands for
            // itself.
            bool escaped = pc == u'\\' && p + 1 < pattern.size();
            if (escaped) pc = pattern[p + 1];
            if ((!escaped && pc == u'?') || pc == text[t]) {
                p += escaped ? 2 : 1;
                ++t;
                continue;
            }
        }
        if (starP == std::u16string_view::npos) return false;
        // Retries right after the last star with its run one unit longer. Going back to earlier
        // stars is not needed, since the last one can take up whatever they would have.
        p = starP + 1;
        t = ++starT;
    }
    while (p < pattern.size() && pattern[p] == u'*') ++p;
    // The text is used up here, so what is left of the pattern may only have been stars.
    return p == pattern.size();
}

bool matches(const std::u16string& text, const std::u16string& pattern, Options options) {
    UErrorCode status = U_ZERO_ERROR;
    uint32_t flags = options.caseInsensitive ? UREGEX_CASE_INSENSITIVE : 0;
    icu::UnicodeString icuPattern(false, pattern.data(), static_cast<int32_t>(pattern.size()));
    std::unique_ptr<icu::RegexPattern> compiled(icu::RegexPattern::compile(icuPattern, flags, status));
    // A pattern that does not compile simply matches nothing. This must be checked before the
    // compiled pattern is used, as it may be null.
    if (U_FAILURE(status)) return false;
    icu::UnicodeString icuText(false, text.data(), static_cast<int32_t>(text.size()));
    std::unique_ptr<icu::RegexMatcher> matcher(compiled->matcher(icuText, status));
    if (U_FAILURE(status)) return false;
    // The whole text has to match, not a part of it: "b+" does not match "abb".
    bool result = matcher->matches(status);
    return U_SUCCESS(status) && result;
}

bool compareValues(const Id& left, const Id& right, Operator op, Options options) {
    switch (op) {
    case Operator::Equal: return equal(left, right, options);
    // The plain opposite of equal, so values of different kinds, and NaN against itself, count as
    // not equal.
    case Operator::NotEqual: return !equal(left, right, options);
    // Values without an order make all four ordering operators false, so for nil and 1 both "<"
    // and ">=" fail.
    case Operator::Less: { auto o = order(left, right, options); return o && *o < 0; }
    case Operator::LessOrEqual: { auto o = order(left, right, options); return o && *o <= 0; }
    case Operator::Greater: { auto o = order(left, right, options); return o && *o > 0; }
    case Operator::GreaterOrEqual: { auto o = order(left, right, options); return o && *o >= 0; }
    case Operator::In:
        if (auto items = right.array()) {
            for (const Id& item : *items)
                if (equal(left, item, options)) return true;
            return false;
        }
        // Looks through the dictionary's values, not its keys.
        if (auto dictionary = right.dictionary()) {
            for (const auto& [key, value] : *dictionary)
                if (equal(left, value, options)) return true;
            return false;
        }
        // For two strings the sides are swapped: "b" IN "abc" is answered as "abc" CONTAINS "b".
        if (left.string() && right.string()) return compareValues(right, left, Operator::Contains, options);
        return false;
    case Operator::Contains:
        // An array on the left is searched for an equal element; anything else goes on to the
        // substring test below.
        if (auto items = left.array()) {
            for (const Id& item : *items)
                if (equal(item, right, options)) return true;
            return false;
        }
        [[fallthrough]];
    case Operator::Like:
    case Operator::BeginsWith:
    case Operator::EndsWith:
    case Operator::Matches: {
        // Nil or a number on either side gives false here; nothing is converted to a string.
        if (!left.string() || !right.string()) return false;
        // A regular expression keeps its case (case folding would turn \S into \s);
        // the matcher ignores case itself.
        Options folding = op == Operator::Matches ? Options{false, options.diacriticInsensitive} : options;
        // Text and pattern are folded in the same way, so the operators below can compare plain
        // units. An empty pattern is found in any text by the prefix, suffix and substring tests.
        std::u16string text = fold(*left.string(), folding), pattern = fold(*right.string(), folding);
        switch (op) {
        case Operator::Like: return like(text, pattern);
        case Operator::BeginsWith: return text.starts_with(pattern);
        case Operator::EndsWith: return text.ends_with(pattern);
        case Operator::Contains: return text.find(pattern) != std::u16string::npos;
        // Diacritics have already been removed from both strings if asked for, so only the case
        // flag is passed on.
        default: return matches(text, pattern, {options.caseInsensitive, false});
        }
    }
    }
    return false;
}

Id evaluateExpression(const PredicateExpression& e, const Id& object, const KeyValueReader& reader) {
    switch (e.kind) {
    case PredicateExpression::Kind::Constant: return e.constant;
    case PredicateExpression::Kind::KeyPath: return valueForKeyPath(object, e.keyPath, reader);
    case PredicateExpression::Kind::Aggregate: {
        Array items;
        // Each item is evaluated against the same object, so a list may mix constants and key
        // paths.
        for (const auto& item : e.items) items.push_back(evaluateExpression(item, object, reader));
        return Id(std::move(items));
    }
    }
    return Id();
}

// Walks the tree and stops at the first child that decides an And or an Or, so the reader is not
// called for the rest. With no children, And is true and Or is false.
bool evaluate(const Node& node, const Id& object, const KeyValueReader& reader) {
    switch (node.kind) {
    case Node::Kind::True: return true;
    case Node::Kind::False: return false;
    case Node::Kind::And:
        for (const auto& child : node.children)
            if (!evaluate(*child, object, reader)) return false;
        return true;
    case Node::Kind::Or:
        for (const auto& child : node.children)
            if (evaluate(*child, object, reader)) return true;
        return false;
    // A Not node must have a child. As a comparison without an order is false, its negation is
    // true: NOT (x < 1) holds when x is nil.
    case Node::Kind::Not: return !evaluate(*node.children.front(), object, reader);
    case Node::Kind::Comparison:
        return compareValues(evaluateExpression(node.left, object, reader), evaluateExpression(node.right, object, reader),
                             node.op, {node.caseInsensitive, node.diacriticInsensitive});
    }
    return false;
}

String expressionFormat(const PredicateExpression& e) {
    switch (e.kind) {
    case PredicateExpression::Kind::KeyPath: return e.keyPath;
    case PredicateExpression::Kind::Aggregate: {
        std::vector<String> parts;
        for (const auto& item : e.items) parts.push_back(expressionFormat(item));
        return stringWithFormat("{%@}", String::componentsJoinedByString(parts, u", "));
    }
    case PredicateExpression::Kind::Constant:
        if (e.constant.isNil()) return u"nil";
        if (auto s = e.constant.string()) {
            // Backslashes are doubled first; done after the quotes, this would also double the
            // backslashes just added. The text a"b is written as "a\"b".
            String escaped = s->stringByReplacingOccurrencesOfString_withString(u"\\", u"\\\\")
                                 .stringByReplacingOccurrencesOfString_withString(u"\"", u"\\\"");
            return stringWithFormat("\"%@\"", escaped);
        }
        return e.constant.description();
    }
    return String();
}

String nodeFormat(const Node& node, bool nested) {
    // Indexed by the operator's numeric value, so the entries must stay in the order of the
    // PredicateOperator enumerators.
    static const char16_t* const operators[] = {u"==", u"!=", u"<", u"<=", u">", u">=", u"LIKE", u"BEGINSWITH",
                                                u"ENDSWITH", u"CONTAINS", u"IN", u"MATCHES"};
    switch (node.kind) {
    case Node::Kind::True: return u"TRUEPREDICATE";
    case Node::Kind::False: return u"FALSEPREDICATE";
    // The child is formatted as nested so that a compound keeps its parentheses: NOT (a == 1 AND b
    // == 2). Without them NOT would apply to the first comparison alone.
    case Node::Kind::Not: return stringWithFormat("NOT %@", nodeFormat(*node.children.front(), true));
    case Node::Kind::And:
    case Node::Kind::Or: {
        std::vector<String> parts;
        for (const auto& child : node.children) parts.push_back(nodeFormat(*child, true));
        String joined = String::componentsJoinedByString(parts, node.kind == Node::Kind::And ? u" AND " : u" OR ");
        // Only the outermost compound goes without parentheses; inner ones keep them so that the
        // grouping can be read back.
        return nested ? stringWithFormat("(%@)", joined) : joined;
    }
    case Node::Kind::Comparison: {
        String modifiers = node.caseInsensitive && node.diacriticInsensitive ? u"[cd]"
                           : node.caseInsensitive                            ? u"[c]"
                           : node.diacriticInsensitive                       ? u"[d]"
                                                                             : u"";
        // The modifiers follow the operator with no space, as in name CONTAINS[cd] "x".
        return stringWithFormat("%@ %@%@ %@", expressionFormat(node.left), String(operators[static_cast<int>(node.op)]),
                                modifiers, expressionFormat(node.right));
    }
    }
    return String();
}

}  // namespace

PredicatePtr Predicate::predicateWithFormat_argumentArray(const String& format, const Array& arguments) {
    return std::make_shared<const Predicate>(parsePredicateFormat(format, arguments));
}

// Builds a single constant node directly, without going through the format parser.
PredicatePtr Predicate::predicateWithValue(bool value) {
    auto node = std::make_shared<Node>();
    node->kind = value ? Node::Kind::True : Node::Kind::False;
    return std::make_shared<const Predicate>(node);
}

bool Predicate::evaluateWithObject_reader(const Id& object, const KeyValueReader& reader) const {
    return evaluate(*root_, object, reader);
}

// The root is not nested, so a compound at the top is written without outer parentheses.
String Predicate::predicateFormat() const { return nodeFormat(*root_, false); }

// Matching items keep their order and duplicates, and the input array is left as it is.
Array filteredArrayUsingPredicate(const Array& array, const Predicate& predicate, const KeyValueReader& reader) {
    Array result;
    for (const Id& item : array)
        if (predicate.evaluateWithObject_reader(item, reader)) result.push_back(item);
    return result;
}

}  // namespace ns
