// Defaults counters and dates stored as text.
#include "Toolkit/Additions/NSUserDefaults+NYXAdditions.hpp"

#include "Platform/Foundation/Text/DateFormatter.hpp"

namespace NSUserDefaults_NYXAdditions {

namespace {

// Keeps counters and text dates in the user defaults and derives ages from them. Dates are written
// in the long format but read in either one, chosen by text length. The minute, hour and day ages
// all divide the age in seconds, which in turn comes from dateForKey.
const ns::String cLongFormat = u"yyyy-MM-dd HH:mm:ss";
const ns::String cShortFormat = u"yyyy-MM-dd HH:mm";

double periodDividedBy(const ns::UserDefaults& self, const ns::String& key, double divisor) {
    double seconds = periodInSecondsForKey(self, key);
    // A negative age must not be scaled, or the missing-date mark -1 would turn into a small
    // fraction. A stored date 5400 seconds old gives 90 minutes or 1.5 hours.
    return seconds < 0 ? -1 : seconds / divisor;
}

}  // namespace

ns::Integer counterForKey_increment_startWith(ns::UserDefaults& self, const ns::String& key, bool increment,
                                              ns::Integer start) {
    ns::Id stored = self.objectForKey(key);
    ns::Integer value = stored ? stored.integerValue() : start;
    // With start 1, the first incrementing call returns 1 and stores 2, and the next returns 2.
    // Without increment nothing is written, not even the start value.
    if (increment) self.setObject_forKey(ns::Id(value + 1), key);
    return value;
}

bool hasKey(const ns::UserDefaults& self, const ns::String& key) { return !self.objectForKey(key).isNil(); }

void setDate_forKey(ns::UserDefaults& self, const std::optional<ns::Date>& date, const ns::String& key) {
    if (!date) {
        self.removeObjectForKey(key);
        return;
    }
    auto formatter = ns::DateFormatter::storageFormatterWithFormat(cLongFormat);
    self.setObject_forKey(ns::Id(formatter.stringFromDate(*date)), key);
}

void setDateNowForKey(ns::UserDefaults& self, const ns::String& key) { setDate_forKey(self, ns::Date::now(), key); }

std::optional<ns::Date> dateForKey(const ns::UserDefaults& self, const ns::String& key) {
    auto text = self.stringForKey(key);
    if (!text) return std::nullopt;
    // "yyyy-MM-dd HH:mm" is 16 characters long, so text of that length is read without seconds.
    auto formatter = ns::DateFormatter::storageFormatterWithFormat(text->length() == 16 ? cShortFormat : cLongFormat);
    return formatter.dateFromString(*text);
}

double periodInSecondsForKey(const ns::UserDefaults& self, const ns::String& key) {
    auto date = dateForKey(self, key);
    if (!date) return -1;
    // The interval is negative for a past date, so the sign is flipped to give a positive age.
    return -date->timeIntervalSinceNow();
}

double periodInMinutesForKey(const ns::UserDefaults& self, const ns::String& key) {
    return periodDividedBy(self, key, 60);
}
double periodInHoursForKey(const ns::UserDefaults& self, const ns::String& key) {
    return periodDividedBy(self, key, 60 * 60);
}
double periodInDaysForKey(const ns::UserDefaults& self, const ns::String& key) {
    return periodDividedBy(self, key, 60 * 60 * 24);
}

}  // namespace NSUserDefaults_NYXAdditions
