// The storage library's open and save panels behind the root screen's panel
// makers (VLNOpenPanel, VLNSavePanel): the shell sits below the library and
// cannot make them itself, so every app run registers them at its start.
// The panels' step verbs (tap-tool, pick) join the step language with them.
#pragma once

namespace velmora {

// Registers both makers and the panels' step verbs; later calls register the makers again.
void registerLibraryPanels();

}  // namespace velmora
