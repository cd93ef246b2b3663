// Colours: RGB, grey or pattern, immutable, equal when their colour space and
// components are equal (an RGB grey is not equal to the same grey level).
// Hue, saturation and brightness are read from and made into RGB.
#pragma once

#include "Platform/Foundation/Services/KeyedArchiver.hpp"
#include "Platform/Foundation/Values/Object.hpp"
#include "Platform/Foundation/Values/String.hpp"

#include <memory>

namespace ui {

class Color;
using ColorPtr = std::shared_ptr<const Color>;

class Color : public ns::Object, public ns::Coding {
public:
    enum class Space { RGB, Grey, Pattern };

    static ColorPtr colorWithRed_green_blue_alpha(double red, double green, double blue, double alpha);
    static ColorPtr colorWithWhite_alpha(double white, double alpha);
    // Hue, saturation and brightness from 0 to 1; made into an RGB colour.
    static ColorPtr colorWithHue_saturation_brightness_alpha(double hue, double saturation, double brightness, double alpha);
    // A colour that paints an image; it has no components.
    static ColorPtr colorWithPatternImageNamed(const ns::String& imageName);

    static ColorPtr blackColor();      // grey 0
    static ColorPtr darkGrayColor();   // grey 1/3
    static ColorPtr grayColor();       // grey 0.5
    static ColorPtr lightGrayColor();  // grey 2/3
    static ColorPtr whiteColor();      // grey 1
    static ColorPtr clearColor();      // grey 0, alpha 0
    static ColorPtr redColor();
    static ColorPtr greenColor();
    static ColorPtr blueColor();
    static ColorPtr cyanColor();
    static ColorPtr yellowColor();
    static ColorPtr magentaColor();
    static ColorPtr orangeColor();
    static ColorPtr purpleColor();
    static ColorPtr brownColor();
    // The platform's text colours: light text is white at alpha 0.6, dark text black.
    static ColorPtr lightTextColor();
    static ColorPtr darkTextColor();

    Space colorSpace() const { return space_; }
    double alpha() const { return alpha_; }
    // The raw components: red, green, blue for RGB; white in the first for grey.
    double component(int index) const { return components_[index]; }
    const ns::String& patternImageName() const { return patternImageName_; }

    // NO for a pattern; a grey answers its white in all three.
    bool getRed_green_blue_alpha(double* red, double* green, double* blue, double* alpha) const;
    // NO unless the colour is grey.
    bool getWhite_alpha(double* white, double* alpha) const;
    // NO for a pattern.
    bool getHue_saturation_brightness_alpha(double* hue, double* saturation, double* brightness, double* alpha) const;
    ColorPtr colorWithAlphaComponent(double alpha) const;

    bool isEqualToColor(const Color& other) const;
    bool isEqual(const ns::Object& other) const override;
    // "UIExtendedSRGBColorSpace 1 0 0 1", "UIExtendedGrayColorSpace 0.5 1" or "UIPatternColor <name>".
    ns::String description() const override;

    Color(Space space, double first, double second, double third, double alpha, ns::String patternImageName = {});
    // Raises NSInvalidUnarchiveOperationException on an unknown colour space.
    explicit Color(ns::KeyedUnarchiver& coder);
    void encodeWithCoder(ns::KeyedArchiver& coder) const override;

private:
    Space space_;
    double components_[3];
    double alpha_;
    ns::String patternImageName_;
};

}  // namespace ui
