// The step verb that taps the dictionary panel's links, added to the bar's
// "panel" verb:
//
//   panel link COMMAND [WORD]   taps the first link of the shown page with
//                               that command (learn, learn1h, forget, case,
//                               prev, next, lang, external, help,
//                               predictions, completion, more, less, undo,
//                               x; "word" stands for the word bubbles, whose
//                               links carry no command) and, when a word is
//                               given, that word (a bubble's word or a
//                               button's title: "DE", "Wikipedia" …)
//
// "dump panel" lists the page's links as command and word pairs.
#pragma once

#include "Platform/UI/StepScript.hpp"

#include <optional>

class VLNAccessoryChildViewController;

namespace VLNAccessoryDictionarySteps {

// YES when the argument of "panel" is "link" followed by a command.
bool accepts(const ns::String& argument);
// Taps the link on the open panel; nil when it went well.
std::optional<ns::String> run(VLNAccessoryChildViewController& panel, const ns::String& argument);

}  // namespace VLNAccessoryDictionarySteps
