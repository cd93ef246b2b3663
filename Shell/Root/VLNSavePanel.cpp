// The registered maker of save panels.
#include "Shell/Root/VLNSavePanel.hpp"

namespace {

VLNSavePanel::Maker& registeredMaker() {
    static VLNSavePanel::Maker maker;
    return maker;
}

}  // namespace

VLNSavePanelPtr VLNSavePanel::make() { return registeredMaker() ? registeredMaker()() : nullptr; }

void VLNSavePanel::registerMaker(Maker maker) { registeredMaker() = std::move(maker); }
