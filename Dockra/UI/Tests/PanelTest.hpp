// The panels' fixture: the browser's fixture with a panel presented as the
// app does (its own navigation controller in the window), and helpers that
// read and tap the panel's bottom toolbar.
#pragma once

#include "Dockra/UI/DXDockra+Panels.hpp"
#include "Dockra/UI/Tests/BrowserTest.hpp"

namespace browser_testing {

class PanelTest : public BrowserTest {
protected:
    // Shows the panel as the root of a navigation controller in the window.
    void present(const std::shared_ptr<DXPanelViewController>& panel);
    ui::ViewControllerPtr top() { return navigation_->topViewController(); }
    // The titles of the top screen's toolbar: buttons by title, labels by text.
    std::vector<std::string> tools();
    void tapTool(const char* title);
    // A chain of folders of the storage, root first: "/", "/a", "/a/b" …
    static std::vector<DXFolderPtr> folderChain(const DXStorageType& type, const std::vector<const char*>& names);
};

}  // namespace browser_testing
