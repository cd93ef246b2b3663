// The facade's panels: each is made with the library's remembered folder
// stack, and the plain entry points the app's flows present them through
// (the content in, the chosen storage and path out through a completion).
//
// Example (the app's save-as):
//   DXDockra_Panels::presentSavePanel(rootScreen, {u"Notes", u"txt", bytesForType},
//       [](const std::optional<DXDockra_Panels::SavedFile>& saved) { if (saved) rebind(saved->storageType, saved->path); });
#pragma once

#include "Dockra/UI/DXOpenFileViewController.hpp"
#include "Dockra/UI/DXSaveFileViewController.hpp"

namespace DXDockra_Panels {

std::shared_ptr<DXOpenFileViewController> openFileViewController();
std::shared_ptr<DXSaveFileViewController> saveFileViewController();

// What the app hands the save panel.
struct SaveRequest {
    ns::String fileName;   // without its extension
    ns::String extension;  // without the dot
    DXSaveFileViewController::ContentProvider contents;
    ns::Array disabledStorages;
};
// Where the document went.
struct SavedFile {
    DXStorageType storageType;
    ns::String path;         // the storage's own path of the file
    ns::String displayPath;  // "/"-separated, from the storage's root
    DXFilePtr file;
};
using SaveCompletion = ns::Block<void(const std::optional<SavedFile>& saved)>;
// Presents the save panel in a navigation controller on `presenter`; the
// completion runs once with the saved file, or nil on cancel, after the
// panel was dismissed.
std::shared_ptr<DXSaveFileViewController> presentSavePanel(const ui::ViewControllerPtr& presenter, SaveRequest request,
                                                           SaveCompletion completion);

}  // namespace DXDockra_Panels
