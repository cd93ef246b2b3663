// What one document may cost a reader, whatever its parts each may: a small
// file must not amplify into gigabytes of inflated bytes or of text. A reader
// past a budget stops and throws ReadBudgetExceeded, whose text names the
// limit; the caller reports it as the reason the document was refused.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

namespace formats {

// Bytes inflated from all the streams or parts of one document.
inline constexpr std::size_t cDocumentInflatedBytesLimit = 256u * 1024 * 1024;
// Characters (UTF-16 units) of text one document may produce.
inline constexpr std::size_t cDocumentTextLimit = 32u * 1024 * 1024;
// Characters (UTF-16 units) of markup one document's text may come in (a
// DOCX's XML, tags and all): a few times the text, as verbose writers make
// it, and no more, since the passes over the markup hold it a few times over.
inline constexpr std::size_t cDocumentMarkupLimit = 4 * cDocumentTextLimit;

class ReadBudgetExceeded : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The one-line reasons, as the commands print them.
inline std::string inflatedBytesLimitText() { return "the document inflates to more than the limit of 256 MiB"; }
inline std::string textLimitText() { return "the document's text is longer than the limit of 32 Mi characters"; }
inline std::string markupLimitText() { return "the document's markup is longer than the limit of 128 Mi characters"; }

// Throws when `used` is past `limit`.
inline void chargeReadBudget(std::size_t used, std::size_t limit, const std::string& text) {
    if (used > limit) throw ReadBudgetExceeded(text);
}

}  // namespace formats
