// Steps of scripted sessions for the open and save panels:
//   tap-tool NAME   taps the item titled NAME in the bottom toolbar of the visible panel screen
//   pick PATH       the document picker on screen picks PATH (a file to open, or
//                   the folder an export or move goes to)
//   pick-cancel     the document picker on screen is cancelled
#pragma once

namespace DXPanelSteps {

// Adds the verbs to the step language; later calls do nothing.
void registerStepVerbs();

}  // namespace DXPanelSteps
