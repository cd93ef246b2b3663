// What the root screen asks of the keyboard's accessory bar, which lives
// above the shell: its search row's key commands first, closing the
// keyboard, the dictionary panel, re-laying itself out around a size
// change and closing its panel when the app resigns active. The bar
// registers itself at start; until then nothing is taken and nothing happens.
//
// Example (the accessory bar at start):
//   VLNRootAccessoryServices::setShared(std::make_shared<BarServices>());
#pragma once

#include "Platform/UI/Geometry.hpp"

#include <memory>

namespace ui {
class KeyCommand;
}

class VLNRootAccessoryServices {
public:
    virtual ~VLNRootAccessoryServices() = default;
    // VLNAccessoryViewController::searchToolbarKeyCommandExec: YES when the
    // search row performed the command.
    virtual bool searchToolbarKeyCommandExec(const std::shared_ptr<ui::KeyCommand>& command) {
        (void)command;
        return false;
    }
    virtual void closeKeyboard() {}
    virtual void openDictionaryView() {}
    virtual void willTransitionToSize(const ui::Size& size) { (void)size; }
    virtual void didTransitionToSize(const ui::Size& size) { (void)size; }
    // VLNAccessoryViewController::appGoesToBackground: the app resigns
    // active, and the keyboard's open panel closes.
    virtual void appGoesToBackground() {}

    // Never null: the registered bar or the base class.
    static VLNRootAccessoryServices& shared();
    // Null restores the base class.
    static void setShared(std::shared_ptr<VLNRootAccessoryServices> services);
};
