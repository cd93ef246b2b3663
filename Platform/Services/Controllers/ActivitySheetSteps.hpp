// Step verbs for the share sheet, registered by the sessions that show it:
//
//   activity NAME    the user picks that activity and it completes: mail,
//                    message, copy, or an activity type as the platform names it
//   activity cancel  the user closes the sheet without sharing
//
// The sheet answers its completion once; a type the sheet leaves out, or no
// sheet on screen, fails the step.
#pragma once

namespace svc::testing {

// Adds the verb to the step language (again: replaces it).
void registerActivitySheetStepVerbs();

}  // namespace svc::testing
