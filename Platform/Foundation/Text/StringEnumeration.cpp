// Lines, paragraphs, composed characters, words and sentences of ns::String.
// Line and paragraph ends follow the platform's documented terminators; words,
// sentences and composed characters follow ICU's break rules.
#include "Platform/Foundation/Values/Exception.hpp"
#include "Platform/Foundation/Text/ICUBridge.hpp"
#include "Platform/Foundation/Text/Locale.hpp"
#include "Platform/Foundation/Values/String.hpp"

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>

#include <memory>

namespace ns {

namespace {

// Finds text boundaries in two ways. Lines and paragraphs come from a direct scan for terminator
// units, which this enum steers, while words, sentences and composed characters come from ICU
// break iterators. Enumeration turns either result into a list of pieces in absolute string
// offsets, completes that list, and only then calls the block. The range queries skip the list and
// answer from a single scan or a single iterator lookup.
enum class Unit { Line, Paragraph };

bool isTerminator(char16_t c, Unit unit) {
    switch (c) {
    case u'\n': case u'\r': case 0x0085: case 0x2029: return true;
    case 0x2028: return unit == Unit::Line;
    default: return false;
    }
}

// Widens a range to whole lines or paragraphs by scanning back from its first unit and forward
// from its last. An out pointer may be null when the caller has no use for that value. The
// location must lie within 0 to the string's length, since the scans index the units directly.
void boundsFor(const std::u16string& u, Range range, Unit unit, Integer* startOut, Integer* endOut,
               Integer* contentsEndOut) {
    const size_t n = u.size();
    auto insideCRLF = [&](size_t at) { return at > 0 && at < n && u[at] == u'\n' && u[at - 1] == u'\r'; };
    size_t start = static_cast<size_t>(range.location);
    if (insideCRLF(start)) --start;  // the line feed belongs to the line its carriage return ends
    while (start > 0 && !isTerminator(u[start - 1], unit)) --start;
    // Starting from the last unit inside the range, not the one after it, keeps a range that ends
    // just past a terminator from taking in the next line. In "a\nb", range {0, 2} gives last = 1,
    // contentsEnd = 1 and end = 2. An empty range uses its location, which may equal the string's
    // length.
    size_t last = static_cast<size_t>(range.length > 0 ? range.max() - 1 : range.location);
    // Without this step back, a scan from the line feed of a CRLF would count the carriage return
    // as contents. In "ab\r\ncd", location 3 moves to 2, giving contentsEnd 2 and end 4.
    if (insideCRLF(last)) --last;
    size_t contentsEnd = last;
    while (contentsEnd < n && !isTerminator(u[contentsEnd], unit)) ++contentsEnd;
    size_t end = contentsEnd;
    // When end is below n, the forward scan stopped on a terminator, so it is added here: two
    // units for CRLF, one for the others. A last line without a terminator has end equal to
    // contentsEnd.
    if (end < n) end += (u[end] == u'\r' && end + 1 < n && u[end + 1] == u'\n') ? 2 : 1;
    if (startOut) *startOut = static_cast<Integer>(start);
    if (endOut) *endOut = static_cast<Integer>(end);
    if (contentsEndOut) *contentsEndOut = static_cast<Integer>(contentsEnd);
}


// Returns null when ICU can't build the iterator, so callers need a fallback. The root locale
// gives results that don't depend on the user's settings. Any kind other than words or sentences
// gets the character iterator.
std::unique_ptr<icu::BreakIterator> makeIterator(StringEnumerationOptions kind, bool localized) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale = localized ? icu::Locale(Locale::currentLocale().icuName().c_str()) : icu::Locale::getRoot();
    std::unique_ptr<icu::BreakIterator> it;
    switch (kind) {
    case StringEnumerationByWords: it.reset(icu::BreakIterator::createWordInstance(locale, status)); break;
    case StringEnumerationBySentences: it.reset(icu::BreakIterator::createSentenceInstance(locale, status)); break;
    default: it.reset(icu::BreakIterator::createCharacterInstance(locale, status)); break;
    }
    if (U_FAILURE(status)) it.reset();
    return it;
}

// The substring leaves out what separates a piece from the next, such as a line terminator or
// trailing spaces; the enclosing range includes it.
struct Piece {
    Range substring;
    Range enclosing;
};

// Steps from each end to the next start, so "a\nb\n" gives substrings {0, 1} and {2, 1} with
// enclosing ranges {0, 2} and {2, 2}. No empty piece follows a final terminator, and an empty
// range gives no pieces.
std::vector<Piece> linePieces(const std::u16string& u, Range range, Unit unit) {
    std::vector<Piece> pieces;
    Integer at = range.location;
    while (at < range.max()) {
        Integer start, end, contentsEnd;
        boundsFor(u, {at, 0}, unit, &start, &end, &contentsEnd);
        start = std::max(start, range.location);
        end = std::min(end, range.max());
        contentsEnd = std::min(contentsEnd, range.max());
        pieces.push_back({{start, contentsEnd - start}, {start, end - start}});
        if (end <= at) break;
        at = end;
    }
    return pieces;
}

// Yields no pieces when the iterator can't be made, so enumeration then never calls its block.
std::vector<Piece> breakPieces(const std::u16string& u, Range range, StringEnumerationOptions kind, bool localized) {
    std::vector<Piece> pieces;
    auto it = makeIterator(kind, localized);
    if (!it) return pieces;
    // The iterator sees only the range, so the range's edges act as breaks: words in {1, 3} of
    // "hello" give "ell". Its offsets count from the window's start, which is why base is added to
    // each segment.
    const std::u16string window = u.substr(static_cast<size_t>(range.location), static_cast<size_t>(range.length));
    icu::UnicodeString text = detail::icuAlias(window);
    it->setText(text);
    const Integer base = range.location;
    int32_t start = it->first();
    for (int32_t end = it->next(); end != icu::BreakIterator::DONE; start = end, end = it->next()) {
        Range segment{base + start, end - start};
        if (kind == StringEnumerationByWords) {
            // The rule status describes the segment that ends at the current boundary; this value
            // marks spaces and punctuation. In "Hi, you", the first word keeps substring {0, 2}
            // while its enclosing range grows to {0, 4}.
            if (it->getRuleStatus() == UBRK_WORD_NONE) {
                // Separators belong to the enclosing range of the word before them.
                if (!pieces.empty()) pieces.back().enclosing.length = segment.max() - pieces.back().enclosing.location;
                // Separators ahead of the first word have no piece to join and are left out.
                continue;
            }
            pieces.push_back({segment, segment});
        } else if (kind == StringEnumerationBySentences) {
            // Trailing white space stays in the enclosing range only: "Go on. Stop" gives a first
            // substring of {0, 6} enclosed by {0, 7}. A segment of nothing but white space ends
            // with an empty substring.
            Integer contentsEnd = segment.max();
            while (contentsEnd > segment.location &&
                   u_isUWhiteSpace(u[static_cast<size_t>(contentsEnd - 1)])) {
                --contentsEnd;
            }
            pieces.push_back({{segment.location, contentsEnd - segment.location}, segment});
        } else {
            pieces.push_back({segment, segment});
        }
    }
    return pieces;
}

}  // namespace

