// Code-unit operations of ns::String: access, literal search, substrings,
// splitting, replacing, numeric readings and path helpers. Operations that
// need Unicode rules (folding, character sets) live beside it over ICU.
#include "Platform/Foundation/Values/String.hpp"

#include "Platform/Foundation/Text/UTF8.hpp"
#include "Platform/Foundation/Values/Exception.hpp"
#include "Platform/Foundation/Values/LargeBuffer.hpp"
#include "Platform/Foundation/Values/StringFolding.hpp"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace ns {

void checkRange(Range range, Integer length, const char* operation) {
    // The length is compared with what is left after the location, since adding the two could
    // overflow. For a string of 10, {8, 3} raises because 3 > 2, while {10, 0} passes, so the end
    // of the text is a valid empty position.
    if (range.location < 0 || range.length < 0 || range.location > length || range.length > length - range.location) {
        Exception::raise(NSRangeException,
                         stringWithFormat("-[NSString %s]: Range {%ld, %ld} out of bounds; string length %ld", operation,
                                          range.location, range.length, length));
    }
}

String String::fromUTF8(std::string_view utf8) {
    if (utf8.empty()) return String();
    // Well-formed bytes, nearly always the case, are decoded by our own
    // code, which passes runs of ASCII many bytes at a time; the converter
    // substitutes for what is not well-formed.
    if (auto units = utf8::decode(reinterpret_cast<const std::uint8_t*>(utf8.data()), utf8.size())) {
        return String(std::move(*units));
    }
    // A long text is decoded into room mapped at once, not a page at a time.
    std::u16string out;
    // One unit per byte is always enough: an ASCII byte gives one unit, a four-byte sequence gives
    // two, and a malformed byte gives at most one replacement character.
    reserveLargeBuffer(out, utf8.size());
    out.resize(utf8.size());
    int32_t written = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()), &written, utf8.data(),
                         static_cast<int32_t>(utf8.size()), 0xFFFD, nullptr, &status);
    // Cuts the buffer to the units really written; if the conversion fails, the result is an empty
    // string.
    out.resize(U_SUCCESS(status) ? static_cast<size_t>(written) : 0);
    return String(std::move(out));
}

std::string String::UTF8String() const {
    std::string out;
    utf8::encode(units_, out, U'\uFFFD');
    return out;
}

unichar String::characterAtIndex(Integer index) const {
    // Unlike a range, an index equal to the length raises here, because there is no unit to
    // return.
    if (index < 0 || index >= length()) {
        Exception::raise(NSRangeException,
                         stringWithFormat("-[NSString characterAtIndex:]: Index %ld out of bounds; string length %ld",
                                          index, length()));
    }
    return units_[static_cast<size_t>(index)];
}

bool String::hasPrefix(const String& prefix) const {
    // An empty prefix counts as absent, although starts_with would accept it; hasSuffix follows
    // the same rule.
    return !prefix.isEmpty() && view().starts_with(prefix.view());
}

bool String::hasSuffix(const String& suffix) const {
    return !suffix.isEmpty() && view().ends_with(suffix.view());
}

String String::substringWithRange(Range range) const {
    checkRange(range, length(), "substringWithRange:");
    return String(units_.substr(static_cast<size_t>(range.location), static_cast<size_t>(range.length)));
}

String String::substringFromIndex(Integer index) const {
    // The empty range checks the index alone, so an index equal to the length is allowed and gives
    // an empty string.
    checkRange({index, 0}, length(), "substringFromIndex:");
    return String(units_.substr(static_cast<size_t>(index)));
}

String String::substringToIndex(Integer index) const {
    checkRange({0, index}, length(), "substringToIndex:");
    return String(units_.substr(0, static_cast<size_t>(index)));
}

