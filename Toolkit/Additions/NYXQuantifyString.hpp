// A counted string: lists of them order words by frequency. Two are equal when
// their strings are; the counter does not count.
#pragma once

#include "Platform/Foundation/Values/Object.hpp"
#include "Platform/Foundation/Values/String.hpp"

#include <memory>
#include <optional>

class NYXQuantifyString : public ns::Object {
public:
    NYXQuantifyString() = default;
    NYXQuantifyString(ns::String string, ns::Integer counter) : pString(std::move(string)), pCounter(counter) {}

    std::optional<ns::String> pString;
    ns::Integer pCounter = 0;

    bool isEqual(const ns::Object& other) const override;
    // The string's hash, 0 without a string.
    ns::UInteger hash() const;
    // "%@ (%@)": the string and the counter.
    ns::String description() const override;
    ns::String className() const override { return u"NYXQuantifyString"; }
};

using NYXQuantifyStringPtr = std::shared_ptr<NYXQuantifyString>;
