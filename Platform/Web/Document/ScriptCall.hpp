// A page script as the web view's native bridge reads it: `name(arg, …)` or
// `window.name(arg, …)`, the arguments as JSON. The page's text is outside
// input, so a script that is anything else is no call.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace wk {

using ScriptArguments = std::vector<nlohmann::json>;

// Parses `name(arg, …)` / `window.name(arg, …)` with JSON arguments; nil
// when the script is anything else.
std::optional<std::pair<std::string, ScriptArguments>> parseScriptCall(std::string_view script);

}  // namespace wk
