// The storage library's open panel as the root screen drives it: the first
// screen to show (the storage list, favourites or recent files), a question
// whether a chosen file is to be downloaded, and a result callback with the
// chosen file, its bytes (nil when the download was declined), the open mode
// and the open context; no file means the user cancelled. The panel never
// dismisses itself: the root puts its screen in a navigation controller and
// shows that modally on a phone, or in the root's one popover on a tablet
// (then the panel learns the popover and the button it points at, and its
// screens leave out their own Cancel). It lives above the shell: the layer
// that owns it registers a maker at start, and the tests register their own.
// Without a maker no panel can be shown.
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
class BarButtonItem;
class NavigationController;
class PopoverController;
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

    // The panel's first screen, made at the first call with the fields set
    // so far. Results come later through the callback, on the main run loop,
    // once per choice or cancel.
    virtual std::shared_ptr<ui::ViewController> viewController() = 0;
    // The tablet's popover that hosts the panel and the toolbar button it is
    // anchored to, both held weakly; set before the popover shows.
    virtual void setPPopoverController(const std::shared_ptr<ui::PopoverController>& popover) { pPopoverController = popover; }
    virtual void setPPopoverControllerButtonItem(const std::shared_ptr<ui::BarButtonItem>& item) { pPopoverControllerButtonItem = item; }

    // A fresh panel from the registered maker; nil when none is registered.
    static std::shared_ptr<VLNOpenPanel> make();
    // Null removes the maker.
    static void registerMaker(Maker maker);

    ns::Integer pInitialViewControllerType = StorageList;
    Callback pCallback;
    ShouldDownloadCallback pShouldDownloadContentsCallback;
    std::weak_ptr<ui::PopoverController> pPopoverController;
    std::weak_ptr<ui::BarButtonItem> pPopoverControllerButtonItem;
    // The navigation controller the root shows the panel in, while it is up.
    std::shared_ptr<ui::NavigationController> pNavigationController;
};

using VLNOpenPanelPtr = std::shared_ptr<VLNOpenPanel>;
