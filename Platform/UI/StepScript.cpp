// The step language: the verb table, and running steps (reading is StepReader's).
#include "Platform/UI/StepScript.hpp"

#include "Platform/Foundation/Values/Format.hpp"

namespace ui::testing {

void registerBaseStepVerbs(std::map<ns::String, StepVerb>& table);    // StepVerbs.cpp
void registerScreenStepVerbs(std::map<ns::String, StepVerb>& table);  // StepVerbsScreens.cpp
void registerPageStepVerbs(std::map<ns::String, StepVerb>& table);    // StepVerbsPages.cpp

namespace {

// Built on first use: base verbs, then screens, then pages, a later registration replacing an
// earlier one of the same name. registerVerb comes through here too, so its verb lands on the
// finished table and the built-in ones cannot overwrite it.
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

}  // namespace

std::optional<ns::String> StepSession::callHook(const ns::String& name) {
    auto found = hooks_.find(name);
    // A hook stored as an empty function counts as missing, since calling it would throw.
    if (found == hooks_.end() || !found->second) return ns::stringWithFormat("%@ is not available here", name);
    return found->second();
}

void StepScript::registerVerb(const ns::String& name, StepVerb verb) { verbTable()[name] = std::move(verb); }

// Map entries stay in place, so the pointer survives later additions; replacing the verb changes
// what it points to.
const StepVerb* StepScript::verbNamed(const ns::String& name) {
    auto& table = verbTable();
    auto found = table.find(name);
    return found == table.end() ? nullptr : &found->second;
}

std::optional<StepScript> StepScript::read(std::string_view bytes, ns::ErrorPtr* error) {
    auto steps = StepReader::read(bytes, verbNamed, error);
    if (!steps) return std::nullopt;
    StepScript script;
    script.steps_ = std::move(*steps);
    return script;
}

bool StepScript::runInSession(StepSession& session, ns::ErrorPtr* error) const {
    for (const auto& step : steps_) {
        // Steps keep only the verb's name, so a verb replaced after reading is the one that runs.
        const StepVerb* verb = verbNamed(step.verb);
        // A verb with an empty run function is reported as unknown too. Nil means the step
        // succeeded.
        std::optional<ns::String> problem =
            verb && verb->run ? runStepGuarded([&] { return verb->run(session, step.argument); })
                              : std::optional<ns::String>(ns::stringWithFormat("unknown step \"%@\"", step.verb));
        if (problem) {
            if (error) *error = StepReader::lineError(StepScriptStepFailedError, step.line, *problem);
            return false;
        }
    }
    return true;
}

}  // namespace ui::testing
