// Number formatters over ICU's number formats.
#include "Platform/Foundation/Text/NumberFormatter.hpp"

#include "Platform/Foundation/Text/ICUBridge.hpp"

#include <unicode/numfmt.h>
#include <unicode/rbnf.h>

#include <memory>

namespace ns {

// Writes and reads numbers with an ICU format built afresh from the style and locale on each call,
// so a setter takes effect from the next call on and no ICU object is kept. The digit and grouping
// settings are laid over the style's defaults for writing only.
NumberFormatter::NumberFormatter() : locale_(Locale::currentLocale()) {}

namespace {

std::unique_ptr<icu::NumberFormat> makeNumberFormat(NumberFormatterStyle style, const Locale& locale) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale where(locale.icuName().c_str());
    std::unique_ptr<icu::NumberFormat> format;
    switch (style) {
    case NumberFormatterCurrencyStyle: format.reset(icu::NumberFormat::createCurrencyInstance(where, status)); break;
    case NumberFormatterPercentStyle: format.reset(icu::NumberFormat::createPercentInstance(where, status)); break;
    case NumberFormatterScientificStyle: format.reset(icu::NumberFormat::createScientificInstance(where, status)); break;
    case NumberFormatterSpellOutStyle: format = std::make_unique<icu::RuleBasedNumberFormat>(icu::URBNF_SPELLOUT, where, status); break;
    default: format.reset(icu::NumberFormat::createInstance(where, status)); break;
    }
    // One check serves all the styles, since each case reports through the same status.
    if (U_FAILURE(status)) return nullptr;
    if (style == NumberFormatterNoStyle) {
        // No style: plain digits, no grouping, no fraction unless there is one.
        format->setGroupingUsed(false);
        // Writing rounds to a whole number, so 3.7 gives "4" unless the caller's digit settings
        // raise this.
        format->setMaximumFractionDigits(0);
    }
    return format;
}

}  // namespace

String NumberFormatter::stringFromNumber(double number) const {
    auto format = makeNumberFormat(style_, locale_);
    if (!format) return String();
    if (minimumFractionDigits_) format->setMinimumFractionDigits(*minimumFractionDigits_);
    // Set after the minimum, so the maximum wins a conflict: a minimum of 3 with a maximum of 1
    // keeps one digit.
    if (maximumFractionDigits_) format->setMaximumFractionDigits(*maximumFractionDigits_);
    if (grouping_) format->setGroupingUsed(*grouping_);
    icu::UnicodeString out;
    format->format(number, out);
    return detail::fromICU(out);
}

std::optional<double> NumberFormatter::numberFromString(const String& text) const {
    auto format = makeNumberFormat(style_, locale_);
    if (!format) return std::nullopt;
    // Lifts the zero-digit limit that makeNumberFormat sets for this style.
    if (style_ == NumberFormatterNoStyle) format->setMaximumFractionDigits(340);
    icu::Formattable result;
    icu::ParsePosition position(0);
    const icu::UnicodeString input = detail::icuCopy(text.view());
    format->parse(input, result, position);
    // The whole text has to be used up: "12 kg" stops at index 2 and gives nil.
    if (position.getErrorIndex() >= 0 || position.getIndex() != input.length()) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    // ICU may deliver a whole number as an integer; this call converts it to a double.
    double value = result.getDouble(status);
    if (U_FAILURE(status)) return std::nullopt;
    return value;
}

}  // namespace ns
