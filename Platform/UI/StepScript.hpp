// The step language of scripted sessions: one step per line, a verb and its
// argument ("type Hello\n", "select 0 5", "key cmd+b"); blank lines and lines
// starting with "#" are skipped. Reading checks every line (length, UTF-8,
// verb, argument syntax); running performs the steps through the driver on a
// session and stops at the first step that fails. Every error names its line:
// "line 3: selection 50+2 is outside the text (length 40)".
//
// Verbs live in one table: the base verbs below are built in, and larger
// sessions (whole-app scripts) register theirs with registerVerb. Reading
// lines into steps is the headless StepReader's (Platform/Steps), over this
// table; the verbs and running them live here, beside the driver.
//
//   type TEXT             types TEXT (escapes \n, \t, \\) into the session's text view
//   select LOCATION LENGTH
//   caret LOCATION|end
//   key COMBO             cmd+b, shift+left, backspace, delete, return, tab, escape,
//                         left, right, up, down, space or one character; modifiers
//                         cmd, shift, alt, ctrl
//   menu TITLE            shows the edit menu at the selection and taps that item
//   paste TEXT            plain text onto the general pasteboard, then Paste
//   undo, redo
//   wait SECONDS          moves the run loop's clock
//   save                  the host's "save" hook
//   biometric match|fail|cancel
//                         answers the biometric sheet that is up, or the next one
//   tap-row, delete-row, tap-item, tap, alert, fill, type-field, return:
//                         screens, tables, alerts and text fields (StepVerbsScreens.cpp)
//   swipe-page, tap-dot, voiceover-scroll: moving between pages (StepVerbsPages.cpp)
//
// Example:
//   ns::ErrorPtr error;
//   auto script = ui::testing::StepScript::read("type Hi\nkey cmd+a\n", &error);
//   ui::testing::StepSession session(driver);
//   session.setTextView(view);
//   if (!script || !script->runInSession(session, &error)) report(error->localizedDescription());
#pragma once

#include "Platform/Foundation/Values/Error.hpp"
#include "Platform/Steps/StepReader.hpp"
#include "Platform/UI/Driver.hpp"

#include <functional>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

namespace ui {
class TextView;
}

namespace ui::testing {

// What the steps act on: the driver, the text view being edited, and the
// hooks the host supplies (a hook answers nil on success, else why it failed).
class StepSession {
public:
    using Hook = std::function<std::optional<ns::String>()>;

    explicit StepSession(Driver& driver) : driver_(driver) {}
    Driver& driver() { return driver_; }
    std::shared_ptr<TextView> textView() const { return textView_; }
    void setTextView(std::shared_ptr<TextView> view) { textView_ = std::move(view); }
    void setHook(const ns::String& name, Hook hook) { hooks_[name] = std::move(hook); }
    // Nil when the hook ran well; a message when it failed or is missing.
    std::optional<ns::String> callHook(const ns::String& name);

private:
    Driver& driver_;
    std::shared_ptr<TextView> textView_;
    std::map<ns::String, Hook> hooks_;
};

class StepScript {
public:
    static constexpr std::size_t cMaximumLineLength = StepReader::cMaximumLineLength;

    // Nil with a "line N: …" error for the first bad line.
    static std::optional<StepScript> read(std::string_view bytes, ns::ErrorPtr* error);
    const std::vector<Step>& steps() const { return steps_; }
    // Runs every step; false with a "line N: …" error at the first failure
    // (the steps before it have run). A step that throws fails like any
    // other (runStepGuarded); it never ends the process.
    bool runInSession(StepSession& session, ns::ErrorPtr* error) const;

    // Adds or replaces a verb of the language.
    static void registerVerb(const ns::String& name, StepVerb verb);
    static const StepVerb* verbNamed(const ns::String& name);

    // The text of a TEXT argument with its escapes resolved; nil with the
    // message for an unknown escape.
    static std::optional<ns::String> unescape(const ns::String& argument, ns::String* message) {
        return StepReader::unescape(argument, message);
    }

private:
    std::vector<Step> steps_;
};

}  // namespace ui::testing