namespace {

bool hasNonASCII(std::u16string_view s) {
    return std::any_of(s.begin(), s.end(), [](char16_t c) { return c >= 0x80; });
}

// Folding options, or a non-literal search for text that may have other
// canonically equivalent spellings, go through the folded path.
bool needsFolding(StringCompareOptions options, std::u16string_view needle) {
    // These options win over LiteralSearch: when both are set, the folded path is still taken.
    if (options & (CaseInsensitiveSearch | DiacriticInsensitiveSearch | WidthInsensitiveSearch)) return true;
    return !(options & LiteralSearch) && hasNonASCII(needle);
}

// A non-literal match may not end in front of a combining mark: the mark
// belongs to the match's last character, which then differs from the needle's.
bool endsBeforeCombiningMark(std::u16string_view haystack, size_t end) {
    // No combining mark lies below U+0300, so most Latin text is answered without a property
    // lookup.
    if (end >= haystack.size() || haystack[end] < 0x300) return false;
    const auto type = u_charType(haystack[end]);
    return type == U_NON_SPACING_MARK || type == U_ENCLOSING_MARK;
}

// Searches a window of the haystack but returns positions in the whole of it: "abc" in "abcabc"
// with range {2, 4} is found at 1 in the window "cabc" and returned as {3, 3}. The check for a
// combining mark looks at the whole haystack, so a mark just behind the window still rejects a
// match.
Range literalRange(std::u16string_view haystack, std::u16string_view needle, StringCompareOptions options, Range range) {
    const auto base = static_cast<size_t>(range.location);
    auto window = haystack.substr(base, static_cast<size_t>(range.length));
    // Besides ruling out hopeless searches, this keeps the unsigned subtractions of the needle's
    // size below from wrapping around.
    if (needle.empty() || needle.size() > window.size()) return Range::none();
    const bool backwards = options & BackwardsSearch;
    const bool literal = options & LiteralSearch;
    auto accept = [&](size_t at) { return literal || !endsBeforeCombiningMark(haystack, base + at + needle.size()); };
    auto found = [&](size_t at) { return Range{static_cast<Integer>(base + at), static_cast<Integer>(needle.size())}; };
    // An anchored search tries one place only, the start of the window or, backwards, its end; a
    // rejected match there is not looked for elsewhere.
    if (options & AnchoredSearch) {
        bool hit = backwards ? window.ends_with(needle) : window.starts_with(needle);
        size_t at = backwards ? window.size() - needle.size() : 0;
        return hit && accept(at) ? found(at) : Range::none();
    }
    if (backwards) {
        for (size_t from = window.size() - needle.size();;) {
            size_t at = window.rfind(needle, from);
            if (at == std::u16string_view::npos) return Range::none();
            if (accept(at)) return found(at);
            // Stepping back from 0 would wrap to the largest size_t and start the search again
            // from the end.
            if (at == 0) return Range::none();
            from = at - 1;
        }
    }
    for (size_t from = 0;;) {
        size_t at = window.find(needle, from);
        if (at == std::u16string_view::npos) return Range::none();
        if (accept(at)) return found(at);
        // Moves one unit past the rejected start, not past the whole needle, so that an
        // overlapping candidate is still tried. For "e" in "e", U+0301, "e", the match at 0 is
        // rejected and the one at 2 is returned.
        from = at + 1;
    }
}

}  // namespace

Range String::rangeOfString_options_range(const String& needle, StringCompareOptions options, Range range) const {
    return rangeOfString_options_range_locale(needle, options, range, nullptr);
}

Range String::rangeOfString_options_range_locale(const String& needle, StringCompareOptions options, Range range,
                                                 const Locale* locale) const {
    // The range is checked before the needle, so a bad range raises even when the needle is empty.
    checkRange(range, length(), "rangeOfString:options:range:");
    if (needle.isEmpty()) return Range::none();
    // The locale matters on the folded path only; the literal search compares code units and
    // ignores it.
    if (needsFolding(options, needle.view())) return detail::foldedRangeOfString(*this, needle, options, range, locale);
    return literalRange(units_, needle.units_, options, range);
}

ComparisonResult String::compare(const String& other, StringCompareOptions options) const {
    return compare_options_range(other, options, {0, length()});
}

// The range selects a part of this string only; the other string is compared whole.
ComparisonResult String::compare_options_range(const String& other, StringCompareOptions options, Range range) const {
    checkRange(range, length(), "compare:options:range:");
    // Here non-ASCII text on either side leads to the folded path unless LiteralSearch is set,
    // since canonically equivalent spellings may occur in both. This string is tested whole, even
    // outside the range.
    if (needsFolding(options, other.view()) || (options & NumericSearch) ||
        (!(options & LiteralSearch) && hasNonASCII(view()))) {
        return detail::foldedCompare(substringWithRange(range), other, options, nullptr);
    }
    auto mine = view().substr(static_cast<size_t>(range.location), static_cast<size_t>(range.length));
    // Plain code unit order: "Z" sorts before "a", and a string sorts before any longer one that
    // begins with it.
    int c = mine.compare(other.view());
    return c < 0 ? OrderedAscending : (c > 0 ? OrderedDescending : OrderedSame);
}

