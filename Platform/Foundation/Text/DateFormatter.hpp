// Dates as text over ICU: LDML patterns ("yyyy-MM-dd HH:mm:ss") or the
// locale's date and time styles. Dates that are stored use
// storageFormatterWithFormat, whose Gregorian POSIX locale reads back the same
// date whatever the user's region and calendar.
#pragma once

#include "Platform/Foundation/Values/Date.hpp"
#include "Platform/Foundation/Text/Locale.hpp"

#include <optional>

namespace ns {

enum DateFormatterStyle : UInteger {
    DateFormatterNoStyle = 0,
    DateFormatterShortStyle = 1,
    DateFormatterMediumStyle = 2,
    DateFormatterLongStyle = 3,
    DateFormatterFullStyle = 4,
};

class DateFormatter {
public:
    DateFormatter();  // current locale, default time zone, no style
    static DateFormatter storageFormatterWithFormat(const String& pattern);

    void setDateFormat(const String& pattern) { pattern_ = pattern; }
    const String& dateFormat() const { return pattern_; }
    void setDateStyle(DateFormatterStyle style) { dateStyle_ = style; pattern_ = String(); }
    void setTimeStyle(DateFormatterStyle style) { timeStyle_ = style; pattern_ = String(); }
    void setLocale(const Locale& locale) { locale_ = locale; }
    const Locale& locale() const { return locale_; }
    // An Olson identifier ("Europe/Berlin"); the empty string means the default time zone.
    void setTimeZoneName(const String& name) { timeZone_ = name; }
    void setLenient(bool lenient) { lenient_ = lenient; }

    String stringFromDate(const Date& date) const;
    // Nil when the text does not fit the format.
    std::optional<Date> dateFromString(const String& text) const;

private:
    String pattern_;
    DateFormatterStyle dateStyle_ = DateFormatterNoStyle;
    DateFormatterStyle timeStyle_ = DateFormatterNoStyle;
    Locale locale_;
    String timeZone_;
    bool lenient_ = false;
};

}  // namespace ns
