// Scanning helpers of the DOCX pass.
#include "Formats/Converters/WordDocxScanning.hpp"

#include "Formats/Converters/MarkupRewriting.hpp"

namespace VLNWordPostProcessing {

using MarkupRewriting::Case;

// Callers must not pass a smaller position than before: the stored hit would be returned even if
// an earlier one lies between. A stored npos is final, since a search further on cannot find more.
std::size_t ForwardFinder::next(std::size_t from) {
    if (!searched_ || (found_ != View::npos && found_ < from)) {
        found_ = MarkupRewriting::find(text_, needle_, from);
        searched_ = true;
    }
    return found_;
}

std::size_t ParagraphEndScanner::nextClosingBracket(std::size_t from) {
    if (!closingSearched_ || (closing_ != View::npos && closing_ < from)) {
        closing_ = text_.find(u'>', from);
        closingSearched_ = true;
    }
    return closing_;
}

std::optional<TextMatch> ParagraphEndScanner::nextEmptyParagraph(std::size_t from) {
    if (emptySearched_ && from <= emptyFrom_) return empty_;
    // Nothing matched between the earlier start and the stored answer, so that answer still holds
    // for this later start; a stored "none" holds too.
    if (emptySearched_ && (!empty_ || empty_->position >= from)) {
        emptyFrom_ = from;
        return empty_;
    }
    emptySearched_ = true;
    emptyFrom_ = from;
    constexpr View opener = u"<w:p ";
    for (std::size_t at = MarkupRewriting::find(text_, opener, from, Case::Insensitive); at != View::npos;
         at = MarkupRewriting::find(text_, opener, at + 1, Case::Insensitive)) {
        const std::size_t bodyStart = at + opener.size();
        const std::size_t close = nextClosingBracket(bodyStart);
        // Without a ">" from here on, no later opener can be completed either.
        if (close == View::npos) break;
        // "[^>]+" then "/>": the first '>' must follow a '/' with at least one character before it.
        if (close >= bodyStart + 2 && text_[close - 1] == u'/') {
            // For "<w:p a/>" at 0, bodyStart is 5 and close 7, giving length 8; "<w:p />" has
            // close 6 and is passed over.
            empty_ = TextMatch{at, close + 1 - at};
            return empty_;
        }
    }
    empty_.reset();
    return empty_;
}

std::optional<TextMatch> ParagraphEndScanner::nextParagraphEnd(std::size_t from) {
    if (!endSearched_ || (end_ != View::npos && end_ < from)) {
        end_ = MarkupRewriting::find(text_, u"</w:p>", from, Case::Insensitive);
        endSearched_ = true;
    }
    auto empty = nextEmptyParagraph(from);
    // The two kinds cannot start at the same place, as their second characters differ; 6 is the
    // length of "</w:p>".
    if (end_ != View::npos && (!empty || end_ < empty->position)) return TextMatch{end_, 6};
    return empty;
}

}  // namespace VLNWordPostProcessing
