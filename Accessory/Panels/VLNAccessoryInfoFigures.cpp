// The statistics panel's figures: the six patterns, the position figures,
// the text figures step by step, and their formatting.
#include "Accessory/Panels/VLNAccessoryInfoFigures.hpp"

#include "Accessory/Panels/VLNAccessoryPanelTexts.hpp"
#include "Editor/TextView/VLNTextView.hpp"
#include "Platform/Foundation/Services/Bundle.hpp"
#include "Platform/Foundation/Text/DateFormatter.hpp"
#include "Platform/Foundation/Text/NumberFormatter.hpp"
#include "Platform/Foundation/Text/RegularExpression.hpp"
#include "Platform/Foundation/Values/Format.hpp"
#include "Toolkit/Text/NSString+NYXAdditions_Ranges.hpp"
#include "Toolkit/Text/NSString+NYXAdditions_ReadingEase.hpp"

#include <algorithm>

namespace VLNAccessoryInfoFigures {

namespace {

// The patterns match in time linear in the text: every repetition is of a
// character class, never nested, so no input makes them backtrack without end.
std::shared_ptr<ns::RegularExpression> pattern(const char16_t* source) {
    // The callers below dereference the result unchecked, so each source must be a valid pattern.
    ns::ErrorPtr error;
    auto made = ns::RegularExpression::regularExpressionWithPattern_options_error(source, ns::RegularExpressionCaseInsensitive, &error);
    return made;
}

const ns::RegularExpression& wordPattern() {
    // A word is a run of non-separators with one separator behind it, or a run that reaches the
    // end. "a, b" gives 2: "a," and "b", while the space between cannot start a match. An
    // apostrophe is no separator, so "don't" is one word.
    static const auto made = pattern(u"[^ \"\t\r\n\f.,:;?!]+[ \"\t\r\n\f.,:;?!]|[^ \"\t\r\n\f.,:;?!]+$");
    return *made;
}
const ns::RegularExpression& paragraphEndPattern() {
    // A paragraph ends where a line with text is followed by a blank one. Further blank lines are
    // taken into the same match, so a wide gap counts once, and a single line feed does not end a
    // paragraph.
    static const auto made = pattern(u"[^\n]\n[ \t\r\n\f]*\n");
    return *made;
}
const ns::RegularExpression& nonEmptyLinePattern() {
    // Counts line feeds that have another character in front. The line feed of an empty line
    // follows a line feed or starts the text, so it does not match.
    static const auto made = pattern(u"[^\n]\n");
    return *made;
}
const ns::RegularExpression& sentencePattern() {
    // A sentence needs at least one character before its end mark, so the dots of "Wait..." count
    // once. A line feed or a colon ends one too, and a last run without a mark still counts.
    static const auto made = pattern(u"[^.?!:\n]+[.?!:\n]|[^.?!:\n]+$");
    return *made;
}
const ns::RegularExpression& whiteSpacePattern() {
    // Matches one character at a time, so the number of matches is the number of white-space
    // characters.
    static const auto made = pattern(u"\\s");
    return *made;
}

// As in NSRegularExpression, with no options set `$` also matches at the end of the range, so a
// word cut off there is still counted.
ns::Integer count(const ns::RegularExpression& expression, const ns::String& text, ns::Range range) {
    return expression.numberOfMatchesInString_options_range(text, {}, range);
}
ns::Integer count(const ns::RegularExpression& expression, const ns::String& text) {
    return count(expression, text, {0, text.length()});
}

ns::Integer lineFeeds(const ns::String& text) {
    // Counts U+000A alone; a carriage return stays an ordinary character in the lengths computed
    // from this.
    return static_cast<ns::Integer>(std::count(text.view().begin(), text.view().end(), u'\n'));
}

// Lets the last paragraph and the last line match their patterns, which both need a line feed: "a"
// becomes "a\n\n" and counts as one of each.
ns::String withTwoLineFeeds(const ns::String& text) { return ns::String(std::u16string(text.view()) + u"\n\n"); }

using VLNAccessoryPanelTexts::localized;

ns::String integerText(ns::Integer value, bool positionStyle) {
    ns::NumberFormatter formatter;
    formatter.setNumberStyle(ns::NumberFormatterDecimalStyle);
    if (!positionStyle) formatter.setMaximumFractionDigits(2);
    return formatter.stringFromNumber(static_cast<double>(value));
}

// A quotient of the text figures: at most two fraction digits.
ns::String quotientText(float value) {
    ns::NumberFormatter formatter;
    formatter.setNumberStyle(ns::NumberFormatterDecimalStyle);
    formatter.setMaximumFractionDigits(2);
    return formatter.stringFromNumber(static_cast<double>(value));
}

// "%.2f" in the current locale.
ns::String fixedText(float value) {
    ns::NumberFormatter formatter;
    formatter.setNumberStyle(ns::NumberFormatterDecimalStyle);
    // Grouping is the decimal style's habit and "%.2f" has none: 1234.5 comes out as 1234.50 in an
    // English locale, not 1,234.50.
    formatter.setUsesGroupingSeparator(false);
    formatter.setMinimumFractionDigits(2);
    formatter.setMaximumFractionDigits(2);
    return formatter.stringFromNumber(static_cast<double>(value));
}

ns::String pair(const ns::String& first, const ns::String& second) { return ns::stringWithFormat("%@ / %@", first, second); }

// One missing figure makes the whole pair nil, so a label never shows half a pair.
std::optional<ns::String> pairOf(const std::optional<ns::Integer>& first, const std::optional<ns::Integer>& second) {
    if (!first || !second) return std::nullopt;
    return pair(integerText(*first, false), integerText(*second, false));
}

}  // namespace

const std::vector<std::pair<Tag, ns::String>>& captions() {
    // Built at the first call and kept, so the returned reference stays valid.
    static const std::vector<std::pair<Tag, ns::String>> all = {
        {cPositionTag, u"position / words"},
        {cColumnTag, u"column / line"},
        {cPagesByLinesTag, u"pages by lines"},
        {cPagesByCharactersTag, u"pages by characters"},
        {cParagraphsTag, u"paragraphs / non-empty lines"},
        {cLinesTag, u"lines / sentences"},
        {cWordsTag, u"words"},
        {cCharactersTag, u"characters without line feeds / without white space"},
        {cBytesTag, u"size"},
        {cChapterTag, u"chapter / average paragraph"},
        {cSentenceTag, u"sentence / average sentence"},
        {cReadingEaseTag, u"reading ease"},
        {cCreatedTag, u"created"},
        {cModifiedTag, u"modified"},
    };
    return all;
}

// ---- position ----------------------------------------------------------------------------------

std::optional<PositionFigures> positionFigures(VLNTextView& textView) {
    const ns::Range selection = textView.selectedRange();
    if (selection.isNotFound()) return std::nullopt;
    const ns::String text = textView.text();
    const ns::Integer length = text.length();
    PositionFigures figures;
    figures.selection = selection;
    // For a bare caret the character behind it is counted in, so the word the caret stands in or
    // before is included. In "one two" with the caret at 5 the range is "one tw", which gives 2.
    ns::Range counted{0, selection.location < length ? selection.location + 1 : selection.location};
    if (selection.length > 0) counted = selection;
    // Cuts the range to the text. For a location beyond the end the upper bound would be negative,
    // so it is held at 0, which std::clamp needs to stay valid.
    counted.length = std::clamp<ns::Integer>(counted.length, 0, std::max<ns::Integer>(length - counted.location, 0));
    // A location beyond the end gives 0 without running the pattern, as even an empty range there
    // lies outside the text.
    figures.words = counted.location <= length ? count(wordPattern(), text, counted) : 0;
    // Counted from 0: the distance from the start of the line, so a caret at the line's start is
    // in column 0.
    figures.column = selection.location - textView.rangeOfLineAtCharacterPosition(selection.location).location;
    figures.line = textView.lineNumberAtCharacterPosition(selection.location);
    // For a bare caret this asks for the same position as the line above, and columnText then
    // shows a single number.
    figures.lineEnd = textView.lineNumberAtCharacterPosition(selection.location + selection.length);
    return figures;
}

ns::String positionText(const PositionFigures& figures) {
    ns::String position = integerText(figures.selection.location, true);
    // A selection of 5 characters at 10 with 2 words reads "10-15 / 2"; the second number is the
    // position behind the last selected character.
    if (figures.selection.length > 0)
        position = ns::stringWithFormat("%@-%@", position, integerText(figures.selection.location + figures.selection.length, true));
    return pair(position, integerText(figures.words, true));
}

ns::String columnText(const PositionFigures& figures) {
    ns::String line = integerText(figures.line, true);
    if (figures.lineEnd > figures.line) line = ns::stringWithFormat("%@-%@", line, integerText(figures.lineEnd, true));
    return pair(integerText(figures.column, true), line);
}

// ---- text figures ------------------------------------------------------------------------------

ns::String readingEaseText(const Snapshot& snapshot) {
    const bool hasSelection = snapshot.selection.length > 0;
    const ns::String counted = hasSelection ? snapshot.text.substringWithRange(snapshot.selection) : snapshot.text;
    const ns::Integer length = counted.length();
    if (length <= cReadingEaseWindow) return counted;
    // A long selection is read from its beginning; only the whole text gets a window around the
    // caret.
    if (hasSelection) return counted.substringWithRange({0, cReadingEaseWindow});
    // Centres the window on the caret and then holds it inside the text. With 100000 characters a
    // caret at 50000 starts it at 35000; at 95000 the start of 80000 is pulled back to 70000, so
    // the window stays full.
    ns::Integer start = std::max<ns::Integer>(snapshot.selection.location - cReadingEaseWindow / 2, 0);
    start = std::min(start, length - cReadingEaseWindow);
    return counted.substringWithRange({start, cReadingEaseWindow});
}

void computeTextFigures(const Snapshot& snapshot, const ns::Operation* operation,
                        const std::function<void(Step, const TextFigures&)>& report,
                        const std::function<void()>& willComputeReadingEase) {
    if (snapshot.selection.isNotFound()) return;
    const ns::String& whole = snapshot.text;
    // A selection that reaches beyond the text counts as none, and the figures then describe the
    // whole text.
    const bool hasSelection = snapshot.selection.length > 0 && snapshot.selection.location + snapshot.selection.length <= whole.length();
    const ns::String counted = hasSelection ? whole.substringWithRange(snapshot.selection) : whole;
    const ns::Integer length = counted.length();
    const ns::Integer lines =
        hasSelection ? snapshot.selectionLineEnd - snapshot.selectionLineStart + 1 : snapshot.lineCount;
    // Without an operation the work cannot be cancelled.
    auto cancelled = [operation] { return operation && operation->isCancelled(); };
    TextFigures figures;
    // Runs one step and hands on the figures so far. It returns false once cancelled, which ends
    // the && chain below before any further step.
    auto step = [&](Step which, const std::function<void()>& work) {
        if (cancelled()) return false;
        work();
        report(which, figures);
        return true;
    };
    const ns::Integer countedLineFeeds = lineFeeds(counted);
    // The order matters: the chapter and sentence steps dereference figures set by the paragraph,
    // line and character steps, and && guarantees that those have run.
    const bool done =
        step(StepPages,
             [&] {
                 figures.pagesByLines = static_cast<float>(lines) / static_cast<float>(cLinesPerPage);
                 // At least 0.01, so that a very short or empty text does not show as 0.00 pages;
                 // 3000 characters give 2.
                 figures.pagesByCharacters = std::max(static_cast<float>(length) / static_cast<float>(cCharactersPerPage), 0.01f);
             }) &&
        step(StepWords, [&] { figures.words = count(wordPattern(), counted); }) &&
        step(StepParagraphs,
             [&] {
                 const ns::String padded = withTwoLineFeeds(counted);
                 figures.paragraphs = count(paragraphEndPattern(), padded);
                 figures.nonEmptyLines = count(nonEmptyLinePattern(), padded);
             }) &&
        step(StepLines,
             [&] {
                 figures.lines = lines;
                 figures.sentences = count(sentencePattern(), counted);
             }) &&
        step(StepCharacters,
             [&] {
                 figures.charactersWithoutLineFeeds = length - countedLineFeeds;
                 // The pattern matches line feeds too, so this is never more than the figure
                 // without line feeds.
                 figures.charactersWithoutWhiteSpace = length - count(whiteSpacePattern(), counted);
             }) &&
        // The whole text's size also when a selection is counted; 3 for the
        // byte-order mark a saved file begins with.
        step(StepBytes, [&] { figures.bytes = static_cast<ns::Integer>(whole.UTF8String().size()) + 3; }) &&
        step(StepChapter,
             [&] {
                 // The selection's location refers to the whole text, so the chapter is looked up
                 // there and not in the counted part.
                 const ns::Range chapter = NSString_NYXAdditions::chapterRangeAt(whole, snapshot.selection);
                 if (chapter.isNotFound()) {
                     // Zeros rather than nil, so the label reads "0 / 0" and not as not available.
                     figures.chapterLength = 0;
                     figures.averageParagraph = 0;
                     return;
                 }
                 figures.chapterLength = chapter.length - lineFeeds(whole.substringWithRange(chapter));
                 ns::Integer text = *figures.charactersWithoutLineFeeds, divisor = *figures.paragraphs;
                 // The earlier figures cover only the selection, while the average is meant for
                 // the whole text, so both numbers are counted anew.
                 if (hasSelection) {
                     text = whole.length() - lineFeeds(whole);
                     divisor = count(paragraphEndPattern(), withTwoLineFeeds(whole));
                 }
                 // Whole-number division: 1000 characters in 3 paragraphs give 333. The divisor is
                 // at least 1, since a text of line feeds alone has no paragraph.
                 figures.averageParagraph = text / std::max<ns::Integer>(divisor, 1);
             }) &&
        step(StepSentence, [&] {
            const ns::Range sentence = NSString_NYXAdditions::sentenceRangeAt(whole, snapshot.selection);
            if (sentence.isNotFound()) {
                figures.sentenceLength = 0;
                figures.averageSentence = 0;
                return;
            }
            figures.sentenceLength = sentence.length - lineFeeds(whole.substringWithRange(sentence));
            // Works like the average paragraph: the figures of the earlier steps serve when the
            // whole text was counted, and fresh ones when a selection was.
            ns::Integer text = *figures.charactersWithoutLineFeeds, divisor = *figures.sentences;
            if (hasSelection) {
                text = whole.length() - lineFeeds(whole);
                divisor = count(sentencePattern(), whole);
            }
            figures.averageSentence = text / std::max<ns::Integer>(divisor, 1);
        });
    // Asked once more after the last step, so a cancelled run neither calls willComputeReadingEase
    // nor starts the reading ease.
    if (!done || cancelled()) return;
    if (willComputeReadingEase) willComputeReadingEase();
    // The operation goes along, so a cancel can also take effect during the computation. The
    // result is reported even then; labelTexts turns the -1 into a nil text.
    figures.readingEase = NSString_NYXAdditions::fleschKincaidReadingEase(readingEaseText(snapshot), operation);
    report(StepReadingEase, figures);
}

// ---- formatting --------------------------------------------------------------------------------

ns::String notAvailable() { return localized(u"VLN_Info_NotAvailable", u"N/A"); }

std::optional<ns::String> dateText(const std::optional<ns::Date>& date) {
    if (!date) return std::nullopt;
    ns::DateFormatter formatter;
    formatter.setDateStyle(ns::DateFormatterShortStyle);
    formatter.setTimeStyle(ns::DateFormatterShortStyle);
    ns::String text = formatter.stringFromDate(*date);
    // An empty result from the formatter is treated like a missing date.
    if (text.length() == 0) return std::nullopt;
    return text;
}

std::map<ns::Integer, std::optional<ns::String>> labelTexts(Step step, const TextFigures& figures) {
    // A tag missing from the map is not the same as a tag with a nil text: only the second asks
    // for the not-available text.
    std::map<ns::Integer, std::optional<ns::String>> texts;
    switch (step) {
        case StepPages:
            // A page figure not yet computed adds no entry, unlike the word count below, which
            // adds a nil one.
            if (figures.pagesByLines) texts[cPagesByLinesTag] = fixedText(*figures.pagesByLines);
            if (figures.pagesByCharacters) texts[cPagesByCharactersTag] = fixedText(*figures.pagesByCharacters);
            break;
        case StepWords:
            texts[cWordsTag] = figures.words ? std::optional(integerText(*figures.words, false)) : std::nullopt;
            break;
        case StepParagraphs: texts[cParagraphsTag] = pairOf(figures.paragraphs, figures.nonEmptyLines); break;
        case StepLines: texts[cLinesTag] = pairOf(figures.lines, figures.sentences); break;
        case StepCharacters:
            texts[cCharactersTag] = pairOf(figures.charactersWithoutLineFeeds, figures.charactersWithoutWhiteSpace);
            break;
        case StepBytes: {
            if (!figures.bytes) break;
            const ns::Integer bytes = *figures.bytes;
            // Decimal units: 999 stays in bytes, 1500 reads "1.5 kB" and 2500000 reads "2.5 MB" in
            // an English locale.
            if (bytes < 1000)
                texts[cBytesTag] = ns::stringWithFormat("%@ %@", integerText(bytes, false), localized(u"VLN_Info_ByteLabel", u"bytes"));
            else if (bytes < 1000000)
                texts[cBytesTag] = ns::stringWithFormat("%@ kB", quotientText(static_cast<float>(bytes) / 1000.0f));
            else
                texts[cBytesTag] = ns::stringWithFormat("%@ MB", quotientText(static_cast<float>(bytes) / 1000000.0f));
            break;
        }
        case StepChapter: texts[cChapterTag] = pairOf(figures.chapterLength, figures.averageParagraph); break;
        case StepSentence: texts[cSentenceTag] = pairOf(figures.sentenceLength, figures.averageSentence); break;
        case StepReadingEase:
            // Only 0 to 100 is shown, both ends included; any other score, also the -1 of a
            // cancelled run, becomes nil.
            if (figures.readingEase && *figures.readingEase >= 0 && *figures.readingEase <= 100)
                texts[cReadingEaseTag] = fixedText(*figures.readingEase);
            else texts[cReadingEaseTag] = std::nullopt;
            break;
    }
    return texts;
}

}  // namespace VLNAccessoryInfoFigures
