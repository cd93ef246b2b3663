// One-pass rewrites of markup text, shared by the note-markup import and
// export. Each call reads its input once from left to right and builds a new
// text, so a chain of rewrites stays linear in the length of the markup
// (no search from the start after each replacement).
//
// Example:
//   auto out = MarkupRewriting::replaceAll(u"a</ul>b", u"</ul>", u"</ul><br/>", MarkupRewriting::Case::Insensitive);
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace MarkupRewriting {

using Text = std::u16string;
using View = std::u16string_view;

enum class Case { Sensitive, Insensitive };

// The first occurrence of `needle` at or after `from`; View::npos when none.
// Insensitive compares ASCII letters without case (the markers are ASCII).
std::size_t find(View text, View needle, std::size_t from, Case letterCase = Case::Sensitive);

// Every occurrence of `target` replaced by `replacement`.
Text replaceAll(View text, View target, View replacement, Case letterCase = Case::Sensitive);

// Each element reaching from `start` to the first `end` after it, both
// included, is handed to `rewrite`, which appends its replacement to `out`.
// A start without an end after it ends the rewriting: the rest is copied.
using ElementRewrite = std::function<void(View element, Text& out)>;
Text rewriteElements(View text, View start, View end, const ElementRewrite& rewrite);

// The same two rewrites appended to `out`, for a caller that reuses its
// buffer from one rewrite to the next.
void appendReplacingAll(View text, View target, View replacement, Text& out, Case letterCase = Case::Sensitive);
void appendRewritingElements(View text, View start, View end, Text& out, const ElementRewrite& rewrite);

// Whether an element from `start` to `end` occurs anywhere.
bool containsElement(View text, View start, View end);

}  // namespace MarkupRewriting
