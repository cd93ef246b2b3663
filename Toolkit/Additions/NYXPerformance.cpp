// Stopwatch laps and their log lines.
#include "Toolkit/Additions/NYXPerformance.hpp"

#include "Platform/Foundation/Values/Log.hpp"

NYXPerformancePtr NYXPerformance::stopWatchStarted(const Label& label) {
    auto watch = std::make_shared<NYXPerformance>();
    watch->reset();
    watch->start(label);
    return watch;
}

double NYXPerformance::start(const Label& label) {
    if (pWatch) {
        // The running lap is closed and added to the total, and a new lap begins at this moment.
        // The caller's label is not logged in this case.
        timestamp_ReturnDelta(ns::String(u"already running"), false);
    } else {
        pWatch = ns::Date::now();
        if (label) timestamp_ReturnDelta(ns::stringWithFormat(u"%@ (start)", *label), false);
    }
    return pValue;
}

double NYXPerformance::stop(const Label& label) {
    if (pWatch) {
        // A labelled stop closes the lap here and moves pWatch to now, so the next line adds just
        // the tiny rest. Without a label the next line adds the whole lap.
        if (label) timestamp_ReturnDelta(ns::stringWithFormat(u"%@ (stop)", *label), false);
        pValue += -pWatch->timeIntervalSinceNow() * 1000.0;
        pWatch.reset();
    } else {
        timestamp_ReturnDelta(ns::String(u"already stopped"), false);
    }
    return pValue;
}

void NYXPerformance::reset() {
    if (pWatch) {
        // Must come before pWatch is cleared, or the logged lap would be 0.
        timestamp_ReturnDelta(ns::String(u"stopped by reset"), false);
        pWatch.reset();
    }
    pValue = 0;
}

void NYXPerformance::restart() {
    reset();
    start(std::nullopt);
}

double NYXPerformance::timestamp_ReturnDelta(const Label& label, bool returnDelta) {
    double lap = 0;
    if (pWatch) {
        ns::Date now = ns::Date::now();
        lap = now.timeIntervalSinceDate(*pWatch) * 1000.0;
        // One reading of the clock ends this lap and starts the next, so no time falls between
        // them.
        pWatch = now;
    }
    pValue += lap;
    if (label) ns::Log(u"%@ time in ms: %.2f (%.2f) - %@\n", description(), pValue, lap, *label);
    return returnDelta ? lap : pValue;
}
