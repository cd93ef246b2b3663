// Points in time, as seconds since the platform's reference date
// (2001-01-01 00:00:00 UTC). "Now" is read from ns::Clock::current().
#pragma once

#include "Platform/Foundation/Values/Types.hpp"

#include <compare>

namespace ns {

class String;

// Seconds from 1970-01-01 to 2001-01-01 UTC; added to go from the reference date to 1970,
// subtracted to go back.
inline constexpr TimeInterval TimeIntervalSince1970 = 978307200.0;

class Date {
public:
    // A default date is the current time, not the reference date, so two default dates usually
    // differ.
    Date() : Date(now()) {}
    static Date now();
    static Date dateWithTimeIntervalSinceReferenceDate(TimeInterval t) { return Date(t, 0); }
    static Date dateWithTimeIntervalSince1970(TimeInterval t) { return Date(t - TimeIntervalSince1970, 0); }
    // Reads the clock once, at the call; the result is a fixed point that does not move as time
    // passes.
    static Date dateWithTimeIntervalSinceNow(TimeInterval t) { return Date(now().reference_ + t, 0); }
    // Finite bounds rather than infinities, so intervals to and from them remain ordinary numbers.
    static Date distantPast() { return Date(-63114076800.0, 0); }
    static Date distantFuture() { return Date(63113904000.0, 0); }

    TimeInterval timeIntervalSinceReferenceDate() const { return reference_; }
    TimeInterval timeIntervalSince1970() const { return reference_ + TimeIntervalSince1970; }
    TimeInterval timeIntervalSinceDate(const Date& other) const { return reference_ - other.reference_; }
    TimeInterval timeIntervalSinceNow() const { return reference_ - now().reference_; }
    Date dateByAddingTimeInterval(TimeInterval t) const { return Date(reference_ + t, 0); }
    // On equal dates both this and laterDate return the receiver.
    Date earlierDate(const Date& other) const { return other.reference_ < reference_ ? other : *this; }
    Date laterDate(const Date& other) const { return other.reference_ > reference_ ? other : *this; }
    bool isEqualToDate(const Date& other) const { return reference_ == other.reference_; }
    friend bool operator==(const Date& a, const Date& b) { return a.reference_ == b.reference_; }
    // Compares doubles, so the ordering is partial: a NaN date is neither before, after nor equal
    // to another.
    friend auto operator<=>(const Date& a, const Date& b) { return a.reference_ <=> b.reference_; }

    // "2001-01-01 00:00:00 +0000" in UTC, as the platform describes dates.
    String description() const;

private:
    // The unused int keeps a bare number from converting to a Date, so callers must pick a factory
    // that names the epoch.
    Date(TimeInterval reference, int) : reference_(reference) {}
    TimeInterval reference_;
};

}  // namespace ns
