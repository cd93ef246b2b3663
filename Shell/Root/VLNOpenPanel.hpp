// The storage library's open panel as the root screen drives it: the first
// screen to show (the storage list, favourites or recent files), a question
// whether a chosen file is to be downloaded, and a result callback with the
// chosen file, its bytes (nil when the download was declined), the open mode
// and the open context; no file means the user cancelled. The panel never
// dismisses itself. It lives above the shell: the layer that owns it
// registers a maker at start, and the tests register their own. Without a
// maker no panel can be shown.
//
// Example (the app's start, where the storage browser is linked):
//   VLNOpenPanel::registerMaker([] { return std::make_shared<MyBrowserOpenPanel>(); });
#pragma once

#include "Dockra/Core/DXFile.hpp"
#include "Platform/Foundation/Values/Block.hpp"
#include "Platform/Foundation/Values/Data.hpp"

#include <functional>
#include <memory>
#include <optional>

namespace ui {
class ViewController;
}

class VLNOpenPanel : public ns::Object {
public:
    using Callback = ns::Block<void(VLNOpenPanel& panel, const DXFilePtr& file, const std::optional<ns::Data>& contents,
                                    ns::Integer mode, ns::Integer context)>;
    using ShouldDownloadCallback = std::function<bool(const DXFilePtr& file)>;
    using Maker = std::function<std::shared_ptr<VLNOpenPanel>()>;

    // The first screen: the storage list, favourites on top, recent files on top.
    enum InitialScreen : ns::Integer { StorageList = 0, Favourites = 1, RecentItems = 2 };

    ~VLNOpenPanel() override = default;

    void setPInitialViewControllerType(ns::Integer type) { pInitialViewControllerType = type; }
    void setPCallback(Callback callback) { pCallback = std::move(callback); }
    void setPShouldDownloadContentsCallback(ShouldDownloadCallback callback) { pShouldDownloadContentsCallback = std::move(callback); }

    // Shows the panel from the presenting screen. Results come later through
    // the callback, on the main run loop, once per choice or cancel.
    virtual void presentFromViewController(ui::ViewController& presenter) = 0;
    // Takes the panel off the screen, then calls the completion on the main run loop.
    virtual void dismissWithCompletion(ns::Block<void()> completion) = 0;

    // A fresh panel from the registered maker; nil when none is registered.
    static std::shared_ptr<VLNOpenPanel> make();
    // Null removes the maker.
    static void registerMaker(Maker maker);

    ns::Integer pInitialViewControllerType = StorageList;
    Callback pCallback;
    ShouldDownloadCallback pShouldDownloadContentsCallback;
};

using VLNOpenPanelPtr = std::shared_ptr<VLNOpenPanel>;
