// The registered maker of open panels.
#include "Shell/Root/VLNOpenPanel.hpp"

namespace {

VLNOpenPanel::Maker& registeredMaker() {
    static VLNOpenPanel::Maker maker;
    return maker;
}

}  // namespace

VLNOpenPanelPtr VLNOpenPanel::make() { return registeredMaker() ? registeredMaker()() : nullptr; }

void VLNOpenPanel::registerMaker(Maker maker) { registeredMaker() = std::move(maker); }
