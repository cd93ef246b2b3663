// Green tones (ID 4); the caret and selection are red.
#pragma once

#include "Shell/Themes/VLNTheme.hpp"

class VLNGreenParrotTheme : public VLNTheme {
public:
    VLNGreenParrotTheme();
    static std::shared_ptr<VLNGreenParrotTheme> theme() { return std::make_shared<VLNGreenParrotTheme>(); }
    void configureApperance() override;
    void configureDockraApperance() override;
};
