// What comparing two documents finds, apart from the screens that show it:
// the texts compared (an editable document's plain characters, otherwise its
// stored bytes read as Latin-1, which never fails and keeps every byte
// apart), and the outcome of Compare and Changes. The overview shows the
// outcome as an alert or a change page; the host prints it.
//
// Example:
//   auto outcome = VLNPageComparison::compareTexts(u"one", u"two", VLNPageComparison::Mode::Percentage);
//   outcome.kind;       // Different
//   outcome.fraction;   // 1.0
#pragma once

#include "Editor/Store/VLNDocument.hpp"
#include "Toolkit/Diff/NYXTextDiff.hpp"

#include <optional>

namespace VLNPageComparison {

// The text compared for a document: the plain characters of an editable
// document's text, else its stored contents read as Latin-1; nil when it has
// neither (no text and no contents).
std::optional<ns::String> comparisionStringForDocument(const VLNDocumentPtr& document);
// The stored contents as Latin-1 text; nil without contents.
std::optional<ns::String> binaryDataComparisionStringForDocument(const VLNDocumentPtr& document);
std::optional<ns::String> latin1StringFromData(const std::optional<ns::Data>& contents);

enum class Mode {
    Percentage,  // not both editable: equal, or how different in percent
    WholeText,   // both editable, Compare: a change page with every unchanged run
    Changes,     // both editable, Changes: unchanged runs shortened
};

struct Outcome {
    enum class Kind { Equal, Different, NotComparable, ChangePage };
    Kind kind = Kind::NotComparable;
    double fraction = 0;      // Different: 0.01 … 1.0
    ns::String markup;        // ChangePage
    std::size_t runCount = 0; // ChangePage: the runs after the clean-up
};

// The mode of Compare for two documents: whole text when both are editable, else percentage.
Mode compareModeForEditable(bool firstEditable, bool secondEditable);

// Compares two texts. Nil on either side can never be called equal: the
// outcome is NotComparable. With a diff of one equal run the texts are
// Equal; a percentage of distance zero is Equal too.
Outcome compareTexts(const std::optional<ns::String>& first, const std::optional<ns::String>& second, Mode mode,
                     const NYXTextDiff::Options& options = {});

}  // namespace VLNPageComparison
