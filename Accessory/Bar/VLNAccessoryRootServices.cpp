/*
 * Forwards the root screen's calls to the shared accessory bar. The forwarding object keeps no
 * state and looks the bar up on each call, so it can be registered before a bar exists.
 */
#include "Accessory/Bar/VLNAccessoryRootServices.hpp"

#include "Accessory/Bar/VLNAccessoryViewController.hpp"
#include "Platform/UI/KeyCommand.hpp"
#include "Shell/Root/VLNRootAccessoryServices.hpp"

namespace {

class BarServices final : public VLNRootAccessoryServices {
public:
    // The answer of the bar is passed back unchanged, so the root screen learns what the bar made
    // of the key command.
    bool searchToolbarKeyCommandExec(const std::shared_ptr<ui::KeyCommand>& command) override {
        return VLNAccessoryViewController::getInstance()->searchToolbarKeyCommandExec(command);
    }
    void closeKeyboard() override { VLNAccessoryViewController::getInstance()->closeKeyboard(); }
    void openDictionaryView() override { VLNAccessoryViewController::getInstance()->openDictionaryView(); }
    void willTransitionToSize(const ui::Size& size) override { VLNAccessoryViewController::getInstance()->willTransitionToSize(size); }
    void didTransitionToSize(const ui::Size& size) override { VLNAccessoryViewController::getInstance()->didTransitionToSize(size); }
    void appGoesToBackground() override {
        // Tested before getInstance() is called, so that going to the background does nothing when
        // no bar exists.
        if (VLNAccessoryRootServices::isBarMade()) VLNAccessoryViewController::getInstance()->appGoesToBackground();
    }
};

}  // namespace

namespace VLNAccessoryRootServices {

void registerWithRootScreen() { VLNRootAccessoryServices::setShared(std::make_shared<BarServices>()); }

}  // namespace VLNAccessoryRootServices
