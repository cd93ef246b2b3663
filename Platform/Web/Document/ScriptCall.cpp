// Reading a page script as a call of a native function.
#include "Platform/Web/Document/ScriptCall.hpp"

#include <algorithm>
#include <cctype>

namespace wk {

// For `window.play(1, "a");` the trim drops the semicolon, the prefix goes, the name is `play`,
// and the text between the brackets is parsed as `[1, "a"]`, giving two arguments. `play()` gives
// an empty list.
std::optional<std::pair<std::string, ScriptArguments>> parseScriptCall(std::string_view script) {
    auto trim = [](std::string_view text) {
        while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
        while (!text.empty() && (std::isspace(static_cast<unsigned char>(text.back())) || text.back() == ';'))
            text.remove_suffix(1);
        return text;
    };
    script = trim(script);
    if (script.rfind("window.", 0) == 0) script.remove_prefix(7);
    const std::size_t open = script.find('(');
    // The order matters: back() is reached only once a bracket was found, so the text is not
    // empty.
    if (open == std::string_view::npos || open == 0 || script.back() != ')') return std::nullopt;
    const std::string name(script.substr(0, open));
    if (!std::all_of(name.begin(), name.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$'; }))
        return std::nullopt;
    // The array brackets make the JSON parser check the whole argument text: `f(1);g(2)` becomes
    // `[1);g(2]`, which is discarded without an exception.
    const std::string arguments = "[" + std::string(script.substr(open + 1, script.size() - open - 2)) + "]";
    auto parsed = nlohmann::json::parse(arguments, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_array()) return std::nullopt;
    return std::make_pair(name, ScriptArguments(parsed.begin(), parsed.end()));
}

}  // namespace wk
