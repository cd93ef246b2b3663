// The reading half of the step language of scripted sessions, which needs no
// screen: the lines of a script become steps (a line, a verb, its argument),
// each checked for length, UTF-8, a known verb and the verb's argument
// syntax; blank lines and lines starting with "#" are skipped. Every error
// names its line: "line 3: unknown step \"tpye\"". What the verbs are, and
// what running one does, is the business of the verb table the caller hands
// in: ui::testing::StepScript (Platform/UI) holds the one table of the
// language, with the platform's verbs and those subsystems register, and
// runs the steps on a session.
//
// Example:
//   ns::ErrorPtr error;
//   auto steps = ui::testing::StepReader::read("type Hi\n", [](const ns::String& verb) { return table.find(verb); }, &error);
#pragma once

#include "Platform/Foundation/Values/Error.hpp"
#include "Platform/Foundation/Values/String.hpp"

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace ui::testing {

inline const ns::String StepScriptErrorDomain = u"StepScriptErrorDomain";
enum StepScriptErrorCode : ns::Integer {
    StepScriptLineTooLongError = 1,
    StepScriptInvalidUTF8Error = 2,
    StepScriptUnknownVerbError = 3,
    StepScriptBadArgumentError = 4,
    StepScriptStepFailedError = 5,
};

// One step as read: its line (1-based), verb and the rest of the line.
struct Step {
    ns::Integer line = 0;
    ns::String verb;
    ns::String argument;
};

// What running steps acts on (Platform/UI/StepScript.hpp).
class StepSession;

// A verb: `check` looks at the argument when the script is read, `run`
// performs the step; each answers nil when fine, else the message.
struct StepVerb {
    std::function<std::optional<ns::String>(const ns::String& argument)> check;
    std::function<std::optional<ns::String>(StepSession& session, const ns::String& argument)> run;
};

// Finds a verb of the language by name; nil for none.
using StepVerbLookup = std::function<const StepVerb*(const ns::String& name)>;

class StepReader {
public:
    // Lines longer than this are refused before they are decoded, so a
    // hostile script cannot make the reader hold huge strings per step.
    static constexpr std::size_t cMaximumLineLength = 1024 * 1024;

    // Nil with a "line N: …" error for the first bad line.
    static std::optional<std::vector<Step>> read(std::string_view bytes, const StepVerbLookup& verbNamed, ns::ErrorPtr* error);

    // The text of a TEXT argument with its escapes (\n, \t, \\) resolved; nil
    // with the message for an unknown escape.
    static std::optional<ns::String> unescape(const ns::String& argument, ns::String* message);

    // The error of a line: "line N: message" in the step language's domain.
    static ns::ErrorPtr lineError(ns::Integer code, ns::Integer line, const ns::String& message);
};

// Runs one step's work so that nothing it throws ends the session: an
// exception (a platform exception, a failed assertion, any other) becomes
// the step's message, "NAME: reason" or the exception's text. Hosts wrap
// the work they do around a step (turning the run loop after it) in it too.
std::optional<ns::String> runStepGuarded(const std::function<std::optional<ns::String>()>& work);

}  // namespace ui::testing
