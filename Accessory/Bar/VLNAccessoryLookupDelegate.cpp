// The bar as a lookup delegate. Results belong to the dictionary panel and
// reach it only while it is shown; otherwise they are dropped.
#include "Accessory/Bar/VLNAccessoryViewController.hpp"
#include "Accessory/Panels/VLNAccessoryDictionaryViewController.hpp"
#include "Dictionary/Operation/VLNDictionaryDelegate.hpp"

namespace {

class VLNAccessoryLookupDelegate : public VLNDictionaryDelegate {
public:
    void lookUpDone(VLNDictionaryOperation& o) override {
        if (auto panel = shownPanel()) panel->lookUpDone(o);
    }
    void lookUpUpdate(VLNDictionaryOperation& o) override {
        if (auto panel = shownPanel()) panel->lookUpUpdate(o);
    }
    void lookUpCanceled(VLNDictionaryOperation& o) override {
        if (auto panel = shownPanel()) panel->lookUpCanceled(o);
    }

private:
    static std::shared_ptr<VLNAccessoryDictionaryViewController> shownPanel() {
        auto bar = VLNAccessoryViewController::getInstance();
        auto panel = bar ? std::dynamic_pointer_cast<VLNAccessoryDictionaryViewController>(bar->pDictionaryViewController)
                         : nullptr;
        return panel && panel->pVisible ? panel : nullptr;
    }
};

}  // namespace

std::shared_ptr<VLNDictionaryDelegate> VLNAccessoryViewController::lookupDelegate() {
    static const auto delegate = std::make_shared<VLNAccessoryLookupDelegate>();
    return delegate;
}