// The result includes the terminator; getLineStart_end_contentsEnd_forRange also tells where the
// contents stop.
Range String::lineRangeForRange(Range range) const {
    checkRange(range, length(), "lineRangeForRange:");
    Integer start, end;
    boundsFor(units_, range, Unit::Line, &start, &end, nullptr);
    return {start, end - start};
}

Range String::paragraphRangeForRange(Range range) const {
    checkRange(range, length(), "paragraphRangeForRange:");
    Integer start, end;
    boundsFor(units_, range, Unit::Paragraph, &start, &end, nullptr);
    return {start, end - start};
}

void String::getLineStart_end_contentsEnd_forRange(Integer* start, Integer* end, Integer* contentsEnd,
                                                   Range range) const {
    checkRange(range, length(), "getLineStart:end:contentsEnd:forRange:");
    boundsFor(units_, range, Unit::Line, start, end, contentsEnd);
}

void String::getParagraphStart_end_contentsEnd_forRange(Integer* start, Integer* end, Integer* contentsEnd,
                                                        Range range) const {
    checkRange(range, length(), "getParagraphStart:end:contentsEnd:forRange:");
    boundsFor(units_, range, Unit::Paragraph, start, end, contentsEnd);
}

Range String::rangeOfComposedCharacterSequenceAtIndex(Integer index) const {
    if (index < 0 || index >= length()) {
        Exception::raise(NSRangeException,
                         stringWithFormat("-[NSString rangeOfComposedCharacterSequenceAtIndex:]: Index %ld out of "
                                          "bounds; string length %ld",
                                          index, length()));
    }
    // One iterator per thread: making one costs more than the question.
    thread_local const std::unique_ptr<icu::BreakIterator> iterator = makeIterator(StringEnumerationByComposedCharacterSequences, false);
    // The iterator outlives the call and goes on referring to the last text it was given, so each
    // call must set its text before asking anything. Being built for the root locale, it doesn't
    // go stale when the current locale changes.
    icu::BreakIterator* it = iterator.get();
    // Here and on the failures below, the answer falls back to the single unit at index.
    if (!it) return {index, 1};
    // Read in place: a copy of the text for the iterator would cost every
    // keystroke in a long text the whole text.
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UText, decltype(&utext_close)> text(
        utext_openUChars(nullptr, reinterpret_cast<const UChar*>(units_.data()), static_cast<int64_t>(units_.size()), &status),
        &utext_close);
    if (U_FAILURE(status)) return {index, 1};
    it->setText(text.get(), status);
    if (U_FAILURE(status)) return {index, 1};
    // ICU first moves an offset inside a surrogate pair to the pair's start
    // and then looks before that, which would take in the character before
    // the pair; so ask from the pair's start.
    Integer from = index;
    if (from > 0 && (units_[static_cast<size_t>(from)] & 0xFC00) == 0xDC00 && (units_[static_cast<size_t>(from - 1)] & 0xFC00) == 0xD800) --from;
    const auto at = static_cast<int32_t>(from);
    // With "e" and a combining acute accent followed by "x", index 1 is no boundary, so start goes
    // back to 0 and end is 2. Since at is below the length, a boundary always follows it.
    const int32_t start = it->isBoundary(at) ? at : it->preceding(at);
    const int32_t end = it->following(at);
    return {start, end - start};
}

