// The word-processor import's text passes: the raw text of a Word 97
// document, or the joined XML parts of a DOCX package, become readable text
// with marker lines ("<<<Table #1 Begin>>>"), numbered notes and comments,
// bulleted and numbered list items, and field results in place of fields.
//
// Every pass reads its input once from left to right (steps that the rule
// states as "search again from the start" are built as one forward pass with
// the same result), so an 8 MB document stays linear. The passes run on the
// import worker and poll the cancel flag between steps and inside their
// loops; a cancelled pass answers nil.
//
// Choices made where the rule leaves room or would go wrong:
//   - a field without a separator inside it has an empty result (the rule
//     would take the text of a later field);
//   - a list level adds at most 20 tabs, whatever number a file claims;
//   - tables nested deeper than cMaxTableNesting stay unmarked (their text is
//     kept), which bounds the work on hostile files;
//   - a cell "holds a text run" when it holds a run element ("<w:t>" or
//     "<w:t …>"), not merely a tag beginning with "<w:t";
//   - DOCX text decodes the quote and apostrophe escapes and numeric
//     character references after the tags are gone.
//
// Example:
//   std::atomic<bool> cancel{false};
//   auto text = VLNWordPostProcessing::processDOCX(xml, VLNWordMarkers::localized(), cancel);
#pragma once

#include <atomic>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The marker words, each the localised text of its key.
struct VLNWordMarkers {
    std::u16string pageFeed = u"QP_PageFeed";
    std::u16string image = u"QP_Image";
    std::u16string header = u"QP_Header";
    std::u16string footer = u"QP_Footer";
    std::u16string textbox = u"QP_Textbox";
    std::u16string table = u"QP_Table";
    std::u16string begin = u"QP_Begin";
    std::u16string end = u"QP_End";

    // The texts of the main table; a missing key stands as itself.
    static VLNWordMarkers localized();
};

namespace VLNWordPostProcessing {

using Text = std::u16string;
using View = std::u16string_view;
using CancelFlag = std::atomic<bool>;

// Tables below this depth of nesting get no markers (see the file notes).
inline constexpr int cMaxTableNesting = 64;

// The whole DOC or DOCX post-processing; nil when cancelled.
std::optional<Text> processDOC(Text text, const VLNWordMarkers& markers, const CancelFlag& cancel);
std::optional<Text> processDOCX(Text text, const VLNWordMarkers& markers, const CancelFlag& cancel);

// ---- single steps, for the tests
// Word fields (start U+0013, separator U+0014, end U+0015) replaced by their results.
Text cleanUpWordPLCFLDStructures(View text);
// DOCX tables: markers, cell labels, cell paragraph ends; nil when cancelled.
std::optional<Text> replaceTablesIn(View text, const VLNWordMarkers& markers, const CancelFlag& cancel);
// DOCX list paragraphs: bullets and numbers per level.
Text replaceListsIn(View text);
// DOCX references "<w:NAME w:id=\"…END" numbered "(SYMBOL n)SUFFIX" in text order.
Text replaceReferences(View text, View elementName, View endText, View symbol, View suffix);

// ---- shared clean-ups
// Every line holding only spaces and tabs becomes empty (the rule's
// "\n[\t ]+\n" → "\n\n" until it no longer matches).
Text emptyBlankLines(View text);
// Every run of more than `keep` line feeds becomes `keep` line feeds.
Text shortenLineFeedRuns(View text, std::size_t keep);
// The same two clean-ups inside the text's own buffer; the second only from
// `from` on (the text before it stays as it is).
void emptyBlankLinesInPlace(Text& text);
void shortenLineFeedRunsInPlace(Text& text, std::size_t keep, std::size_t from = 0);
// "&quot;", "&apos;" and numeric character references decoded; others kept.
Text decodeCharacterReferences(View text);
// The same inside the text's own buffer (a reference never decodes longer).
void decodeCharacterReferencesInPlace(Text& text);

}  // namespace VLNWordPostProcessing
