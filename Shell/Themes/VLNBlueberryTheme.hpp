// Dark blue-grey with light-blue accents (ID 3, the setting's default); red caret and selection.
#pragma once

#include "Shell/Themes/VLNTheme.hpp"

class VLNBlueberryTheme : public VLNTheme {
public:
    VLNBlueberryTheme();
    static std::shared_ptr<VLNBlueberryTheme> theme() { return std::make_shared<VLNBlueberryTheme>(); }
    void configureApperance() override;
    void configureDockraApperance() override;
};
