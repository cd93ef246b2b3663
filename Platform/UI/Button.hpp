// Buttons: a control with a title (and an image name) per state; the title
// shown is the one of the current state, else the normal one.
#pragma once

#include "Platform/UI/Control.hpp"

#include <map>

namespace ui {

enum class ButtonType { Custom = 0, System = 1, DetailDisclosure = 2, InfoLight = 3, InfoDark = 4, ContactAdd = 5 };

class Button : public Control {
public:
    explicit Button(ButtonType type = ButtonType::System) : type_(type) {}
    static std::shared_ptr<Button> buttonWithType(ButtonType type) { return std::make_shared<Button>(type); }

    ButtonType buttonType() const { return type_; }
    void setTitle_forState(const std::optional<ns::String>& title, unsigned state);
    std::optional<ns::String> titleForState(unsigned state) const;
    std::optional<ns::String> currentTitle() const { return titleForState(this->state()); }
    // Images are named until the image layer exists.
    void setImageNamed_forState(const std::optional<ns::String>& name, unsigned state);
    std::optional<ns::String> imageNameForState(unsigned state) const;

private:
    static std::optional<ns::String> lookup(const std::map<unsigned, ns::String>& table, unsigned state);
    ButtonType type_;
    std::map<unsigned, ns::String> titles_;
    std::map<unsigned, ns::String> images_;
};

}  // namespace ui