ComparisonResult String::localizedStandardCompare(const String& other) const {
    return detail::localizedStandardCompare(*this, other);
}

std::vector<String> String::componentsSeparatedByString(const String& separator) const {
    std::vector<String> parts;
    // An empty separator would be found at the same place for ever, so the text comes back as a
    // single part.
    if (separator.isEmpty()) {
        parts.push_back(*this);
        return parts;
    }
    size_t start = 0;
    while (true) {
        size_t at = units_.find(separator.units_, start);
        if (at == std::u16string::npos) break;
        parts.emplace_back(units_.substr(start, at - start));
        start = at + separator.units_.size();
    }
    // The rest is added even when empty, so there is always one part more than separators: "a,,b"
    // gives "a", "" and "b", and "a," gives "a" and "". Joining the parts with the same separator
    // restores the text.
    parts.emplace_back(units_.substr(start));
    return parts;
}

String String::componentsJoinedByString(const std::vector<String>& parts, const String& separator) {
    std::u16string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) out += separator.units_;
        out += parts[i].units_;
    }
    return String(std::move(out));
}

String String::stringByReplacingOccurrencesOfString_withString(const String& target, const String& replacement) const {
    // No options means a non-literal search, so a target directly followed by a combining mark is
    // left alone.
    return stringByReplacingOccurrencesOfString_withString_options_range(target, replacement,
                                                                         static_cast<StringCompareOptions>(0), {0, length()});
}

String String::stringByReplacingOccurrencesOfString_withString_options_range(const String& target,
                                                                             const String& replacement,
                                                                             StringCompareOptions options,
                                                                             Range range) const {
    MutableString copy(*this);
    copy.replaceOccurrencesOfString_withString_options_range(target, replacement, options, range);
    return copy;
}

String String::stringByReplacingCharactersInRange_withString(Range range, const String& replacement) const {
    MutableString copy(*this);
    copy.replaceCharactersInRange_withString(range, replacement);
    return copy;
}

String String::stringByTrimmingCodeUnits(std::u16string_view units) const {
    // The argument is a set of units, not a sequence: each end is cut back to the first unit
    // outside the set. A text made up of such units alone gives an empty string.
    size_t first = units_.find_first_not_of(units);
    if (first == std::u16string::npos) return String();
    size_t last = units_.find_last_not_of(units);
    return String(units_.substr(first, last - first + 1));
}

String String::stringByPaddingToLength_withString_startingAtIndex(Integer newLength, const String& pad,
                                                                  Integer padIndex) const {
    // A length that is not greater than the present one truncates instead of padding, and a
    // negative one counts as 0.
    if (newLength <= length()) return substringToIndex(std::max<Integer>(newLength, 0));
    if (pad.isEmpty()) return *this;
    std::u16string out = units_;
    // The start index wraps around the pad's length, as does the loop below: "ab" padded to 5 with
    // "xyz" from index 1 becomes "abyzx".
    size_t i = static_cast<size_t>(padIndex) % pad.units_.size();
    while (static_cast<Integer>(out.size()) < newLength) {
        out += pad.units_[i];
        i = (i + 1) % pad.units_.size();
    }
    return String(std::move(out));
}

namespace {

// The platform's numeric readings skip leading white space and read as much
// of a number as there is; anything unreadable gives 0.
std::string numericPrefix(const std::u16string& units) {
    std::string ascii;
    size_t i = 0;
    while (i < units.size() && (units[i] == u' ' || units[i] == u'\t' || units[i] == u'\n' || units[i] == u'\r')) ++i;
    // Copying stops at the first non-ASCII unit, which keeps the narrowing cast exact; ASCII
    // behind the number is left for strtoll or strtod to stop at.
    for (; i < units.size() && units[i] < 0x80; ++i) ascii += static_cast<char>(units[i]);
    return ascii;
}

}  // namespace

Integer String::integerValue() const {
    std::string ascii = numericPrefix(units_);
    errno = 0;
    // A number too large for long long ends at the nearest limit, because strtoll saturates.
    long long value = std::strtoll(ascii.c_str(), nullptr, 10);
    return static_cast<Integer>(value);
}

