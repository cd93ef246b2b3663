// The answer a command's arguments give the app's save panel, played as the
// user would play it, through steps of the step language: back to the
// storage list (the panel may open in the folder it remembers), the
// storage's row, each folder's row, the toolbar's Save As, the name typed
// into the prompt and Save; then the overwrite question, when the panel
// asks it, answered as the arguments say. The panel itself writes the file
// (adding its extension when the name lacks it) and reports it to whoever
// presented it.
//
// Example (a Save As of the root screen is on its way):
//   SavedThroughPanel saved;
//   if (auto problem = answerSavePanel(app, {DXStorageTypeLocal, u"Letters", u"Reply", false}, saved)) return fail(*problem);
#pragma once

#include "App/AppRun.hpp"

#include "Dockra/Core/DXFile.hpp"

#include <optional>
#include <string>

namespace velmora {

struct SaveDestination {
    DXStorageType storage;
    // The folders inside the storage, "/"-separated; empty for its top folder.
    ns::String folder;
    // The name typed into the panel's prompt; nil keeps the name it proposes.
    std::optional<ns::String> name;
    // The answer to the panel's "overwrite the existing file?": Overwrite, or Cancel.
    bool overwrite = false;
};

struct SavedThroughPanel {
    DXFilePtr file;
    ns::UInteger bytes = 0;
    bool overwritten = false;
};

// Runs the lines of steps one after the other on the app, letting it settle
// after each; nil, else the failing step's message.
std::optional<std::string> playSteps(AppSession& app, const std::string& lines);

// The file's path inside its storage, "/"-separated, as the user reads it
// (the cloud drive's files are kept under a folder of the home, whose path
// is not the user's).
std::string pathOnStorage(const DXStorageType& storage, const DXFile& file);

// Whether a save panel of the storage library is on screen.
bool savePanelOnScreen();

// Plays the answer on the save panel on screen (it waits briefly for one to
// come up) and waits until the panel has written the file. Nil with `saved`
// filled in, else the one-line reason nothing was saved (the panel is then
// cancelled, so its presenter hears of it): no panel came up, the storage
// is not offered, a step found no such row, a file of that name exists and
// the answer is Cancel, or the panel's own error alert.
std::optional<std::string> answerSavePanel(AppSession& app, const SaveDestination& destination, SavedThroughPanel& saved);

}  // namespace velmora
