// Scanning helpers of the DOCX pass: the bracket placeholders, marker lines,
// and a finder for paragraph ends that remembers its last answers, so a
// forward walk over the text stays linear.
#pragma once

#include "Formats/Converters/WordPostProcessing.hpp"

namespace VLNWordPostProcessing {

inline constexpr char16_t cDocxLessThan = 0x0002;
inline constexpr char16_t cDocxGreaterThan = 0x0003;

// "<<<" + words + ">>>", written with the placeholders.
inline Text docxMarker(const Text& words) {
    return Text(3, cDocxLessThan) + words + Text(3, cDocxGreaterThan);
}

struct TextMatch {
    std::size_t position = 0;
    std::size_t length = 0;
};

// Finds the occurrences of a literal text at or after increasing positions;
// a position before the last answer reuses it.
class ForwardFinder {
public:
    ForwardFinder(View text, View needle) : text_(text), needle_(needle) {}
    std::size_t next(std::size_t from);

private:
    View text_;
    View needle_;
    std::size_t found_ = 0;
    bool searched_ = false;
};

// Matches of "(<w:p )([^>]+)(/>)" (an empty paragraph) and of
// "(<w:p )([^>]+)(/>)|(</w:p>)" (any paragraph end), letter case ignored,
// asked at increasing positions.
class ParagraphEndScanner {
public:
    explicit ParagraphEndScanner(View text) : text_(text) {}
    std::optional<TextMatch> nextEmptyParagraph(std::size_t from);
    std::optional<TextMatch> nextParagraphEnd(std::size_t from);

private:
    std::size_t nextClosingBracket(std::size_t from);
    View text_;
    std::size_t closing_ = 0;
    bool closingSearched_ = false;
    std::optional<TextMatch> empty_;
    bool emptySearched_ = false;
    std::size_t emptyFrom_ = 0;
    std::size_t end_ = 0;
    bool endSearched_ = false;
};

}  // namespace VLNWordPostProcessing
