// Format strings as the platform reads them: "%@" prints an object's
// description, the printf conversions print numbers and C strings, "n$"
// picks arguments by position, and "%d" reads a 32-bit int (a 64-bit value
// passed to "%d" is truncated, as on the device).
//
// Example:
//   ns::String::stringWithFormat("%@ at %@: %d", name, ns::StringFromRange(r), 7)
#pragma once

#include "Platform/Foundation/Values/Id.hpp"
#include "Platform/Foundation/Values/String.hpp"

#include <concepts>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <variant>

namespace ns {

// One argument of a format, captured by value.
class FormatArg {
public:
    using Value = std::variant<Integer, UInteger, double, std::string, String, Id, const void*, Range>;

    FormatArg(bool v) : value_(Id(v)) {}
    FormatArg(char v) : value_(static_cast<Integer>(v)) {}
    FormatArg(char16_t v) : value_(static_cast<UInteger>(v)) {}
    template <std::signed_integral T> FormatArg(T v) : value_(static_cast<Integer>(v)) {}
    template <std::unsigned_integral T> FormatArg(T v) : value_(static_cast<UInteger>(v)) {}
    template <std::floating_point T> FormatArg(T v) : value_(static_cast<double>(v)) {}
    FormatArg(const char* v) : value_(v ? Value(std::string(v)) : Value(Id())) {}
    FormatArg(const std::string& v) : value_(v) {}
    FormatArg(std::string_view v) : value_(std::string(v)) {}
    FormatArg(const char16_t* v) : value_(v ? Value(String(v)) : Value(Id())) {}
    FormatArg(const String& v) : value_(v) {}
    FormatArg(const MutableString& v) : value_(String(v)) {}
    FormatArg(const Id& v) : value_(v) {}
    FormatArg(const Data& v) : value_(Id(v)) {}
    FormatArg(const Date& v) : value_(Id(v)) {}
    FormatArg(const Array& v) : value_(Id(v)) {}
    FormatArg(const Dictionary& v) : value_(Id(v)) {}
    FormatArg(std::nullptr_t) : value_(Id()) {}
    FormatArg(Range v) : value_(v) {}
    template <class T> requires std::derived_from<T, Object>
    FormatArg(const std::shared_ptr<T>& v) : value_(Id(v)) {}
    template <class T> FormatArg(const std::optional<T>& v) : FormatArg(v ? FormatArg(*v) : FormatArg(nullptr)) {}
    FormatArg(const void* v) : value_(v) {}

    const Value& value() const { return value_; }

private:
    Value value_;
};

String formatWithArguments(const String& format, std::span<const FormatArg> arguments);

template <class... Args>
String stringWithFormat(const String& format, const Args&... args) {
    if constexpr (sizeof...(Args) == 0) {
        return formatWithArguments(format, {});
    } else {
        const FormatArg arguments[] = {FormatArg(args)...};
        return formatWithArguments(format, arguments);
    }
}

template <class... Args>
String String::stringWithFormat(const String& format, const Args&... args) {
    return ns::stringWithFormat(format, args...);
}

template <class... Args>
void MutableString::appendFormat(const String& format, const Args&... args) {
    appendString(ns::stringWithFormat(format, args...));
}

}  // namespace ns
