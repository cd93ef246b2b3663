// A page-view data source that answers no page before or after any page.
// Kept with the store for completeness; the page view of the app is fed by
// the root screen instead.
#pragma once

#include "Platform/Data/ManagedObjectContext.hpp"

namespace ui {
class ViewController;
}

class VLNPageViewControllerDataSource {
public:
    explicit VLNPageViewControllerDataSource(cd::ContextPtr context) : pManagedObjectContext_(std::move(context)) { initialize(); }
    static std::shared_ptr<VLNPageViewControllerDataSource> initWithManagedObjectContext(const cd::ContextPtr& context) {
        return std::make_shared<VLNPageViewControllerDataSource>(context);
    }

    const cd::ContextPtr& pManagedObjectContext() const { return pManagedObjectContext_; }

    std::shared_ptr<ui::ViewController> pageViewController_viewControllerBeforeViewController(
        const std::shared_ptr<ui::ViewController>&, const std::shared_ptr<ui::ViewController>&) const {
        return nullptr;
    }
    std::shared_ptr<ui::ViewController> pageViewController_viewControllerAfterViewController(
        const std::shared_ptr<ui::ViewController>&, const std::shared_ptr<ui::ViewController>&) const {
        return nullptr;
    }

private:
    void initialize() {}

    cd::ContextPtr pManagedObjectContext_;
};
