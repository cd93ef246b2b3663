// Numbers as text in a locale's style, over ICU's number formats.
#pragma once

#include "Platform/Foundation/Text/Locale.hpp"

#include <optional>

namespace ns {

enum NumberFormatterStyle : UInteger {
    NumberFormatterNoStyle = 0,
    NumberFormatterDecimalStyle = 1,
    NumberFormatterCurrencyStyle = 2,
    NumberFormatterPercentStyle = 3,
    NumberFormatterScientificStyle = 4,
    NumberFormatterSpellOutStyle = 5,
};

class NumberFormatter {
public:
    NumberFormatter();  // current locale, no style
    void setNumberStyle(NumberFormatterStyle style) { style_ = style; }
    void setLocale(const Locale& locale) { locale_ = locale; }
    void setMinimumFractionDigits(int digits) { minimumFractionDigits_ = digits; }
    void setMaximumFractionDigits(int digits) { maximumFractionDigits_ = digits; }
    void setUsesGroupingSeparator(bool uses) { grouping_ = uses; }

    String stringFromNumber(double number) const;
    // Nil when the text is not a number in this style.
    std::optional<double> numberFromString(const String& text) const;

private:
    NumberFormatterStyle style_ = NumberFormatterNoStyle;
    Locale locale_;
    std::optional<int> minimumFractionDigits_, maximumFractionDigits_;
    std::optional<bool> grouping_;
};

}  // namespace ns
