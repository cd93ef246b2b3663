// Feeds arbitrary bytes to the step reader of scripted sessions. Nothing may
// crash; a script either reads, with every step on a line of the input in
// ascending order under a known verb, or fails with a "line N: " error whose
// line lies inside the input. The editor's and the accessory bar's verbs are
// in the table as in an app run, so their argument checks are read too;
// steps are only read, never run.
#include "Accessory/Bar/VLNAccessorySteps.hpp"
#include "Editor/TextView/VLNTextViewSteps.hpp"
#include "Platform/UI/StepScript.hpp"

#include <algorithm>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool registered = [] {
        VLNTextViewSteps::registerStepVerbs();
        VLNAccessorySteps::registerStepVerbs([](const std::string&) {});
        return true;
    }();
    (void)registered;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto lines = static_cast<ns::Integer>(std::count(bytes.begin(), bytes.end(), '\n')) + 1;
    ns::ErrorPtr error;
    auto script = ui::testing::StepScript::read(bytes, &error);
    if (!script) {
        if (!error || error->domain() != ui::testing::StepScriptErrorDomain) std::abort();
        const std::string message = error->localizedDescription().UTF8String();
        if (message.rfind("line ", 0) != 0) std::abort();
        const long line = std::strtol(message.c_str() + 5, nullptr, 10);
        if (line < 1 || line > lines) std::abort();
        return 0;
    }
    ns::Integer previous = 0;
    for (const auto& step : script->steps()) {
        if (step.line <= previous || step.line > lines) std::abort();
        if (!ui::testing::StepScript::verbNamed(step.verb)) std::abort();
        previous = step.line;
    }
    return 0;
}
