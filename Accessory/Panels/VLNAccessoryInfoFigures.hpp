// The figures of the statistics panel, apart from the panel: the position
// figures read from the text view at once, and the text figures computed
// step by step from snapshots (off the main thread, cancellable before each
// step from the pages on). Also the panel's formatting of every figure, so
// that the host prints what the panel shows.
//
// Example:
//   VLNAccessoryInfoFigures::Snapshot snapshot{text, selection, view->countLines(), start, end};
//   VLNAccessoryInfoFigures::computeTextFigures(snapshot, nullptr, [](int step, const auto& figures) { … });
#pragma once

#include "Platform/Foundation/Runtime/Operation.hpp"
#include "Platform/Foundation/Values/Date.hpp"
#include "Platform/Foundation/Values/Range.hpp"
#include "Platform/Foundation/Values/String.hpp"

#include <functional>
#include <map>
#include <optional>

class VLNTextView;

namespace VLNAccessoryInfoFigures {

// The view tags of the value labels.
enum Tag : ns::Integer {
    cCreatedTag = 100,
    cModifiedTag = 101,
    cReadingEaseTag = 102,
    cPagesByLinesTag = 103,
    cPagesByCharactersTag = 104,
    cParagraphsTag = 105,
    cLinesTag = 106,
    cWordsTag = 107,
    cCharactersTag = 108,
    cBytesTag = 109,
    cChapterTag = 110,
    cSentenceTag = 111,
    cPositionTag = 112,
    cColumnTag = 113,
};
// Every tag with the caption the panel shows beside its value.
const std::vector<std::pair<Tag, ns::String>>& captions();

// The reading ease looks at no more characters than this.
inline constexpr ns::Integer cReadingEaseWindow = 30000;
inline constexpr double cLinesPerPage = 30;
inline constexpr double cCharactersPerPage = 1500;

struct PositionFigures {
    ns::Range selection;
    ns::Integer words = 0;   // up to the caret, or in the selection
    ns::Integer column = 0;
    ns::Integer line = 1;     // of the selection's start
    ns::Integer lineEnd = 1;  // of its end
};

// Nil when the selection's location is none.
std::optional<PositionFigures> positionFigures(VLNTextView& textView);

struct Snapshot {
    ns::String text;
    ns::Range selection;
    ns::Integer lineCount = 1;
    ns::Integer selectionLineStart = 1;
    ns::Integer selectionLineEnd = 1;
};

// Raw text figures; a step not yet run leaves its fields nil.
struct TextFigures {
    std::optional<float> pagesByLines, pagesByCharacters;
    std::optional<ns::Integer> words;
    std::optional<ns::Integer> paragraphs, nonEmptyLines;
    std::optional<ns::Integer> lines, sentences;
    std::optional<ns::Integer> charactersWithoutLineFeeds, charactersWithoutWhiteSpace;
    std::optional<ns::Integer> bytes;
    std::optional<ns::Integer> chapterLength, averageParagraph;
    std::optional<ns::Integer> sentenceLength, averageSentence;
    std::optional<float> readingEase;  // -1 when cancelled
};

// The steps of the text figures, in the order they run.
enum Step { StepPages = 3, StepWords, StepParagraphs, StepLines, StepCharacters, StepBytes, StepChapter, StepSentence,
            StepReadingEase };
// The figures step by step; after each step `report` gets it and the figures
// so far; before StepReadingEase also `willComputeReadingEase` (may be
// empty). Stops without a report when `operation` is cancelled before a
// step. Nothing when the selection's location is none.
void computeTextFigures(const Snapshot& snapshot, const ns::Operation* operation,
                        const std::function<void(Step, const TextFigures&)>& report,
                        const std::function<void()>& willComputeReadingEase = {});
// The text the reading ease is computed from: the counted text, cut to the
// window as the panel cuts it.
ns::String readingEaseText(const Snapshot& snapshot);

// ---- formatting, as the panel shows the figures
ns::String notAvailable();
ns::String positionText(const PositionFigures& figures);  // tag 112
ns::String columnText(const PositionFigures& figures);    // tag 113
// The texts of a step's labels; nil texts show as not available.
std::map<ns::Integer, std::optional<ns::String>> labelTexts(Step step, const TextFigures& figures);
// A document date as short date and time; nil without one.
std::optional<ns::String> dateText(const std::optional<ns::Date>& date);

}  // namespace VLNAccessoryInfoFigures
