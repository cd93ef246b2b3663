#include "Accessory/TextSearch/VLNAccessoryLineSearch.hpp"

#include <algorithm>

namespace VLNAccessoryLineSearch {

namespace {

// A character that stands for itself and is no line end or control.
bool isPlainLiteral(char16_t c) { return c >= 0x20 && c != 0x7F && c != 0x85 && c != 0x2028 && c != 0x2029; }

bool isASCIIPunctuation(char16_t c) {
    return c > 0x20 && c < 0x7F && !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'));
}

// A set "[…]" from `i` (past its "["): true and `i` past its "]" when it
// holds only characters, ranges, "\w" and "\d", none of them a line feed.
bool isSetWithinLines(std::u16string_view p, size_t* i) {
    size_t at = *i;
    if (at < p.size() && (p[at] == u'^' || p[at] == u']')) return false;
    int previous = -1;  // the last single character, which may start a range
    for (; at < p.size() && p[at] != u']'; ++at) {
        char16_t c = p[at];
        if (c == u'[' || c == u'&') return false;
        if (c == u'\\') {
            if (++at >= p.size()) return false;
            c = p[at];
            if (c == u'w' || c == u'd') {
                previous = -1;
                continue;
            }
            if (!isASCIIPunctuation(c)) return false;
        } else if (c == u'-' && previous >= 0 && at + 1 < p.size() && p[at + 1] != u']') {
            char16_t to = p[++at];
            if (to == u'\\') {
                if (++at >= p.size() || !isASCIIPunctuation(p[at])) return false;
                to = p[at];
            } else if (to == u'[' || to == u'&' || !isPlainLiteral(to)) {
                return false;
            }
            if (previous <= u'\n' && to >= u'\n') return false;
            previous = -1;
            continue;
        } else if (!isPlainLiteral(c)) {
            return false;
        }
        previous = c;
    }
    if (at >= p.size()) return false;
    *i = at + 1;
    return true;
}

}  // namespace

bool staysWithinLines(const ns::String& pattern) {
    const std::u16string_view p = pattern.view();
    for (size_t i = 0; i < p.size();) {
        const char16_t c = p[i];
        if (c == u'\\') {
            if (i + 1 >= p.size()) return false;
            const char16_t next = p[i + 1];
            if (next != u'w' && next != u'd' && next != u'b' && next != u'B' && !isASCIIPunctuation(next)) return false;
            i += 2;
        } else if (c == u'[') {
            ++i;
            if (!isSetWithinLines(p, &i)) return false;
        } else if (c == u'(') {
            if (i + 1 < p.size() && p[i + 1] == u'?') {
                if (i + 2 >= p.size() || p[i + 2] != u':') return false;
                i += 3;
            } else {
                ++i;
            }
        } else if (c == u'^' || c == u'$' || !isPlainLiteral(c)) {
            return false;
        } else {
            ++i;  // ".", ")", "|", quantifiers and literal characters
        }
    }
    return true;
}

bool Hits::add(const ns::String& block, bool last, const OnHit& onHit) {
    const ns::Integer length = block.length();
    bool cutShort = false;
    ns::RegularExpression::MatchWork work;
    expression_.enumerateMatchesInString_options_range_work_usingBlock(
        block, ns::MatchingReportCompletion, {0, length}, &work,
        [&](const ns::TextCheckingResult* result, ns::MatchingFlags flags, bool*) {
            if (!result) {
                cutShort = flags & ns::MatchingInternalError;
                return;
            }
            const ns::Range hit = result->range();
            // An empty hit after the block's last line feed is the next block's first, where what follows is seen.
            if (hit.length == 0 && hit.location == length && !last) return;
            onHit({units_ + hit.location, hit.length}, hit);
        });
    units_ += length;
    ++blocks_;
    steps_ += work.steps;
    longestAttempt_ = std::max(longestAttempt_, work.longestAttempt);
    return !cutShort;
}

bool Hits::withinBounds() const {
    const ns::Integer perAttempt = expression_.attemptStepLimit();
    if (perAttempt == 0) return true;
    // Each block's count may miss the part of a step it ended in, and its
    // last attempts differ by a few characters from the whole text's.
    return longestAttempt_ + 2 <= perAttempt && steps_ + 2 * blocks_ + 2 < expression_.searchStepLimit(units_);
}

}  // namespace VLNAccessoryLineSearch
