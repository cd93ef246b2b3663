// The search row's verbs of the step language (Platform/UI/StepScript.hpp):
//
//   search show|hide       shows or hides the search row (as its bar button
//                          does; a first showing on a phone may answer with
//                          the replace hint first: "alert 0" then shows it)
//   search type TEXT       puts TEXT into the search field (the rest of the line)
//   replace type TEXT      puts TEXT into the replace field; on a phone, which
//                          replaces with the pasteboard's text, onto the pasteboard
//   search tap TAG         taps the row's item: 52 the case/words switch,
//                          53 previous, 54 next, 55 first, 56 last hit,
//                          57 replace, 58 replace and find next, 59 replace all
//   dump search            prints the row as JSON: shown, search, replace,
//                          one_field, case, words, hit (the selection),
//                          hint_shown, items (the row's tags), failure
#pragma once

#include <functional>
#include <string>

class VLNAccessoryViewController;

namespace VLNAccessorySearchSteps {

void registerStepVerbs();

// The row as "dump search" prints it.
std::string searchJSON(const VLNAccessoryViewController& bar);

}  // namespace VLNAccessorySearchSteps
