// The prediction menu's verb of the step language (Platform/UI/StepScript.hpp)
// for scripted editing sessions:
//
//   dump menu   prints the shared edit menu as JSON: visible, and its items
//               (title, word, kind "word" or "special") while the
//               prediction menu shows them
//
// Other "dump" subjects go on to the verb registered before (the bar's).
// Tapping a shown item is the base verb "menu tap TITLE".
#pragma once

#include <functional>
#include <string>

namespace VLNPredictionMenuSteps {

// Adds the verb after the other sessions' verbs; `print` receives the JSON text.
void registerStepVerbs(std::function<void(const std::string&)> print);

// The menu as "dump menu" prints it.
std::string menuJSON();

}  // namespace VLNPredictionMenuSteps
