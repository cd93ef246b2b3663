// A stopwatch for timing measurements: laps with labelled log lines and a
// total that is always the sum of all running time, in milliseconds.
#pragma once

#include "Platform/Foundation/Values/Date.hpp"
#include "Platform/Foundation/Values/Object.hpp"

#include <memory>
#include <optional>

class NYXPerformance;
using NYXPerformancePtr = std::shared_ptr<NYXPerformance>;

class NYXPerformance final : public ns::Object {
public:
    using Label = std::optional<ns::String>;

    // A new stopwatch, reset and started with the label.
    static NYXPerformancePtr stopWatchStarted(const Label& label);

    double start(const Label& label);
    double stop(const Label& label);
    void reset();
    void restart();
    // Records a lap; answers the lap's milliseconds when `returnDelta`, else the new total.
    double timestamp_ReturnDelta(const Label& label, bool returnDelta);

    bool isRunning() const { return pWatch.has_value(); }
    double value() const { return pValue; }

private:
    std::optional<ns::Date> pWatch;  // start of the running lap; nil while stopped
    double pValue = 0;               // accumulated milliseconds
};
