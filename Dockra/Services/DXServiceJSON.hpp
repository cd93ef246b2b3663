// Small readers the cloud services' JSON parsers share: a member of an
// object when present, a member when it is of the kind asked for, and the
// test that a name the service gives can stand as one path component here.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>

namespace DXServiceJSON {

inline const nlohmann::json* member(const nlohmann::json& object, const char* name) {
    if (!object.is_object()) return nullptr;
    auto found = object.find(name);
    return found == object.end() ? nullptr : &*found;
}

// A member of the kind asked for: a string, a boolean, a count (an unsigned
// integer) or any number (as a double); nothing when it is missing or of
// another kind, so a service's wrong shape never throws.
template <class Value>
std::optional<Value> memberOfKind(const nlohmann::json& object, const char* name) {
    const nlohmann::json* value = member(object, name);
    if (!value) return std::nullopt;
    bool ofKind = false;
    if constexpr (std::is_same_v<Value, std::string>) ofKind = value->is_string();
    else if constexpr (std::is_same_v<Value, bool>) ofKind = value->is_boolean();
    else if constexpr (std::is_same_v<Value, std::uint64_t>) ofKind = value->is_number_unsigned();
    else {
        static_assert(std::is_same_v<Value, double>, "a string, bool, std::uint64_t or double member");
        ofKind = value->is_number();
    }
    if (!ofKind) return std::nullopt;
    return value->get<Value>();
}

inline std::optional<std::string> stringMember(const nlohmann::json& object, const char* name) {
    return memberOfKind<std::string>(object, name);
}

// Not empty, not "." or "..", no "/": a service's name never walks the tree.
inline bool isSafeName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

}  // namespace DXServiceJSON
