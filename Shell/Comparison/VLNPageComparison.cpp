// The comparison texts and outcomes.
#include "Shell/Comparison/VLNPageComparison.hpp"

#include "Platform/Foundation/Text/StringEncoding.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Shell/Comparison/VLNChangeMarkup.hpp"

#include <algorithm>

namespace VLNPageComparison {

// Picks a text for each document and compares two such texts. Missing contents stay nil all the
// way, so compareTexts can tell "nothing to compare" from an empty text. One diff then serves
// every mode: Percentage measures its distance and returns early, while the other modes clean the
// runs up and build a change page from them.
std::optional<ns::String> latin1StringFromData(const std::optional<ns::Data>& contents) {
    if (!contents) return std::nullopt;
    return ns::String::stringWithData_encoding(*contents, ns::ISOLatin1StringEncoding);
}

std::optional<ns::String> binaryDataComparisionStringForDocument(const VLNDocumentPtr& document) {
    return document ? latin1StringFromData(document->pContents()) : std::nullopt;
}

std::optional<ns::String> comparisionStringForDocument(const VLNDocumentPtr& document) {
    if (!document) return std::nullopt;
    if (document->pIsEditable()) {
        auto converter = document->pTextConverter();
        auto text = converter ? converter->getAttributedString() : nullptr;
        // An empty text still counts as text; only a missing converter or a missing text falls
        // through to the stored bytes.
        if (text) return text->string();
    }
    return binaryDataComparisionStringForDocument(document);
}

// Never gives Changes; a caller that wants shortened runs has to pass that mode itself.
Mode compareModeForEditable(bool firstEditable, bool secondEditable) {
    return firstEditable && secondEditable ? Mode::WholeText : Mode::Percentage;
}

Outcome compareTexts(const std::optional<ns::String>& first, const std::optional<ns::String>& second, Mode mode,
                     const NYXTextDiff::Options& options) {
    Outcome outcome;
    if (!first || !second) return outcome;
    auto runs = NYXTextDiff::diff(first->view(), second->view(), options);
    if (mode == Mode::Percentage) {
        // Measured on the runs as the diff gave them, before any clean-up regroups them.
        const std::size_t distance = NYXTextDiff::distance(runs);
        if (distance == 0) {
            outcome.kind = Outcome::Kind::Equal;
            return outcome;
        }
        const auto longer = static_cast<std::size_t>(std::max(first->length(), second->length()));
        outcome.kind = Outcome::Kind::Different;
        outcome.fraction = VLNChangeMarkup::differenceFraction(distance, longer);
        return outcome;
    }
    // Works on the list in place, so the single-run test, runCount and the markup all describe the
    // same runs.
    if (runs) NYXTextDiff::semanticCleanup(*runs);
    if (runs && runs->size() == 1) {
        const NYXTextDiff::Operation operation = runs->front().operation;
        if (operation == NYXTextDiff::Operation::Equal) {
            outcome.kind = Outcome::Kind::Equal;
            return outcome;
        }
        // A lone deletion or insertion is only logged here and still goes on to a change page.
        ns::Log("One diff block with operation = %@", ns::String(operation == NYXTextDiff::Operation::Delete ? u"Delete" : u"Insert"));
    }
    outcome.kind = Outcome::Kind::ChangePage;
    outcome.runCount = runs ? runs->size() : 0;
    outcome.markup = VLNChangeMarkup::markdownStringFromDiffOutput_trimUnchangedText(runs, mode == Mode::Changes);
    return outcome;
}

}  // namespace VLNPageComparison
