// Regular expressions over ICU's engine, the dialect users type in the search
// panel. Every range is in UTF-16 units of the searched string. An invalid
// pattern gives nil and an error record (NSCocoaErrorDomain, code 2048).
//
// Example:
//   ns::ErrorPtr error;
//   auto re = ns::RegularExpression::regularExpressionWithPattern_options_error(
//       u"^(\\w+)$", ns::RegularExpressionAnchorsMatchLines, &error);
//   auto first = re->firstMatchInString_options_range(text, {}, {0, text.length()});
#pragma once

#include "Platform/Foundation/Values/Error.hpp"
#include "Platform/Foundation/Values/String.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ns {

enum RegularExpressionOptions : UInteger {
    RegularExpressionCaseInsensitive = 1 << 0,
    RegularExpressionAllowCommentsAndWhitespace = 1 << 1,
    RegularExpressionIgnoreMetacharacters = 1 << 2,
    RegularExpressionDotMatchesLineSeparators = 1 << 3,
    RegularExpressionAnchorsMatchLines = 1 << 4,
    RegularExpressionUseUnixLineSeparators = 1 << 5,
    RegularExpressionUseUnicodeWordBoundaries = 1 << 6,
};
constexpr RegularExpressionOptions operator|(RegularExpressionOptions a, RegularExpressionOptions b) {
    return static_cast<RegularExpressionOptions>(static_cast<UInteger>(a) | static_cast<UInteger>(b));
}

enum MatchingOptions : UInteger {
    MatchingReportProgress = 1 << 0,
    MatchingReportCompletion = 1 << 1,
    MatchingAnchored = 1 << 2,
    MatchingWithTransparentBounds = 1 << 3,
    MatchingWithoutAnchoringBounds = 1 << 4,
};

enum MatchingFlags : UInteger {
    MatchingProgress = 1 << 0,
    MatchingCompleted = 1 << 1,
    MatchingHitEnd = 1 << 2,
    MatchingRequiredEnd = 1 << 3,
    MatchingInternalError = 1 << 4,
};

inline constexpr Integer NSFormattingError = 2048;
// User-info key of an invalid pattern's error: the place where the engine
// noticed the fault (just behind the offending character), in UTF-16 units
// from the pattern's start (a number).
inline const String RegularExpressionErrorOffsetKey = u"RegularExpressionErrorOffset";

// One match: range 0 is the whole match, ranges 1… the capture groups
// (Range::none() for a group that took no part).
class TextCheckingResult {
public:
    explicit TextCheckingResult(std::vector<Range> ranges) : ranges_(std::move(ranges)) {}
    Range range() const { return ranges_.front(); }
    Integer numberOfRanges() const { return static_cast<Integer>(ranges_.size()); }
    Range rangeAtIndex(Integer index) const;  // raises NSRangeException past the groups

private:
    std::vector<Range> ranges_;
};

class RegularExpression {
public:
    ~RegularExpression();
    static std::shared_ptr<RegularExpression> regularExpressionWithPattern_options_error(
        const String& pattern, RegularExpressionOptions options, ErrorPtr* error);

    const String& pattern() const { return pattern_; }
    RegularExpressionOptions options() const { return options_; }
    Integer numberOfCaptureGroups() const;

    // Bounds for patterns a user typed: a search gives up when one match
    // attempt (at one start position) takes more than `timeSteps` of the
    // engine's time steps (each a fraction of a millisecond of matching), when
    // the whole search takes more than `timeSteps` and one step per 256 units
    // of its range (so a pattern linear in the text never meets it), or when
    // its backtracking stack would grow past `stackBytes`; 0 leaves that
    // bound off. A search cut short ends there and
    // reports MatchingInternalError in its completion call (ask for it with
    // MatchingReportCompletion); the other searches just return what they found.
    void setMatchLimits(int32_t timeSteps, int32_t stackBytes);

    using MatchBlock = std::function<void(const TextCheckingResult* result, MatchingFlags flags, bool* stop)>;
    // Calls the block once per match in order; *stop ends the search.
    void enumerateMatchesInString_options_range_usingBlock(const String& string, MatchingOptions options, Range range,
                                                           const MatchBlock& block) const;
    // The engine's time steps in a bounded search: in all, and in its
    // longest match attempt (a step is counted whole once it is taken).
    struct MatchWork {
        Integer steps = 0;
        Integer longestAttempt = 0;
    };
    // enumerateMatchesInString_options_range_usingBlock, telling its work.
    void enumerateMatchesInString_options_range_work_usingBlock(const String& string, MatchingOptions options, Range range,
                                                                MatchWork* work, const MatchBlock& block) const;
    // The steps a bounded search of a range so long may take in all, and in
    // one attempt (0: unbounded).
    Integer searchStepLimit(Integer rangeLength) const;
    Integer attemptStepLimit() const { return timeLimit_; }
    std::vector<TextCheckingResult> matchesInString_options_range(const String& string, MatchingOptions options,
                                                                  Range range) const;
    Integer numberOfMatchesInString_options_range(const String& string, MatchingOptions options, Range range) const;
    std::optional<TextCheckingResult> firstMatchInString_options_range(const String& string, MatchingOptions options,
                                                                       Range range) const;
    Range rangeOfFirstMatchInString_options_range(const String& string, MatchingOptions options, Range range) const;

    // Templates: "$0" … "$9" (and "${n}") insert groups, "\" escapes the next character.
    String stringByReplacingMatchesInString_options_range_withTemplate(const String& string, MatchingOptions options,
                                                                       Range range, const String& templ) const;
    Integer replaceMatchesInString_options_range_withTemplate(MutableString& string, MatchingOptions options,
                                                              Range range, const String& templ) const;
    String replacementStringForResult_inString_offset_template(const TextCheckingResult& result, const String& string,
                                                               Integer offset, const String& templ) const;

    // The pattern or template that matches or inserts the text literally.
    static String escapedPatternForString(const String& string);
    static String escapedTemplateForString(const String& string);

private:
    struct Compiled;
    RegularExpression(String pattern, RegularExpressionOptions options, std::unique_ptr<Compiled> compiled);
    String pattern_;
    RegularExpressionOptions options_;
    std::unique_ptr<Compiled> compiled_;
    int32_t timeLimit_ = 0;
    int32_t stackLimit_ = 0;
};

}  // namespace ns
