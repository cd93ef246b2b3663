// Heterogeneous values: what user-info dictionaries, defaults, archives,
// extras and JSON hold. An Id is nil, a number (bool, signed, unsigned,
// double), a string, data, a date, an array, a dictionary or an object.
//
// Equality follows the platform: numbers compare by value across kinds
// (@YES == @1 == @1.0), objects by isEqual, containers element by element.
#pragma once

#include "Platform/Foundation/Values/Data.hpp"
#include "Platform/Foundation/Values/Date.hpp"
#include "Platform/Foundation/Values/Object.hpp"
#include "Platform/Foundation/Values/String.hpp"

#include <concepts>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <type_traits>
#include <variant>
#include <vector>

namespace ns {

class Array;
class Dictionary;

class Id {
public:
    enum class Kind { Nil, Bool, Int64, UInt64, Double, String, Data, Date, Array, Dictionary, Object };

    Id() = default;
    Id(std::nullptr_t) {}
    Id(bool value) : value_(value) {}
    template <std::signed_integral T> requires(!std::same_as<T, bool> && !std::same_as<T, char>)
    Id(T value) : value_(static_cast<Integer>(value)) {}
    template <std::unsigned_integral T> requires(!std::same_as<T, bool> && !std::same_as<T, char16_t>)
    Id(T value) : value_(static_cast<UInteger>(value)) {}
    Id(double value) : value_(value) {}
    Id(float value) : value_(static_cast<double>(value)) {}
    Id(String value) : value_(std::move(value)) {}
    Id(const char* utf8) : value_(String(utf8)) {}
    Id(const char16_t* units) : value_(String(units)) {}
    Id(Data value) : value_(std::move(value)) {}
    Id(Date value) : value_(value) {}
    Id(Array value);
    Id(Dictionary value);
    template <class T> requires std::derived_from<T, Object>
    Id(std::shared_ptr<T> object) {
        if (object) value_ = std::static_pointer_cast<Object>(std::const_pointer_cast<std::remove_const_t<T>>(object));
    }
    template <class T> Id(const std::optional<T>& value) { if (value) *this = Id(*value); }

    Kind kind() const { return static_cast<Kind>(value_.index()); }
    bool isNil() const { return kind() == Kind::Nil; }
    explicit operator bool() const { return !isNil(); }
    bool isNumber() const { auto k = kind(); return k == Kind::Bool || k == Kind::Int64 || k == Kind::UInt64 || k == Kind::Double; }

    // Number readings with the platform's conversions; strings are parsed as
    // NSString reads them; anything else reads as 0 / NO.
    bool boolValue() const;
    Integer integerValue() const;
    int intValue() const { return static_cast<int>(integerValue()); }
    UInteger unsignedIntegerValue() const;
    double doubleValue() const;

    // Typed access: null when the value is of another kind.
    const String* string() const { return std::get_if<String>(&value_); }
    const Data* data() const { return std::get_if<Data>(&value_); }
    const Date* date() const { return std::get_if<Date>(&value_); }
    const Array* array() const;
    const Dictionary* dictionary() const;
    ObjectPtr object() const;
    template <class T> std::shared_ptr<T> objectAs() const { return std::dynamic_pointer_cast<T>(object()); }

    // The string, or nil for anything that is not a string.
    std::optional<String> stringValue() const { if (auto s = string()) return *s; return std::nullopt; }
    // The same, moved out of this value (which keeps an empty string): a
    // long text read from an archive is not copied on its way out.
    std::optional<String> takeString() {
        if (auto s = std::get_if<String>(&value_)) return std::move(*s);
        return std::nullopt;
    }

    bool isEqual(const Id& other) const;
    friend bool operator==(const Id& a, const Id& b) { return a.isEqual(b); }
    // As "%@" prints it: "(null)" for nil, "1"/"0" for booleans, arrays and dictionaries in the platform's layout.
    String description() const;
    String descriptionWithIndent(int level) const;

private:
    using Value = std::variant<std::monostate, bool, Integer, UInteger, double, String, Data, Date,
                               std::shared_ptr<const Array>, std::shared_ptr<const Dictionary>, ObjectPtr>;
    Value value_;
};

class Array : public std::vector<Id> {
public:
    using std::vector<Id>::vector;
    Array() = default;
    Array(std::vector<Id> items) : std::vector<Id>(std::move(items)) {}
    Integer count() const { return static_cast<Integer>(size()); }
    // Raises NSRangeException outside the array.
    const Id& objectAtIndex(Integer index) const;
    Integer indexOfObject(const Id& value) const;  // NotFound when absent
    bool containsObject(const Id& value) const { return indexOfObject(value) != NotFound; }
    Id firstObject() const { return empty() ? Id() : front(); }
    Id lastObject() const { return empty() ? Id() : back(); }
    String description() const;
};

// String-keyed, sorted by key (the platform's descriptions sort keys too).
class Dictionary : public std::map<String, Id> {
public:
    using std::map<String, Id>::map;
    Dictionary() = default;
    Integer count() const { return static_cast<Integer>(size()); }
    // Nil when absent.
    Id objectForKey(const String& key) const;
    void setObject_forKey(const Id& value, const String& key) {
        if (value.isNil()) erase(key); else insert_or_assign(key, value);
    }
    void removeObjectForKey(const String& key) { erase(key); }
    std::vector<String> allKeys() const;
    String description() const;
    bool isEqualToDictionary(const Dictionary& other) const;
};

}  // namespace ns
