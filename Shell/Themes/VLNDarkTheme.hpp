// Dark grey with system-blue accents (ID 1); the window is forced dark under it.
#pragma once

#include "Shell/Themes/VLNTheme.hpp"

class VLNDarkTheme : public VLNTheme {
public:
    VLNDarkTheme();
    static std::shared_ptr<VLNDarkTheme> theme() { return std::make_shared<VLNDarkTheme>(); }
    void configureDockraApperance() override;
};
