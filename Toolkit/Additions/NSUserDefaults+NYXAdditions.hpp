// Defaults additions: counters, presence of a key, and dates kept as text
// with the ages derived from them (launch counts, review and lock timing).
#pragma once

#include "Platform/Foundation/Values/Date.hpp"
#include "Platform/Foundation/Services/UserDefaults.hpp"

#include <optional>

namespace NSUserDefaults_NYXAdditions {

// The stored integer (or `start` when nothing is stored); stores it + 1 when
// `increment`. Answers the value before the increment.
ns::Integer counterForKey_increment_startWith(ns::UserDefaults& self, const ns::String& key, bool increment,
                                              ns::Integer start);
bool hasKey(const ns::UserDefaults& self, const ns::String& key);

// Dates are kept as "yyyy-MM-dd HH:mm:ss" in local time, written and read in a
// fixed Gregorian POSIX locale so that a region change never alters them.
void setDate_forKey(ns::UserDefaults& self, const std::optional<ns::Date>& date, const ns::String& key);
void setDateNowForKey(ns::UserDefaults& self, const ns::String& key);
std::optional<ns::Date> dateForKey(const ns::UserDefaults& self, const ns::String& key);

// Seconds from the stored date to now (negative for a future date); -1 without a date.
double periodInSecondsForKey(const ns::UserDefaults& self, const ns::String& key);
// -1 whenever the seconds are negative.
double periodInMinutesForKey(const ns::UserDefaults& self, const ns::String& key);
double periodInHoursForKey(const ns::UserDefaults& self, const ns::String& key);
double periodInDaysForKey(const ns::UserDefaults& self, const ns::String& key);

}  // namespace NSUserDefaults_NYXAdditions
