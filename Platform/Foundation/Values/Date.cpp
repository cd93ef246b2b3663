/*
 * Reads the present from the installed clock, shifted to the 2001 reference date, and prints dates
 * as UTC text.
 */
#include "Platform/Foundation/Values/Date.hpp"

#include "Platform/Foundation/Values/Clock.hpp"
#include "Platform/Foundation/Values/String.hpp"

#include <cmath>
#include <cstdio>
#include <ctime>

namespace ns {

Date Date::now() { return Date(Clock::current().wallNow() - TimeIntervalSince1970, 0); }

String Date::description() const {
    // Rounds down before 1970 too: -0.5 becomes -1 and prints 23:59:59, where a bare cast would
    // give 0.
    std::time_t seconds = static_cast<std::time_t>(std::floor(timeIntervalSince1970()));
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d +0000", parts.tm_year + 1900, parts.tm_mon + 1,
                  parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
    return String(buffer);
}

}  // namespace ns