void String::enumerateSubstringsInRange_options_usingBlock(Range range, StringEnumerationOptions options,
                                                           const EnumerationBlock& block) const {
    checkRange(range, length(), "enumerateSubstringsInRange:options:usingBlock:");
    // The low eight bits choose the kind of piece; the option flags are tested on the full value.
    const auto kind = static_cast<StringEnumerationOptions>(options & 0xFF);
    std::vector<Piece> pieces;
    if (kind == StringEnumerationByLines || kind == StringEnumerationByParagraphs) {
        pieces = linePieces(units_, range, kind == StringEnumerationByLines ? Unit::Line : Unit::Paragraph);
    } else {
        pieces = breakPieces(units_, range, kind, options & StringEnumerationLocalized);
    }
    const bool wantSubstring = !(options & StringEnumerationSubstringNotRequired);
    const bool reverse = options & StringEnumerationReverse;
    bool stop = false;
    for (size_t k = 0; k < pieces.size() && !stop; ++k) {
        // Reverse order walks the finished list from its end, so the pieces are the same in both
        // directions. Setting stop ends the calls to the block but doesn't shorten the search,
        // which is already done.
        const Piece& piece = pieces[reverse ? pieces.size() - 1 - k : k];
        std::optional<String> substring;
        // Without a wanted substring the block gets an empty optional and no text is extracted.
        if (wantSubstring) substring = substringWithRange(piece.substring);
        block(substring, piece.substring, piece.enclosing, &stop);
    }
}

}  // namespace ns
