// Small readers the cloud services' JSON parsers share: a member of an
// object when present, a string member when it is a string, and the test
// that a name the service gives can stand as one path component here.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace DXServiceJSON {

inline const nlohmann::json* member(const nlohmann::json& object, const char* name) {
    if (!object.is_object()) return nullptr;
    auto found = object.find(name);
    return found == object.end() ? nullptr : &*found;
}

inline std::optional<std::string> stringMember(const nlohmann::json& object, const char* name) {
    const nlohmann::json* value = member(object, name);
    if (!value || !value->is_string()) return std::nullopt;
    return value->get<std::string>();
}

// Not empty, not "." or "..", no "/": a service's name never walks the tree.
inline bool isSafeName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

}  // namespace DXServiceJSON
