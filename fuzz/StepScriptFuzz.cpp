// Feeds arbitrary bytes to the step reader of scripted sessions. Nothing may
// crash; a script either reads, with every step on a line of the input in
// ascending order under a known verb, or fails with a "line N: " error whose
// line lies inside the input. The reader needs no screen: its verb table
// here knows every name of lower-case letters and "-" (so the seeds' app
// verbs read on), and each verb's argument goes through the language's text
// escapes, as a TEXT argument does; a wrong escape must come back as a
// bad-argument error of the line, never be let through. Steps are only
// read, never run.
#include "Platform/Steps/StepReader.hpp"

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace {

using ui::testing::StepReader;
using ui::testing::StepVerb;

bool isVerbName(const ns::String& name) {
    if (name.isEmpty()) return false;
    return std::all_of(name.view().begin(), name.view().end(), [](char16_t c) { return (c >= u'a' && c <= u'z') || c == u'-'; });
}

const StepVerb* fuzzVerbNamed(const ns::String& name) {
    static const StepVerb text{[](const ns::String& argument) -> std::optional<ns::String> {
                                   ns::String message;
                                   if (StepReader::unescape(argument, &message)) return std::nullopt;
                                   if (message.isEmpty()) std::abort();
                                   return message;
                               },
                               nullptr};
    return isVerbName(name) ? &text : nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto lines = static_cast<ns::Integer>(std::count(bytes.begin(), bytes.end(), '\n')) + 1;
    ns::ErrorPtr error;
    auto steps = StepReader::read(bytes, fuzzVerbNamed, &error);
    if (!steps) {
        if (!error || error->domain() != ui::testing::StepScriptErrorDomain) std::abort();
        const std::string message = error->localizedDescription().UTF8String();
        if (message.rfind("line ", 0) != 0) std::abort();
        const long line = std::strtol(message.c_str() + 5, nullptr, 10);
        if (line < 1 || line > lines) std::abort();
        return 0;
    }
    ns::Integer previous = 0;
    for (const auto& step : *steps) {
        if (step.line <= previous || step.line > lines) std::abort();
        if (!fuzzVerbNamed(step.verb)) std::abort();
        if (!StepReader::unescape(step.argument, nullptr)) std::abort();
        previous = step.line;
    }
    return 0;
}
