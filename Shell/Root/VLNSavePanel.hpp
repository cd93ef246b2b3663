// The storage library's save panel as the root screen drives it: a proposed
// name and extension, a content provider the panel asks for the bytes in the
// form its chosen storage needs, and a result callback with the written file
// (nil when the user cancelled). The panel itself lives above the shell; the
// layer that owns it registers a maker here at start, and so do the host and
// the tests with a panel whose answer they give in advance
// (VLNPlayedSavePanel). Without a maker no panel can be shown. On a tablet
// the root shows the panel's first screen in its own popover instead (the
// panel then learns the popover and the button it points at) and takes it
// off the screen itself; a panel without such a screen presents itself.
//
// Example (the app's start, where the storage browser is linked):
//   VLNSavePanel::registerMaker([] { return std::make_shared<MyBrowserSavePanel>(); });
#pragma once

#include "Dockra/Core/DXFile.hpp"
#include "Platform/Foundation/Values/Block.hpp"
#include "Platform/Foundation/Values/Data.hpp"

#include <functional>
#include <memory>
#include <optional>

namespace ui {
class BarButtonItem;
class PopoverController;
class ViewController;
}

class VLNSavePanel : public ns::Object {
public:
    using Callback = ns::Block<void(VLNSavePanel& panel, const DXFilePtr& file)>;
    // The bytes for a storage type; nil when the document has none to give.
    using ContentProvider = std::function<std::optional<ns::Data>(const ns::String& storageType)>;
    using Maker = std::function<std::shared_ptr<VLNSavePanel>()>;

    ~VLNSavePanel() override = default;

    void setPFileName(const ns::String& name) { pFileName = name; }
    void setPExtension(const ns::String& extension) { pExtension = extension; }
    void setPCallback(Callback callback) { pCallback = std::move(callback); }
    void setPContentProvider(ContentProvider provider) { pContentProvider = std::move(provider); }

    // Shows the panel from the presenting screen. The result comes later
    // through the callback, exactly once, on the main run loop.
    virtual void presentFromViewController(ui::ViewController& presenter) = 0;
    // Takes the panel off the screen, then calls the completion on the main run loop.
    virtual void dismissWithCompletion(ns::Block<void()> completion) = 0;
    // The panel's first screen for the root to show in its popover, made at
    // the first call with the fields set so far; the result comes through
    // the callback as when presented. Nil: the panel only presents itself.
    virtual std::shared_ptr<ui::ViewController> viewController() { return nullptr; }
    // The tablet's popover that hosts the panel and the toolbar button it is
    // anchored to, both held weakly; set before the popover shows.
    virtual void setPPopoverController(const std::shared_ptr<ui::PopoverController>& popover) { pPopoverController = popover; }
    virtual void setPPopoverControllerButtonItem(const std::shared_ptr<ui::BarButtonItem>& item) { pPopoverControllerButtonItem = item; }

    // A fresh panel from the registered maker; nil when none is registered.
    static std::shared_ptr<VLNSavePanel> make();
    // Null removes the maker.
    static void registerMaker(Maker maker);

    ns::String pFileName;
    ns::String pExtension;
    Callback pCallback;
    ContentProvider pContentProvider;
    std::weak_ptr<ui::PopoverController> pPopoverController;
    std::weak_ptr<ui::BarButtonItem> pPopoverControllerButtonItem;
};

using VLNSavePanelPtr = std::shared_ptr<VLNSavePanel>;
