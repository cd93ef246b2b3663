// The editor's verbs of the step language (Platform/UI/StepScript.hpp), on
// the session's text view when it is the editor's: what the accessory bar's
// panels do, as scripted steps.
//
//   cursor left|right|word-left|word-right|sentence-left|sentence-right|up|down
//   select-unit word|sentence|paragraph     selects that unit at the selection
//   style bold|italic|underline|strike       toggles the style of the selection
//   style sub|super|plain|remove             sub- or superscript, neither, no styles
//   marker yellow|green|blue|none            the selection's marker colour
//   fontsize N                               restyles the text at N points (0: automatic)
//   pinch SCALE                              two fingers pinch the editor to SCALE
//   list                                     toggles the list item of the selection's paragraph
//   tap-char LOCATION                        a tap resolved to that position (switches check boxes)
//   copy, cut                                the edit menu's Copy or Cut on the selection
//                                            (the markup goes along under the private type)
//   copy-all                                 the whole text and its markup onto the pasteboard
//
// Example:
//   VLNTextViewSteps::registerStepVerbs();
//   auto script = ui::testing::StepScript::read("caret 3\ncursor word-right\n", &error);
#pragma once

#include "Platform/Foundation/Values/String.hpp"

#include <functional>
#include <string>
#include <utility>
#include <vector>

class VLNTextView;

namespace VLNTextViewSteps {

// Adds the verbs to the one verb table; calling it again changes nothing.
void registerStepVerbs();

// A verb whose argument is one word of a fixed list, each running an action
// on the editor (made first responder first); the loop turns once after it,
// so what the action schedules at once has run.
using Action = std::function<void(VLNTextView&)>;
void registerChoiceVerb(const ns::String& verb, std::vector<std::pair<std::string, Action>> choices);

}  // namespace VLNTextViewSteps
