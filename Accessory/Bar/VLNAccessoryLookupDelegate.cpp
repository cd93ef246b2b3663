// The bar as a lookup delegate. Results belong to the dictionary panel while
// it is shown; until that panel exists they are dropped, as they are
// whenever it is not on screen.
#include "Accessory/Bar/VLNAccessoryViewController.hpp"
#include "Dictionary/Operation/VLNDictionaryDelegate.hpp"

namespace {

class VLNAccessoryLookupDelegate : public VLNDictionaryDelegate {
public:
    void lookUpDone(VLNDictionaryOperation&) override {}
    void lookUpUpdate(VLNDictionaryOperation&) override {}
    void lookUpCanceled(VLNDictionaryOperation&) override {}
};

}  // namespace

std::shared_ptr<VLNDictionaryDelegate> VLNAccessoryViewController::lookupDelegate() {
    static const auto delegate = std::make_shared<VLNAccessoryLookupDelegate>();
    return delegate;
}
