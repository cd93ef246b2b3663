// Date formatters over ICU's date formats.
#include "Platform/Foundation/Text/DateFormatter.hpp"

#include "Platform/Foundation/Text/ICUBridge.hpp"

#include <unicode/datefmt.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <memory>

namespace ns {

namespace {

icu::DateFormat::EStyle icuStyle(DateFormatterStyle style) {
    switch (style) {
    case DateFormatterShortStyle: return icu::DateFormat::kShort;
    case DateFormatterMediumStyle: return icu::DateFormat::kMedium;
    case DateFormatterLongStyle: return icu::DateFormat::kLong;
    case DateFormatterFullStyle: return icu::DateFormat::kFull;
    // DateFormatterNoStyle lands here, which leaves the date or the time half out of the result.
    default: return icu::DateFormat::kNone;
    }
}

constexpr double kMillisecondsPerSecond = 1000.0;

}  // namespace

DateFormatter::DateFormatter() : locale_(Locale::currentLocale()) {}

DateFormatter DateFormatter::storageFormatterWithFormat(const String& pattern) {
    DateFormatter formatter;
    // A fixed locale and calendar keep stored text independent of the user's settings, so it reads
    // back the same elsewhere.
    formatter.setLocale(Locale(u"en_US_POSIX@calendar=gregorian"));
    formatter.setDateFormat(pattern);
    return formatter;
}

namespace {

// Builds a new ICU format on each call, so changed settings take effect at once. Null means that
// ICU could not make one, and both callers turn that into an empty result.
std::unique_ptr<icu::DateFormat> makeFormat(const String& pattern, DateFormatterStyle dateStyle,
                                            DateFormatterStyle timeStyle, const Locale& locale, const String& zone,
                                            bool lenient) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale where(locale.icuName().c_str());
    std::unique_ptr<icu::DateFormat> format;
    // A pattern takes precedence; the two styles count only when it is empty.
    if (!pattern.isEmpty()) {
        format = std::make_unique<icu::SimpleDateFormat>(detail::icuCopy(pattern.view()), where, status);
    } else {
        format.reset(icu::DateFormat::createDateTimeInstance(icuStyle(dateStyle), icuStyle(timeStyle), where));
    }
    if (U_FAILURE(status) || !format) return nullptr;
    // The format takes ownership of the zone object. With no zone named, ICU's default zone stays
    // in force.
    if (!zone.isEmpty()) format->adoptTimeZone(icu::TimeZone::createTimeZone(detail::icuCopy(zone.view())));
    format->setLenient(lenient);
    return format;
}

}  // namespace

String DateFormatter::stringFromDate(const Date& date) const {
    // With no pattern and neither style there is nothing to print, so no format is built.
    if (pattern_.isEmpty() && dateStyle_ == DateFormatterNoStyle && timeStyle_ == DateFormatterNoStyle) return String();
    auto format = makeFormat(pattern_, dateStyle_, timeStyle_, locale_, timeZone_, lenient_);
    if (!format) return String();
    icu::UnicodeString out;
    // ICU counts milliseconds from 1970, so 1.5 seconds is passed as 1500.0.
    format->format(date.timeIntervalSince1970() * kMillisecondsPerSecond, out);
    return detail::fromICU(out);
}

std::optional<Date> DateFormatter::dateFromString(const String& text) const {
    auto format = makeFormat(pattern_, dateStyle_, timeStyle_, locale_, timeZone_, lenient_);
    if (!format) return std::nullopt;
    icu::ParsePosition position(0);
    const icu::UnicodeString input = detail::icuCopy(text.view());
    // Moves position past the text it could read. With the pattern yyyy-MM-dd, "2001-01-01x" stops
    // at index 10 of 11, and the check below rejects it.
    UDate parsed = format->parse(input, position);
    // The whole text must be the date.
    if (position.getErrorIndex() >= 0 || position.getIndex() != input.length()) return std::nullopt;
    return Date::dateWithTimeIntervalSince1970(parsed / kMillisecondsPerSecond);
}

}  // namespace ns
