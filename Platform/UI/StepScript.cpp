// The step language: reading lines into steps, running them, the verb table.
#include "Platform/UI/StepScript.hpp"

#include "Platform/Foundation/Values/Format.hpp"

namespace ui::testing {

void registerBaseStepVerbs(std::map<ns::String, StepVerb>& table);  // StepVerbs.cpp

namespace {

std::map<ns::String, StepVerb>& verbTable() {
    static std::map<ns::String, StepVerb> table = [] {
        std::map<ns::String, StepVerb> base;
        registerBaseStepVerbs(base);
        return base;
    }();
    return table;
}

ns::ErrorPtr lineError(ns::Integer code, ns::Integer line, const ns::String& message) {
    return ns::Error::errorWithDomain_code_message(StepScriptErrorDomain, code, ns::stringWithFormat("line %ld: %@", line, message));
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isValidUTF8(std::string_view bytes) {
    std::size_t i = 0;
    const std::size_t n = bytes.size();
    while (i < n) {
        auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80) {
            ++i;
            continue;
        }
        int extra;
        std::uint32_t code;
        if (b >= 0xC2 && b <= 0xDF) {
            extra = 1;
            code = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            extra = 2;
            code = b & 0x0F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            extra = 3;
            code = b & 0x07;
        } else {
            return false;
        }
        if (n - i <= static_cast<std::size_t>(extra)) return false;  // cut off at the end
        for (int k = 1; k <= extra; ++k) {
            auto c = static_cast<unsigned char>(bytes[i + static_cast<std::size_t>(k)]);
            if ((c & 0xC0) != 0x80) return false;
            code = (code << 6) | (c & 0x3F);
        }
        if ((extra == 2 && code < 0x800) || (extra == 3 && code < 0x10000) || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += static_cast<std::size_t>(extra) + 1;
    }
    return true;
}

bool isBlank(std::string_view line) { return line.find_first_not_of(" \t") == std::string_view::npos; }

}  // namespace

std::optional<ns::String> StepSession::callHook(const ns::String& name) {
    auto found = hooks_.find(name);
    if (found == hooks_.end() || !found->second) return ns::stringWithFormat("%@ is not available here", name);
    return found->second();
}

void StepScript::registerVerb(const ns::String& name, StepVerb verb) { verbTable()[name] = std::move(verb); }

const StepVerb* StepScript::verbNamed(const ns::String& name) {
    auto& table = verbTable();
    auto found = table.find(name);
    return found == table.end() ? nullptr : &found->second;
}

std::optional<ns::String> StepScript::unescape(const ns::String& argument, ns::String* message) {
    std::u16string out;
    const ns::Integer n = argument.length();
    for (ns::Integer i = 0; i < n; ++i) {
        ns::unichar c = argument.characterAtIndex(i);
        if (c != u'\\') {
            out.push_back(c);
            continue;
        }
        if (i + 1 >= n) {
            if (message) *message = u"a backslash ends the text (write \\\\ for one)";
            return std::nullopt;
        }
        ns::unichar next = argument.characterAtIndex(++i);
        switch (next) {
            case u'n': out.push_back(u'\n'); break;
            case u't': out.push_back(u'\t'); break;
            case u'\\': out.push_back(u'\\'); break;
            default:
                if (message) *message = ns::stringWithFormat("unknown escape \\%@", argument.substringWithRange(argument.rangeOfComposedCharacterSequenceAtIndex(i)));
                return std::nullopt;
        }
    }
    return ns::String(std::move(out));
}

std::optional<StepScript> StepScript::read(std::string_view bytes, ns::ErrorPtr* error) {
    StepScript script;
    ns::Integer number = 0;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string_view::npos) end = bytes.size();
        std::string_view line = bytes.substr(start, end - start);
        start = end + 1;
        ++number;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.size() > cMaximumLineLength) {
            if (error) *error = lineError(StepScriptLineTooLongError, number, ns::stringWithFormat("the line is longer than %lu bytes",
                                                                                                 static_cast<unsigned long>(cMaximumLineLength)));
            return std::nullopt;
        }
        if (!isValidUTF8(line)) {
            if (error) *error = lineError(StepScriptInvalidUTF8Error, number, u"the line is not valid UTF-8");
            return std::nullopt;
        }
        std::size_t first = line.find_first_not_of(" \t");
        if (isBlank(line) || line[first] == '#') continue;
        line.remove_prefix(first);
        std::size_t space = line.find(' ');
        Step step;
        step.line = number;
        step.verb = ns::String(line.substr(0, space));
        step.argument = space == std::string_view::npos ? ns::String() : ns::String(line.substr(space + 1));
        const StepVerb* verb = verbNamed(step.verb);
        if (!verb) {
            if (error) *error = lineError(StepScriptUnknownVerbError, number, ns::stringWithFormat("unknown step \"%@\"", step.verb));
            return std::nullopt;
        }
        if (verb->check) {
            if (auto problem = verb->check(step.argument)) {
                if (error) *error = lineError(StepScriptBadArgumentError, number, *problem);
                return std::nullopt;
            }
        }
        script.steps_.push_back(std::move(step));
    }
    return script;
}

bool StepScript::runInSession(StepSession& session, ns::ErrorPtr* error) const {
    for (const auto& step : steps_) {
        const StepVerb* verb = verbNamed(step.verb);
        std::optional<ns::String> problem =
            verb && verb->run ? verb->run(session, step.argument) : std::optional<ns::String>(ns::stringWithFormat("unknown step \"%@\"", step.verb));
        if (problem) {
            if (error) *error = lineError(StepScriptStepFailedError, step.line, *problem);
            return false;
        }
    }
    return true;
}

}  // namespace ui::testing
