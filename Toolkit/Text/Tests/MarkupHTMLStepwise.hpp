// The HTML body of markup by the replacement rules one after the other, each
// over the whole text (slow, plain to check against the rules): the reference
// for the one-pass writer.
#pragma once

#include <string>
#include <string_view>

namespace markup_testing {

// `body` is markup without its marker comment.
std::u16string stepwiseMarkupHTMLBody(std::u16string_view body, bool inlineStyledTabs);

}  // namespace markup_testing
