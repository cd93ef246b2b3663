/*
 * Puts a panel on screen and then reads or taps the toolbar of the screen on top of its navigation
 * controller, so present has to run before tools and tapTool. Both ask for the items anew on each
 * call and so follow a push or a pop. The folder chains need the shared kit, but no panel.
 */
#include "Dockra/UI/Tests/PanelTest.hpp"

#include "Platform/UI/Label.hpp"

namespace browser_testing {

void PanelTest::present(const std::shared_ptr<DXPanelViewController>& panel) {
    navigation_ = ui::NavigationController::initWithRootViewController(panel);
    showRoot(navigation_);
    runUntilIdle();
}

std::vector<std::string> PanelTest::tools() {
    std::vector<std::string> titles;
    for (auto& item : DXPanelViewController::toolbarItemsOfScreen(*top())) {
        if (item->title()) titles.push_back(item->title()->UTF8String());
        else if (auto label = std::dynamic_pointer_cast<ui::Label>(item->customView()))
            titles.push_back("[" + label->text().value_or(ns::String()).UTF8String() + "]");
    }
    return titles;
}

void PanelTest::tapTool(const char* title) {
    for (auto& item : DXPanelViewController::toolbarItemsOfScreen(*top())) {
        // An untitled item, such as a label, is passed over here; the first item with the title
        // takes the tap.
        if (item->title() != ns::String(title)) continue;
        ASSERT_TRUE(driver().tapBarButtonItem(item)) << title << " takes no tap";
        runUntilIdle();
        return;
    }
    FAIL() << "no tool " << title;
}

std::vector<DXFolderPtr> PanelTest::folderChain(const DXStorageType& type, const std::vector<const char*>& names) {
    std::vector<DXFolderPtr> chain{DXDockra::sharedKit()->rootFolderForStorageType(type)};
    for (const char* name : names) {
        auto folder = std::make_shared<DXFolder>();
        folder->setPStorageType(type);
        folder->setPName(ns::String(name));
        folder->setPPath(chain.back()->pPath().value_or(ns::String()).stringByAppendingPathComponent(ns::String(name)));
        folder->setPHumanRedablePath(chain.back()->pHumanRedablePath().value_or(ns::String(u"/")).stringByAppendingPathComponent(ns::String(name)));
        // The folder joins the chain after this line, so back() is still its parent.
        folder->setPParent(chain.back());
        chain.push_back(folder);
    }
    return chain;
}

}  // namespace browser_testing
