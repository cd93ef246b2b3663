// The storage browser's save panel, as the share menu uses it: the browser
// sits above the formats in the building order, so it registers a provider
// at start-up; tests and the command-line host register one that plays the
// user's answer. Without a provider no panel opens.
#pragma once

#include "Dockra/Core/DXFile.hpp"
#include "Dockra/Core/DXStorageTypes.hpp"
#include "Platform/UI/PopoverController.hpp"
#include "Platform/UI/Toolbar.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// What the panel is opened with.
struct SavePanelRequest {
    // The proposed name without extension; nil: the panel's own default name.
    std::optional<ns::String> fileName;
    // Appended to the typed name when it lacks it (not for the note service).
    ns::String extension;
    // Storages shown greyed and not selectable.
    std::vector<DXStorageType> disabledStorages;
    // Asked when the user saves, with the chosen storage: the bytes to write.
    // Nil: nothing can be written for that storage.
    std::function<std::optional<ns::Data>(const DXStorageType& storage)> contentProvider;
    // The panel and the saved file, or nil when the user cancelled. The
    // caller dismisses the panel.
    std::function<void(const ui::ViewControllerPtr& panel, const DXFilePtr& file)> callback;
    // The popover hosting the panel on a pad, and its bar button.
    std::weak_ptr<ui::PopoverController> popoverController;
    std::weak_ptr<ui::BarButtonItem> popoverControllerButtonItem;
};

class SavePanelProvider {
public:
    virtual ~SavePanelProvider() = default;
    // A new save panel set up with the request, to be shown by the caller.
    virtual ui::ViewControllerPtr saveFileViewControllerWithRequest(SavePanelRequest request) = 0;

    // Null removes the provider. Dropped by the tests' reset of shared instances.
    static void registerProvider(std::shared_ptr<SavePanelProvider> provider);
    static std::shared_ptr<SavePanelProvider> registeredProvider();
};
