// The step language: reading lines into steps, running them, the verb table.
#include "Platform/UI/StepScript.hpp"
#include "Platform/Foundation/Text/UTF8.hpp"

#include "Platform/Foundation/Values/Exception.hpp"
#include "Platform/Foundation/Values/Format.hpp"

namespace ui::testing {

void registerBaseStepVerbs(std::map<ns::String, StepVerb>& table);    // StepVerbs.cpp
void registerScreenStepVerbs(std::map<ns::String, StepVerb>& table);  // StepVerbsScreens.cpp
void registerPageStepVerbs(std::map<ns::String, StepVerb>& table);    // StepVerbsPages.cpp

namespace {

std::map<ns::String, StepVerb>& verbTable() {
    static std::map<ns::String, StepVerb> table = [] {
        std::map<ns::String, StepVerb> base;
        registerBaseStepVerbs(base);
        registerScreenStepVerbs(base);
        registerPageStepVerbs(base);
        return base;
    }();
    return table;
}

ns::ErrorPtr lineError(ns::Integer code, ns::Integer line, const ns::String& message) {
    return ns::Error::errorWithDomain_code_message(StepScriptErrorDomain, code, ns::stringWithFormat("line %ld: %@", line, message));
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
        if (!ns::utf8::isValid(line)) {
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

std::optional<ns::String> runStepGuarded(const std::function<std::optional<ns::String>()>& work) {
    try {
        return work();
    } catch (const ns::Exception& exception) {
        return ns::stringWithFormat("%@: %@", exception.name(), exception.reason());
    } catch (const std::exception& exception) {
        return ns::String(exception.what());
    } catch (...) {
        return ns::String(u"unknown error");
    }
}

bool StepScript::runInSession(StepSession& session, ns::ErrorPtr* error) const {
    for (const auto& step : steps_) {
        const StepVerb* verb = verbNamed(step.verb);
        std::optional<ns::String> problem =
            verb && verb->run ? runStepGuarded([&] { return verb->run(session, step.argument); })
                              : std::optional<ns::String>(ns::stringWithFormat("unknown step \"%@\"", step.verb));
        if (problem) {
            if (error) *error = lineError(StepScriptStepFailedError, step.line, *problem);
            return false;
        }
    }
    return true;
}

}  // namespace ui::testing