int String::intValue() const {
    Integer value = integerValue();
    // Clamps instead of letting the cast wrap: "3000000000" gives 2147483647.
    if (value > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (value < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

double String::doubleValue() const {
    std::string ascii = numericPrefix(units_);
    double value = std::strtod(ascii.c_str(), nullptr);
    // The text "nan" reads as 0, while an infinity, as from "1e999", is passed on.
    return std::isfinite(value) ? value : (std::isnan(value) ? 0.0 : value);
}

// Skips one sign and all leading zeros, then lets a single character decide: "-007" is true
// because of the 7, "0.5" is false because the point comes next, and "no" is false too.
bool String::boolValue() const {
    std::string ascii = numericPrefix(units_);
    size_t i = 0;
    if (i < ascii.size() && (ascii[i] == '+' || ascii[i] == '-')) ++i;
    while (i < ascii.size() && ascii[i] == '0') ++i;
    if (i >= ascii.size()) return false;
    char c = ascii[i];
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

// --- paths

namespace {

std::u16string withoutTrailingSlashes(const std::u16string& path) {
    // The size test keeps the last slash of a root path: "a//" becomes "a", but "///" becomes "/".
    std::u16string p = path;
    while (p.size() > 1 && p.back() == u'/') p.pop_back();
    return p;
}

}  // namespace

String String::lastPathComponent() const {
    std::u16string p = withoutTrailingSlashes(units_);
    // The root is its own last component; without this test the text behind its slash would be
    // returned, which is empty.
    if (p == u"/") return String(u"/");
    size_t slash = p.rfind(u'/');
    return String(slash == std::u16string::npos ? p : p.substr(slash + 1));
}

String String::pathExtension() const {
    std::u16string name = lastPathComponent().units_;
    size_t dot = name.rfind(u'.');
    // A dot at the start marks a hidden name, not an extension, so ".profile" has none. As
    // trailing slashes are already gone, "/a/b.txt/" still gives "txt".
    if (dot == std::u16string::npos || dot == 0) return String();
    return String(name.substr(dot + 1));
}

String String::stringByAppendingPathComponent(const String& component) const {
    // With nothing to append to, the component is returned unchanged, slashes included; everywhere
    // else exactly one slash joins the two: "/a/" and "//b/" give "/a/b".
    if (units_.empty()) return component;
    std::u16string out = withoutTrailingSlashes(units_);
    std::u16string tail = component.units_;
    size_t lead = tail.find_first_not_of(u'/');
    tail = lead == std::u16string::npos ? std::u16string() : tail.substr(lead);
    if (tail.empty()) return String(out);
    // The root already ends in the separator; a second one would give "//b".
    if (out != u"/") out += u'/';
    out += tail;
    return String(withoutTrailingSlashes(out));
}

String String::stringByDeletingLastPathComponent() const {
    std::u16string p = withoutTrailingSlashes(units_);
    if (p == u"/") return String(u"/");
    size_t slash = p.rfind(u'/');
    if (slash == std::u16string::npos) return String();
    // The parent of "/a" is the root, which the cut below would turn into an empty string. A
    // relative name without a slash does give an empty string, in the line above.
    if (slash == 0) return String(u"/");
    // Trims again for doubled slashes: "a//b" is cut to "a/" and then to "a".
    return String(withoutTrailingSlashes(p.substr(0, slash)));
}

String String::stringByDeletingPathExtension() const {
    std::u16string p = withoutTrailingSlashes(units_);
    size_t slash = p.rfind(u'/');
    size_t dot = p.rfind(u'.');
    // The dot must have at least one character between it and the last slash. In "/a/.rc" the
    // slash is at 2 and the dot at 3, so nothing is removed; in "/a.b/c" the dot lies before the
    // slash and belongs to a directory; "/a/b.c" passes and gives "/a/b".
    if (dot == std::u16string::npos || (slash != std::u16string::npos && dot < slash + 2) ||
        (slash == std::u16string::npos && dot == 0)) {
        return String(p);
    }
    return String(p.substr(0, dot));
}

std::optional<String> String::stringByAppendingPathExtension(const String& extension) const {
    // A slash in the extension would start a new path component, and an empty path or the root has
    // no name to extend; these cases return no value.
    if (extension.units_.find(u'/') != std::u16string::npos) return std::nullopt;
    std::u16string p = withoutTrailingSlashes(units_);
    if (p.empty() || p == u"/") return std::nullopt;
    return String(p + u"." + extension.units_);
}

std::vector<String> String::pathComponents() const {
    std::vector<String> parts;
    if (units_.empty()) return parts;
    if (units_[0] == u'/') parts.emplace_back(u"/");
    size_t start = 0;
    while (start < units_.size()) {
        size_t slash = units_.find(u'/', start);
        size_t end = slash == std::u16string::npos ? units_.size() : slash;
        // Skips the empty pieces between doubled slashes, so "/a//b/" gives "/", "a", "b" and "/".
        if (end > start) parts.emplace_back(units_.substr(start, end - start));
        if (slash == std::u16string::npos) break;
        start = slash + 1;
    }
    // A trailing slash is reported as a component of its own; the size test stops a lone "/" from
    // being listed twice.
    if (units_.size() > 1 && units_.back() == u'/') parts.emplace_back(u"/");
    return parts;
}

// --- MutableString

void MutableString::insertString_atIndex(const String& s, Integer index) {
    // An index equal to the length is accepted and appends.
    checkRange({index, 0}, length(), "insertString:atIndex:");
    units_.insert(static_cast<size_t>(index), s.utf16());
}

void MutableString::deleteCharactersInRange(Range range) {
    checkRange(range, length(), "deleteCharactersInRange:");
    units_.erase(static_cast<size_t>(range.location), static_cast<size_t>(range.length));
}

namespace {

// A long text that is made or outgrows its room gets a share more than it
// needs, so that typing into a text just loaded fills that room instead of
// copying the whole text into fresh memory at the first keystroke. Room
// never written costs address space only.
constexpr size_t cLongText = 64 * 1024;

// Adds a sixteenth: 65536 units get room for 69632.
size_t sizeWithRoom(size_t size) { return size + size / 16; }

}  // namespace

void MutableString::replaceCharactersInRange_withString(Range range, const String& s) {
    checkRange(range, length(), "replaceCharactersInRange:withString:");
    const auto at = static_cast<size_t>(range.location);
    const auto removed = static_cast<size_t>(range.length);
    // Computed after the range check, which guarantees that the subtraction cannot go below zero.
    const size_t size = units_.size() - removed + s.utf16().size();
    if (size == 0) {
        // A text emptied whole gives its room back (a long one would keep it).
        std::u16string().swap(units_);
        return;
    }
    // Only a long text that no longer fits is rebuilt by hand, from the part before the range, the
    // new text and the part behind it; otherwise the string's own replace does the work.
    if (size > units_.capacity() && size >= cLongText) {
        std::u16string grown;
        grown.reserve(sizeWithRoom(size));
        grown.append(units_, 0, at).append(s.utf16()).append(units_, at + removed);
        units_.swap(grown);
        return;
    }
    units_.replace(at, removed, s.utf16());
}

Integer MutableString::replaceOccurrencesOfString_withString_options_range(const String& target,
                                                                           const String& replacement,
                                                                           StringCompareOptions options, Range range) {
    checkRange(range, length(), "replaceOccurrencesOfString:withString:options:range:");
    if (target.isEmpty()) return 0;
    // Find every match first, in the original text, then rebuild once; this
    // keeps replacement linear and never matches inside replaced text.
    std::vector<Range> hits;
    // Handled apart because the loop below would anchor anew at each window: "a" would then match
    // twice in "aab" instead of once.
    if (options & AnchoredSearch) {
        Range hit = rangeOfString_options_range(target, options, range);
        if (!hit.isNotFound()) hits.push_back(hit);
    } else {
        // The rebuild needs the hits in ascending order, so the backwards option is dropped; the
        // direction does matter for an anchored search, which keeps it.
        const auto forward = static_cast<StringCompareOptions>(options & ~BackwardsSearch);
        Range window = range;
        while (window.length > 0) {
            Range hit = rangeOfString_options_range(target, forward, window);
            if (hit.isNotFound()) break;
            hits.push_back(hit);
            // Moves on by at least one unit, so the loop ends even if a match were reported with
            // length 0.
            Integer next = std::max(hit.max(), hit.location + 1);
            // The window's start moves but its end stays at the end of the range: after a hit {1,
            // 1} in {0, 5} it is {2, 3}.
            window = {next, range.max() - next};
        }
    }
    if (hits.empty()) return 0;
    std::u16string out;
    out.reserve(units_.size());
    size_t cursor = 0;
    for (const Range& hit : hits) {
        // Copies the untouched text between the previous hit and this one. For "a-b-c" with "-"
        // replaced by "+", the cursor goes from 0 to 2 to 4, and the append after the loop adds
        // the final "c".
        out.append(units_, cursor, static_cast<size_t>(hit.location) - cursor);
        out += replacement.utf16();
        cursor = static_cast<size_t>(hit.max());
    }
    out.append(units_, cursor, std::u16string::npos);
    units_ = std::move(out);
    return static_cast<Integer>(hits.size());
}

}  // namespace ns
