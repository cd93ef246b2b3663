// The light theme close to the platform's look (ID 0).
#pragma once

#include "Shell/Themes/VLNTheme.hpp"

class VLNDefaultTheme : public VLNTheme {
public:
    VLNDefaultTheme();
    static std::shared_ptr<VLNDefaultTheme> theme() { return std::make_shared<VLNDefaultTheme>(); }
    void configureDockraApperance() override;
};
