// The app's own verbs of the step language (Platform/UI/StepScript.hpp),
// what the system does to a running app:
//
//   text-size POINTS    the user picks another system text size (the body
//                       text's point size, 6 to 53; 17 is the default)
//   dump paragraph      prints the paragraph style at the caret as JSON:
//                       first_line_indent, head_indent, default_tab_interval,
//                       tab_stops (their locations in points)
//   dump sounds         prints the system sounds the run has played, one a
//                       line: "sound: FILE" (the file's name) or "sound: ID"
//                       for a built-in one; "(no sounds)" before any
//
// Other "dump" subjects go on to the verb registered before. Register these
// after the other subsystems' verbs.
//
// Example:
//   AppSteps::registerStepVerbs([](const std::string& line) { std::cout << line << "\n"; });
#pragma once

#include <functional>
#include <string>

namespace velmora::AppSteps {

// `print` receives what "dump paragraph" and "dump sounds" print.
void registerStepVerbs(std::function<void(const std::string&)> print);

}  // namespace velmora::AppSteps
