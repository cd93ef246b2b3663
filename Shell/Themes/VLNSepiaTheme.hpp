// Brown paper tones (ID 2).
#pragma once

#include "Shell/Themes/VLNTheme.hpp"

// Supplies the sepia look; every theme() call builds a separate, fully filled instance.
class VLNSepiaTheme : public VLNTheme {
public:
    VLNSepiaTheme();
    static std::shared_ptr<VLNSepiaTheme> theme() { return std::make_shared<VLNSepiaTheme>(); }
    void configureDockraApperance() override;
};
