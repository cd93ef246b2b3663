/*
 * Turns the search field's text into a bounded regular expression, then runs it over a text to
 * collect ranges. The field text is either escaped as a literal or, after its prefix, used as the
 * pattern itself, and both go through the same compile step. Callers need to look at the compiled
 * expression before searching, since it is null when the pattern is invalid. Failures travel as an
 * enum value plus an offset, which describe turns into a message.
 */
#include "Accessory/TextSearch/VLNAccessorySearchPattern.hpp"

#include "Platform/Foundation/Values/Format.hpp"

namespace VLNAccessorySearchPattern {

namespace {

const ns::String kGrepPrefix = u"grep:";

}  // namespace

bool isGrep(const ns::String& fieldText) {
    // The strict comparison leaves a bare "grep:" to be searched for literally, so patternFor
    // never cuts out an empty expression.
    return fieldText.length() > kGrepPrefix.length() && fieldText.lowercaseString().hasPrefix(kGrepPrefix);
}

ns::String patternFor(const ns::String& fieldText, bool entireWord) {
    if (isGrep(fieldText)) return fieldText.substringFromIndex(kGrepPrefix.length());
    ns::String literal = ns::RegularExpression::escapedPatternForString(fieldText);
    // Without the length check an empty field would become "\b\b", which finds an empty hit at
    // every word boundary.
    if (entireWord && literal.length() > 0) return ns::stringWithFormat("\\b%@\\b", literal);
    return literal;
}

ns::RegularExpressionOptions optionsFor(const VLNAccessorySearchOptions& options) {
    auto flags = static_cast<ns::RegularExpressionOptions>(0);
    if (!options.caseSensitive) flags = flags | ns::RegularExpressionCaseInsensitive;
    // Escaped text holds no live anchors, so this only changes a "grep:" pattern, where "^" and
    // "$" then match at each line.
    if (options.entireWord) flags = flags | ns::RegularExpressionAnchorsMatchLines;
    return flags;
}

Compiled compile(const ns::String& fieldText, const VLNAccessorySearchOptions& options) {
    Compiled out;
    ns::ErrorPtr error;
    out.expression = ns::RegularExpression::regularExpressionWithPattern_options_error(
        patternFor(fieldText, options.entireWord), optionsFor(options), &error);
    if (!out.expression) {
        out.failure = VLNAccessorySearchFailure::InvalidPattern;
        // The place counts in the field's text, prefix included.
        if (error) out.offset = error->userInfo().objectForKey(ns::RegularExpressionErrorOffsetKey).integerValue();
        // The prefix is 5 units long, so an error at 3 in the pattern is reported as 8.
        if (isGrep(fieldText)) out.offset += kGrepPrefix.length();
        return out;
    }
    out.expression->setMatchLimits(cTimeLimitSteps, cStackLimitBytes);
    return out;
}

Hits hits(const ns::RegularExpression& expression, const ns::String& text, bool entireWord) {
    Hits out;
    const ns::Integer length = text.length();
    bool cutShort = false;
    auto collect = [&](ns::MatchingOptions options, ns::Range range, bool firstOnly) {
        expression.enumerateMatchesInString_options_range_usingBlock(
            text, static_cast<ns::MatchingOptions>(options | ns::MatchingReportCompletion), range,
            [&](const ns::TextCheckingResult* result, ns::MatchingFlags flags, bool* stop) {
                // A call without a result is the completion report, whose flags tell whether the
                // engine gave up.
                if (!result) {
                    cutShort = flags & ns::MatchingInternalError;
                    return;
                }
                out.ranges.push_back(result->range());
                if (firstOnly) *stop = true;
            });
    };
    if (!entireWord) {
        collect(static_cast<ns::MatchingOptions>(0), {0, length}, false);
    } else {
        // Word boundaries look across the start of each later search. The
        // search after an empty hit starts past the whole character: started
        // between the halves of a surrogate pair, the engine begins again at
        // the pair and finds the same empty hit for ever.
        const std::u16string_view units = text.view();
        const auto isPair = [&](ns::Integer at) {
            return at + 1 < length && units[size_t(at)] >= 0xD800 && units[size_t(at)] <= 0xDBFF &&
                   units[size_t(at) + 1] >= 0xDC00 && units[size_t(at) + 1] <= 0xDFFF;
        };
        ns::Integer start = 0;
        // A start equal to the length is still searched, as an empty hit may lie at the text's
        // end.
        while (start <= length && !cutShort) {
            const size_t before = out.ranges.size();
            collect(ns::MatchingWithTransparentBounds, {start, length - start}, true);
            if (out.ranges.size() == before) break;
            const ns::Range hit = out.ranges.back();
            if (hit.location < start) {  // never a hit before the search's start
                out.ranges.pop_back();
                start += isPair(start) ? 2 : 1;
                continue;
            }
            // A hit {3, 4} continues at 7; an empty one at 5 continues at 6, or at 7 when a
            // surrogate pair begins there.
            start = hit.max() + (hit.length != 0 ? 0 : isPair(hit.max()) ? 2 : 1);
        }
    }
    if (cutShort) {
        out.ranges.clear();
        out.failure = VLNAccessorySearchFailure::TooSlow;
    }
    return out;
}

ns::String describe(VLNAccessorySearchFailure failure, ns::Integer offset) {
    switch (failure) {
    case VLNAccessorySearchFailure::InvalidPattern: return ns::stringWithFormat("invalid pattern at offset %ld", offset);
    case VLNAccessorySearchFailure::TooSlow: return u"pattern too slow";
    case VLNAccessorySearchFailure::None: break;
    }
    return {};
}

}  // namespace VLNAccessorySearchPattern
