// Regular expressions over ICU's regex engine. A compiled pattern is shared;
// every search opens its own matcher, so one expression serves many threads.
#include "Platform/Foundation/Text/RegularExpression.hpp"

#include "Platform/Foundation/Values/Exception.hpp"
#include "Platform/Foundation/Text/ICUBridge.hpp"

#include <unicode/regex.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <cstdint>

namespace ns {

// Runs patterns through ICU and hands out matches as lists of UTF-16 ranges. Each search ends up
// in enumerateMatchesInString_options_range_work_usingBlock; listing, counting and first-match
// calls differ in the block they pass, and replacing builds its text from the list. The limits are
// read when a search starts: ICU's time limit bounds the whole search, while two callbacks sharing
// a budget local to that search bound each attempt. The limits are plain fields, so set them
// before sharing the expression between threads.
struct RegularExpression::Compiled {
    std::unique_ptr<icu::RegexPattern> pattern;
};

Range TextCheckingResult::rangeAtIndex(Integer index) const {
    // A pattern with two groups has three ranges, so indexes 0 to 2 are accepted.
    if (index < 0 || index >= numberOfRanges()) {
        Exception::raise(NSRangeException, stringWithFormat("-[NSTextCheckingResult rangeAtIndex:]: index %ld beyond "
                                                            "bounds [0 .. %ld]",
                                                            index, numberOfRanges() - 1));
    }
    return ranges_[static_cast<size_t>(index)];
}

RegularExpression::RegularExpression(String pattern, RegularExpressionOptions options,
                                     std::unique_ptr<Compiled> compiled)
    : pattern_(std::move(pattern)), options_(options), compiled_(std::move(compiled)) {}
// Defined here because destroying the unique_ptr needs the complete Compiled type, which the
// header only declares.
RegularExpression::~RegularExpression() = default;

namespace {


// The options have their own bit values, which differ from ICU's, so each is translated by itself
// and a plain cast would set the wrong flags.
uint32_t icuFlags(RegularExpressionOptions options) {
    uint32_t flags = 0;
    if (options & RegularExpressionCaseInsensitive) flags |= UREGEX_CASE_INSENSITIVE;
    if (options & RegularExpressionAllowCommentsAndWhitespace) flags |= UREGEX_COMMENTS;
    if (options & RegularExpressionIgnoreMetacharacters) flags |= UREGEX_LITERAL;
    if (options & RegularExpressionDotMatchesLineSeparators) flags |= UREGEX_DOTALL;
    if (options & RegularExpressionAnchorsMatchLines) flags |= UREGEX_MULTILINE;
    if (options & RegularExpressionUseUnixLineSeparators) flags |= UREGEX_UNIX_LINES;
    if (options & RegularExpressionUseUnicodeWordBoundaries) flags |= UREGEX_UWORD;
    return flags;
}

// Reads the matcher's current match, so it has to run after a successful find and before the next
// one.
TextCheckingResult resultOf(const icu::RegexMatcher& matcher) {
    UErrorCode status = U_ZERO_ERROR;
    std::vector<Range> ranges;
    // groupCount leaves out group 0, the whole match, hence the inclusive bound.
    for (int32_t group = 0; group <= matcher.groupCount(); ++group) {
        int32_t start = matcher.start(group, status);
        int32_t end = matcher.end(group, status);
        // ICU gives a start of -1 for a group that took no part. It still gets an entry, so that
        // an index in the list stays equal to the group number.
        ranges.push_back(start < 0 || U_FAILURE(status) ? Range::none() : Range{start, end - start});
    }
    return TextCheckingResult(std::move(ranges));
}

// ICU counts the place of a fault in code points from the start of its line
// (lines from 1), or from the pattern's start when it gives no line.
Integer parseErrorOffset(const String& pattern, const UParseError& parseError) {
    const std::u16string_view units = pattern.view();
    size_t at = 0;
    // Stops just past the newline that ends the line before the fault. With no line given, nothing
    // is skipped and the offset counts from the pattern's start.
    for (int32_t line = 1; line < parseError.line && at < units.size(); ++at)
        if (units[at] == u'\n') ++line;
    for (int32_t points = 0; points < parseError.offset && at < units.size(); ++points)
        at += (U16_IS_LEAD(units[at]) && at + 1 < units.size() && U16_IS_TRAIL(units[at + 1])) ? 2 : 1;
    return static_cast<Integer>(at);
}

// The work a search with a time bound is allowed: `perAttempt` engine steps
// for one match attempt at one start position, however many attempts the
// search makes. A pattern that backtracks without end spends them in one
// attempt; a pattern that is linear in the text never comes near them.
struct SearchBudget {
    int32_t perAttempt = 0;
    int32_t steps = 0;           // the engine's count, as last reported
    int32_t attemptStart = 0;    // the count when the current attempt began
    int32_t longestAttempt = 0;  // the most steps an attempt took
};

// ICU calls this as its step count grows, and a false return makes it abandon the search with a
// failing status. The count runs on over the whole search, so the attempt's share is a difference:
// with 100 steps allowed and an attempt begun at 250, step 350 passes and 351 stops.
UBool onMatchSteps(const void* context, int32_t steps) {
    // ICU passes the context as const, but the budget behind it is a plain local of the search, so
    // writing to it is allowed.
    auto* budget = static_cast<SearchBudget*>(const_cast<void*>(context));
    budget->steps = steps;
    budget->longestAttempt = std::max(budget->longestAttempt, steps - budget->attemptStart);
    return steps - budget->attemptStart <= budget->perAttempt;
}

// Called as ICU moves on to another start position. Steps taken so far then stop counting against
// the attempt, which is what keeps a long search made of short attempts within perAttempt.
UBool onFindProgress(const void* context, int64_t /*matchIndex*/) {
    auto* budget = static_cast<SearchBudget*>(const_cast<void*>(context));
    budget->attemptStart = budget->steps;
    return true;
}

// The whole search gets one more step per so many units of its range, so
// that a pattern whose every attempt is short but reads far (quadratic in
// the text) still ends, while a linear one (a step per several thousand
// units for a word pattern) never meets the bound, whatever the text's size.
constexpr Integer cUnitsPerExtraStep = 256;

}  // namespace

void RegularExpression::setMatchLimits(int32_t timeSteps, int32_t stackBytes) {
    // Zero and negative values are both stored as 0, which the searches read as no bound.
    timeLimit_ = timeSteps > 0 ? timeSteps : 0;
    stackLimit_ = stackBytes > 0 ? stackBytes : 0;
}

std::shared_ptr<RegularExpression> RegularExpression::regularExpressionWithPattern_options_error(
    const String& pattern, RegularExpressionOptions options, ErrorPtr* error) {
    UParseError parseError{};
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexPattern> compiled(
        icu::RegexPattern::compile(detail::icuCopy(pattern.view()),
                                   icuFlags(options), parseError, status));
    if (U_FAILURE(status) || !compiled) {
        // The caller may pass null for the error and learn of the failure from the null result
        // alone.
        if (error) {
            *error = Error::errorWithDomain_code_userInfo(
                NSCocoaErrorDomain, NSFormattingError,
                Dictionary{{NSLocalizedDescriptionKey,
                            Id(stringWithFormat("The value “%@” is invalid.", pattern))},
                           {u"NSInvalidValue", Id(pattern)},
                           {RegularExpressionErrorOffsetKey, Id(parseErrorOffset(pattern, parseError))}});
        }
        return nullptr;
    }
    auto parts = std::make_unique<Compiled>();
    parts->pattern = std::move(compiled);
    // The constructor is private, so std::make_shared could not reach it.
    return std::shared_ptr<RegularExpression>(new RegularExpression(pattern, options, std::move(parts)));
}

// Opens a matcher without text just to ask for the count. Group 0 is left out: "(a)(b)" gives 2. A
// matcher that cannot be opened gives 0 too.
Integer RegularExpression::numberOfCaptureGroups() const {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(compiled_->pattern->matcher(status));
    return U_SUCCESS(status) ? matcher->groupCount() : 0;
}

Integer RegularExpression::searchStepLimit(Integer rangeLength) const {
    // With a limit of 100, a range of 25,600 units allows 100 + 25,600 / 256 = 200 steps, and a
    // range under 256 units adds none. The cap keeps the sum within the 32-bit value that ICU
    // takes.
    return timeLimit_ > 0 ? std::min<Integer>(timeLimit_ + rangeLength / cUnitsPerExtraStep, INT32_MAX) : 0;
}

void RegularExpression::enumerateMatchesInString_options_range_usingBlock(const String& string,
                                                                          MatchingOptions options, Range range,
                                                                          const MatchBlock& block) const {
    enumerateMatchesInString_options_range_work_usingBlock(string, options, range, nullptr, block);
}

void RegularExpression::enumerateMatchesInString_options_range_work_usingBlock(const String& string,
                                                                               MatchingOptions options, Range range,
                                                                               MatchWork* work,
                                                                               const MatchBlock& block) const {
    checkRange(range, string.length(), "enumerateMatchesInString:options:range:usingBlock:");
    UErrorCode status = U_ZERO_ERROR;
    // The matcher keeps a reference to this object, so it must be a named local declared before
    // the matcher and destroyed after it.
    const icu::UnicodeString text = detail::icuAlias(string.view());
    std::unique_ptr<icu::RegexMatcher> matcher(compiled_->pattern->matcher(text, status));
    // Without a matcher the block gets no call at all, not even for completion, and work is left
    // untouched.
    if (U_FAILURE(status)) return;
    SearchBudget budget{timeLimit_};
    // The callbacks are installed only for a bounded search, so an unbounded one reports 0 for
    // both work figures.
    if (timeLimit_ > 0) {
        matcher->setTimeLimit(static_cast<int32_t>(searchStepLimit(range.length)), status);
        matcher->setMatchCallback(onMatchSteps, &budget, status);
        matcher->setFindProgressCallback(onFindProgress, &budget, status);
    }
    if (stackLimit_ > 0) matcher->setStackLimit(stackLimit_, status);
    // Must follow setStackLimit, which resets the matcher and would drop a region set earlier.
    matcher->region(range.location, range.max(), status);
    // Transparent bounds let lookaround and word boundaries see the text outside the range.
    matcher->useTransparentBounds(options & MatchingWithTransparentBounds);
    // Anchoring bounds make "^" and "$" match at the ends of the range. They are on by default and
    // the option turns them off, hence the negation.
    matcher->useAnchoringBounds(!(options & MatchingWithoutAnchoringBounds));
    bool stop = false;
    if (options & MatchingAnchored) {
        // Matches must follow one another from the range start without gaps.
        Integer expected = range.location;
        while (!stop && matcher->find(status) && U_SUCCESS(status)) {
            TextCheckingResult result = resultOf(*matcher);
            // For "\d" in "12a3", the matches at 0 and 1 are reported; the next lies at 3 where 2
            // was expected, so the search ends.
            if (result.range().location != expected) break;
            expected = result.range().max();
            block(&result, static_cast<MatchingFlags>(0), &stop);
            // After an empty match, find moves ahead by at least one unit, so no later match could
            // start at the expected place.
            if (result.range().length == 0) break;
        }
    } else {
        // Testing stop first avoids another search once the block has asked to end. A search that
        // meets a limit leaves the loop through the failing status.
        while (!stop && matcher->find(status) && U_SUCCESS(status)) {
            TextCheckingResult result = resultOf(*matcher);
            block(&result, static_cast<MatchingFlags>(0), &stop);
        }
    }
    // Filled in before the completion call, so that the block can already read the figures there.
    if (work) *work = {budget.steps, budget.longestAttempt};
    // A block that stopped the search itself gets no completion call.
    if (!stop && (options & MatchingReportCompletion)) {
        MatchingFlags flags = MatchingCompleted;
        // hitEnd means that the last attempt reached the end of its input, so more text might have
        // changed its outcome.
        if (matcher->hitEnd()) flags = static_cast<MatchingFlags>(flags | MatchingHitEnd);
        if (U_FAILURE(status)) flags = static_cast<MatchingFlags>(flags | MatchingInternalError);
        // The completion call carries no result, so a block that asks for it must check for null.
        block(nullptr, flags, &stop);
    }
}

std::vector<TextCheckingResult> RegularExpression::matchesInString_options_range(const String& string,
                                                                                 MatchingOptions options,
                                                                                 Range range) const {
    std::vector<TextCheckingResult> results;
    // Completion reports are masked out because this block reads through the result pointer, which
    // is null in that call.
    enumerateMatchesInString_options_range_usingBlock(
        string, static_cast<MatchingOptions>(options & ~MatchingReportCompletion), range,
        [&](const TextCheckingResult* result, MatchingFlags, bool*) { results.push_back(*result); });
    return results;
}

Integer RegularExpression::numberOfMatchesInString_options_range(const String& string, MatchingOptions options,
                                                                 Range range) const {
    Integer count = 0;
    // A completion call would be counted as one more match, so the option is masked out here.
    enumerateMatchesInString_options_range_usingBlock(
        string, static_cast<MatchingOptions>(options & ~MatchingReportCompletion), range,
        [&](const TextCheckingResult*, MatchingFlags, bool*) { ++count; });
    return count;
}

std::optional<TextCheckingResult> RegularExpression::firstMatchInString_options_range(const String& string,
                                                                                      MatchingOptions options,
                                                                                      Range range) const {
    std::optional<TextCheckingResult> first;
    // Masked as in the other searches: when nothing matches, a completion call would bring a null
    // result to the block. Setting stop spares the search for further matches.
    enumerateMatchesInString_options_range_usingBlock(
        string, static_cast<MatchingOptions>(options & ~MatchingReportCompletion), range,
        [&](const TextCheckingResult* result, MatchingFlags, bool* stop) {
            first = *result;
            *stop = true;
        });
    return first;
}

Range RegularExpression::rangeOfFirstMatchInString_options_range(const String& string, MatchingOptions options,
                                                                 Range range) const {
    auto first = firstMatchInString_options_range(string, options, range);
    return first ? first->range() : Range::none();
}

String RegularExpression::replacementStringForResult_inString_offset_template(const TextCheckingResult& result,
                                                                              const String& string, Integer offset,
                                                                              const String& templ) const {
    // Group references follow the template rules: "$n" takes as many digits
    // as name an existing group, "${n}" names one explicitly, "\" escapes.
    const auto& t = templ.utf16();
    std::u16string out;
    auto groupText = [&](Integer group) {
        // A reference to a group that does not exist inserts nothing, and neither does a group
        // that took no part in the match.
        if (group >= result.numberOfRanges()) return;
        Range r = result.rangeAtIndex(group);
        if (r.isNotFound()) return;
        // The offset serves results whose string has shifted since the search: a group found at 5
        // with an offset of 3 is read from 8. If the shifted range falls outside the string,
        // nothing is inserted.
        r.location += offset;
        if (r.location < 0 || r.max() > string.length()) return;
        out += string.view().substr(static_cast<size_t>(r.location), static_cast<size_t>(r.length));
    };
    for (size_t i = 0; i < t.size(); ++i) {
        char16_t c = t[i];
        // A backslash at the very end has nothing to escape and is copied as it stands by the last
        // branch.
        if (c == u'\\' && i + 1 < t.size()) {
            out += t[++i];
        } else if (c == u'$' && i + 1 < t.size() && t[i + 1] == u'{') {
            size_t close = t.find(u'}', i + 2);
            if (close == std::u16string::npos) {
                // Without a closing brace the "$" is ordinary text, and the "{" is copied on the
                // next round.
                out += c;
                continue;
            }
            Integer group = 0;
            for (size_t k = i + 2; k < close; ++k) {
                if (t[k] >= u'0' && t[k] <= u'9') group = group * 10 + (t[k] - u'0');
            }
            groupText(group);
            // The loop's own increment then steps past the brace.
            i = close;
        } else if (c == u'$' && i + 1 < t.size() && t[i + 1] >= u'0' && t[i + 1] <= u'9') {
            Integer group = t[++i] - u'0';
            // Another digit is taken only while the longer number still names a range. With two
            // groups (three ranges), "$12" is group 1 followed by the text "2"; with twelve groups
            // it is group 12.
            while (i + 1 < t.size() && t[i + 1] >= u'0' && t[i + 1] <= u'9' &&
                   group * 10 + (t[i + 1] - u'0') < result.numberOfRanges()) {
                group = group * 10 + (t[++i] - u'0');
            }
            groupText(group);
        } else {
            out += c;
        }
    }
    return String(std::move(out));
}

String RegularExpression::stringByReplacingMatchesInString_options_range_withTemplate(const String& string,
                                                                                      MatchingOptions options,
                                                                                      Range range,
                                                                                      const String& templ) const {
    // Works on a copy, so the caller's string stays as it was.
    MutableString copy(string);
    replaceMatchesInString_options_range_withTemplate(copy, options, range, templ);
    return copy;
}

Integer RegularExpression::replaceMatchesInString_options_range_withTemplate(MutableString& string,
                                                                             MatchingOptions options, Range range,
                                                                             const String& templ) const {
    // The ranges of all matches refer to the text before replacement, so that text is kept whole
    // until the new one is complete.
    const String original = string;
    const auto matches = matchesInString_options_range(original, options, range);
    // Without a match the string is not written to.
    if (matches.empty()) return 0;
    std::u16string out;
    size_t cursor = 0;
    for (const auto& match : matches) {
        // Copies the text between the previous match and this one. Replacing "\d" by "#" in "a1b2"
        // appends "a", "#", "b" and "#", with the cursor going from 0 to 2 to 4.
        out.append(original.utf16(), cursor, static_cast<size_t>(match.range().location) - cursor);
        // The offset is 0 because the groups are read from the unchanged original.
        out += replacementStringForResult_inString_offset_template(match, original, 0, templ).utf16();
        cursor = static_cast<size_t>(match.range().max());
    }
    // The rest after the last match; a cursor at the end of the text appends nothing.
    out.append(original.utf16(), cursor, std::u16string::npos);
    string.setString(String(std::move(out)));
    return static_cast<Integer>(matches.size());
}

String RegularExpression::escapedPatternForString(const String& string) {
    static const std::u16string_view special = u"\\*?+[(){}^$|./";
    std::u16string out;
    for (char16_t c : string.view()) {
        // The listed characters are all ASCII, so going unit by unit cannot split a surrogate
        // pair. "a.b" becomes "a\.b".
        if (special.find(c) != std::u16string_view::npos) out += u'\\';
        out += c;
    }
    return String(std::move(out));
}

String RegularExpression::escapedTemplateForString(const String& string) {
    std::u16string out;
    for (char16_t c : string.view()) {
        // Only these two start something in a template; braces matter only after an unescaped "$".
        // "$5" becomes "\$5", which replacementStringForResult_inString_offset_template turns back
        // into "$5".
        if (c == u'\\' || c == u'$') out += u'\\';
        out += c;
    }
    return String(std::move(out));
}

}  // namespace ns
