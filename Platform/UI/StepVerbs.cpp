// The base verbs of the step language: editing a text view as a user would,
// waiting, taking turns with another process through files, and the
// system's events (a memory warning, the user's answer to a biometric sheet).
#include "Platform/Foundation/Values/Format.hpp"
#include "Platform/Foundation/Undo/UndoManager.hpp"
#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Foundation/Text/CharacterSet.hpp"
#include "Platform/Foundation/Values/Data.hpp"
#include "Platform/UI/Application.hpp"
#include "Platform/UI/KeyCommand.hpp"
#include "Platform/UI/LocalAuthentication.hpp"
#include "Platform/UI/MenuController.hpp"
#include "Platform/UI/Pasteboard.hpp"
#include "Platform/UI/StepScript.hpp"
#include "Platform/UI/TextView.hpp"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

namespace ui::testing {

namespace {

using Answer = std::optional<ns::String>;

// Waits longer than a day are refused: nothing in a session needs them, and
// moving the clock that far only makes a hostile script run for long.
constexpr double kLongestWait = 86400;
// Background work still running after a wait is awaited at most this long:
// a transfer that hangs is the session's to report, not the wait's.
constexpr double kLongestSettle = 60;

std::string utf8(const ns::String& text) { return text.UTF8String(); }

// A non-negative decimal integer of at most 15 digits.
std::optional<ns::Integer> parseCount(const std::string& text) {
    if (text.empty() || text.size() > 15 || text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    return static_cast<ns::Integer>(std::strtoll(text.c_str(), nullptr, 10));
}

std::vector<std::string> words(const std::string& text) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t start = text.find_first_not_of(' ', i);
        if (start == std::string::npos) break;
        std::size_t end = text.find(' ', start);
        if (end == std::string::npos) end = text.size();
        out.push_back(text.substr(start, end - start));
        i = end;
    }
    return out;
}

// ---- key combinations ------------------------------------------------------------------

struct KeyCombo {
    ns::String input;
    KeyModifierFlags flags = 0;
    bool character = false;  // a key that types when no command takes it
};

std::optional<KeyCombo> parseCombo(const ns::String& argument, ns::String* message) {
    std::string text = utf8(argument);
    std::vector<std::string> parts;
    // "+" itself is a key: "cmd++" or "+".
    std::string key;
    if (text == "+" || (text.size() >= 2 && text.compare(text.size() - 2, 2, "++") == 0)) {
        key = "+";
        text = text.size() > 1 ? text.substr(0, text.size() - 2) : "";
    } else {
        std::size_t plus = text.rfind('+');
        key = plus == std::string::npos ? text : text.substr(plus + 1);
        text = plus == std::string::npos ? "" : text.substr(0, plus);
    }
    KeyCombo combo;
    std::size_t start = 0;
    while (!text.empty() && start <= text.size()) {
        std::size_t plus = text.find('+', start);
        std::string modifier = text.substr(start, plus == std::string::npos ? std::string::npos : plus - start);
        if (modifier == "cmd") {
            combo.flags |= KeyModifierCommand;
        } else if (modifier == "shift") {
            combo.flags |= KeyModifierShift;
        } else if (modifier == "alt") {
            combo.flags |= KeyModifierAlternate;
        } else if (modifier == "ctrl") {
            combo.flags |= KeyModifierControl;
        } else {
            *message = ns::stringWithFormat("unknown modifier \"%s\"", modifier.c_str());
            return std::nullopt;
        }
        if (plus == std::string::npos) break;
        start = plus + 1;
    }
    static const std::pair<const char*, const ns::String*> named[] = {
        {"backspace", &UIKeyInputBackspace}, {"delete", &UIKeyInputDelete},     {"return", &UIKeyInputReturn},
        {"tab", &UIKeyInputTab},             {"escape", &UIKeyInputEscape},     {"left", &UIKeyInputLeftArrow},
        {"right", &UIKeyInputRightArrow},    {"up", &UIKeyInputUpArrow},        {"down", &UIKeyInputDownArrow},
    };
    for (const auto& [name, input] : named) {
        if (key == name) {
            combo.input = *input;
            return combo;
        }
    }
    ns::String character(key);
    if (key == "space") character = u" ";
    if (character.length() == 0 || character.rangeOfComposedCharacterSequenceAtIndex(0).length != character.length()) {
        *message = ns::stringWithFormat("unknown key \"%s\"", key.c_str());
        return std::nullopt;
    }
    combo.character = true;
    // Commands name their letter in lower case; Shift alone types the capital.
    bool command = combo.flags & (KeyModifierCommand | KeyModifierControl | KeyModifierAlternate);
    combo.input = command ? character.lowercaseString() : (combo.flags & KeyModifierShift ? character.uppercaseString() : character);
    return combo;
}

// ---- helpers of the text verbs ---------------------------------------------------------

// The session's text view, first responder; nil with the message.
std::shared_ptr<TextView> editingView(StepSession& session, Answer* problem) {
    auto view = session.textView();
    if (!view) {
        *problem = ns::String(u"no text view to edit");
        return nullptr;
    }
    if (!view->isFirstResponder() && !session.driver().showKeyboard(view)) {
        *problem = ns::String(u"the text view cannot take the keyboard");
        return nullptr;
    }
    return view;
}

bool splitsSurrogatePair(const ns::String& text, ns::Integer at) {
    return at > 0 && at < text.length() && (text.characterAtIndex(at - 1) & 0xFC00) == 0xD800 &&
           (text.characterAtIndex(at) & 0xFC00) == 0xDC00;
}

// A verb on the session's text view, which it makes first responder first.
using TextStep = std::function<Answer(StepSession&, const std::shared_ptr<TextView>&, const ns::String&)>;
StepVerb onTextView(std::function<Answer(const ns::String&)> check, TextStep run) {
    return {std::move(check), [run = std::move(run)](StepSession& session, const ns::String& argument) -> Answer {
                Answer problem;
                auto view = editingView(session, &problem);
                if (!view) return problem;
                return run(session, view, argument);
            }};
}

Answer checkText(const ns::String& argument) {
    if (argument.length() == 0) return ns::String(u"no text given");
    ns::String message;
    if (!StepScript::unescape(argument, &message)) return message;
    return std::nullopt;
}

Answer checkNoArgument(const ns::String& argument) {
    if (argument.length() > 0 && !words(utf8(argument)).empty()) return ns::String(u"takes no argument");
    return std::nullopt;
}

Answer showMenuAndTap(StepSession& session, const std::shared_ptr<TextView>& view, const ns::String& title) {
    if (!session.driver().showEditMenu(view)) return ns::String(u"the edit menu offers nothing here");
    if (!session.driver().tapMenuItem(title)) {
        session.driver().hideEditMenu();
        return ns::stringWithFormat("the edit menu offers no \"%@\"", title);
    }
    return std::nullopt;
}

// ---- the verbs -------------------------------------------------------------------------

StepVerb typeVerb() {
    return onTextView(checkText,
            [](StepSession& session, const std::shared_ptr<TextView>& view, const ns::String& argument) -> Answer {
                if (!session.driver().typeText(view, *StepScript::unescape(argument, nullptr))) return ns::String(u"the text view does not take typing");
                return std::nullopt;
            });
}

StepVerb selectVerb() {
    return onTextView([](const ns::String& argument) -> Answer {
                auto parts = words(utf8(argument));
                if (parts.size() != 2 || !parseCount(parts[0]) || !parseCount(parts[1]))
                    return ns::String(u"select needs a location and a length (two whole numbers)");
                return std::nullopt;
            },
            [](StepSession& session, const std::shared_ptr<TextView>& view, const ns::String& argument) -> Answer {
                auto parts = words(utf8(argument));
                ns::Integer location = *parseCount(parts[0]);
                ns::Integer length = *parseCount(parts[1]);
                ns::String text = view->text();
                if (location > text.length() || length > text.length() - location)
                    return ns::stringWithFormat("selection %ld+%ld is outside the text (length %ld)", location, length, text.length());
                if (splitsSurrogatePair(text, location) || splitsSurrogatePair(text, location + length))
                    return ns::stringWithFormat("selection %ld+%ld splits a surrogate pair", location, length);
                session.driver().select(view, {location, length});
                return std::nullopt;
            });
}

StepVerb caretVerb() {
    return onTextView([](const ns::String& argument) -> Answer {
                auto parts = words(utf8(argument));
                if (parts.size() != 1 || (parts[0] != "end" && !parseCount(parts[0])))
                    return ns::String(u"caret needs a location (a whole number) or \"end\"");
                return std::nullopt;
            },
            [](StepSession& session, const std::shared_ptr<TextView>& view, const ns::String& argument) -> Answer {
                auto parts = words(utf8(argument));
                ns::String text = view->text();
                ns::Integer location = parts[0] == "end" ? text.length() : *parseCount(parts[0]);
                if (location > text.length()) return ns::stringWithFormat("caret %ld is outside the text (length %ld)", location, text.length());
                if (splitsSurrogatePair(text, location)) return ns::stringWithFormat("caret %ld splits a surrogate pair", location);
                session.driver().setCaret(view, location);
                return std::nullopt;
            });
}

StepVerb keyVerb() {
    return onTextView([](const ns::String& argument) -> Answer {
                ns::String message;
                if (argument.length() == 0) return ns::String(u"key needs a key");
                if (!parseCombo(argument, &message)) return message;
                return std::nullopt;
            },
            [](StepSession& session, const std::shared_ptr<TextView>& view, const ns::String& argument) -> Answer {
                ns::String message;
                KeyCombo combo = *parseCombo(argument, &message);
                if (session.driver().pressKey(combo.input, combo.flags)) return std::nullopt;
                bool command = combo.flags & (KeyModifierCommand | KeyModifierControl | KeyModifierAlternate);
                if (combo.character && !command && session.driver().typeText(view, combo.input)) return std::nullopt;
                return ns::stringWithFormat("no command takes key %@", argument);
            });
}

StepVerb menuVerb() {
    return onTextView([](const ns::String& argument) -> Answer {
                if (words(utf8(argument)).empty()) return ns::String(u"menu needs the title of a command");
                return std::nullopt;
            },
            [](StepSession& session, const std::shared_ptr<TextView>& view, const ns::String& argument) -> Answer {
                // "menu tap TITLE": an item of the menu already up (one the app showed
                // itself, such as the prediction menu), without showing it first.
                static const ns::String tap = u"tap ";
                if (argument.hasPrefix(tap)) {
                    const ns::String title = argument.substringFromIndex(tap.length());
                    if (!MenuController::sharedMenuController()->isMenuVisible()) return ns::String(u"no edit menu is shown");
                    if (!session.driver().tapMenuItem(title)) return ns::stringWithFormat("the edit menu offers no \"%@\"", title);
                    return std::nullopt;
                }
                return showMenuAndTap(session, view, argument);
            });
}

StepVerb pasteVerb() {
    return onTextView(checkText,
            [](StepSession& session, const std::shared_ptr<TextView>& view, const ns::String& argument) -> Answer {
                Pasteboard::generalPasteboard()->setString(*StepScript::unescape(argument, nullptr));
                return showMenuAndTap(session, view, u"Paste");
            });
}

StepVerb undoVerb(bool redo) {
    return onTextView(checkNoArgument,
            [redo](StepSession& session, const std::shared_ptr<TextView>& view, const ns::String&) -> Answer {
                auto undo = view->undoManager();
                if (redo ? !undo->canRedo() : !undo->canUndo()) return ns::String(redo ? u"nothing to redo" : u"nothing to undo");
                if (!session.driver().pressKey(u"z", redo ? KeyModifierCommand | KeyModifierShift : KeyModifierCommand))
                    return ns::String(redo ? u"redo is not available" : u"undo is not available");
                return std::nullopt;
            });
}

std::optional<double> parseSeconds(const std::string& text) {
    if (text.empty() || text.size() > 32 || text.find_first_not_of("0123456789.") != std::string::npos) return std::nullopt;
    char* end = nullptr;
    double seconds = std::strtod(text.c_str(), &end);
    if (!end || *end != '\0' || !std::isfinite(seconds) || seconds > kLongestWait) return std::nullopt;
    return seconds;
}

StepVerb waitVerb() {
    return {[](const ns::String& argument) -> Answer {
                auto parts = words(utf8(argument));
                if (parts.size() != 1 || !parseSeconds(parts[0]))
                    return ns::stringWithFormat("wait needs seconds (a number from 0 to %.0f)", kLongestWait);
                return std::nullopt;
            },
            [](StepSession&, const ns::String& argument) -> Answer {
                // A user who waits sees what background work (a lookup, a
                // load) finishes meanwhile: it settles before time moves on.
                // Under the real clock the time runs out regardless, and on
                // a loaded machine work started in it may still be under
                // way: the wait ends once that has settled too.
                auto& loop = ns::RunLoop::main();
                loop.runUntil([] { return false; }, *parseSeconds(words(utf8(argument))[0]));
                loop.runUntil([&loop] { return loop.backgroundWork() == 0; }, kLongestSettle);
                return std::nullopt;
            }};
}

// ---- taking turns with another process ---------------------------------------
// "touch" leaves a sign for a process outside the session, "wait-for-file"
// waits for one. A test that changes a server while an app run edits takes
// turns with the run this way, where a fixed sleep would guess how long a
// loaded machine takes to get there.

ns::String trimmedArgument(const ns::String& text) {
    return text.stringByTrimmingCharactersInSet(ns::CharacterSet::whitespaceCharacterSet());
}

// The longest wait for a file: past an hour the other side has failed, and
// the script should say so rather than hang its test until the test's own
// timeout kills it without a word.
constexpr double kLongestFileWait = 3600;
// How often the file is looked for; the run loop turns in between, so the
// app's own work goes on while it waits.
constexpr auto kFilePollInterval = std::chrono::milliseconds(20);

struct FileWait {
    ns::String path;
    double seconds = 0;
};

// "PATH SECONDS": the last word is the limit, the rest (spaces allowed) the path.
std::optional<FileWait> parseFileWait(const ns::String& argument) {
    const std::string text = trimmedArgument(argument).UTF8String();
    const std::size_t space = text.rfind(' ');
    if (space == std::string::npos) return std::nullopt;
    const auto limit = parseSeconds(text.substr(space + 1));
    if (!limit || *limit > kLongestFileWait) return std::nullopt;
    const ns::String path = trimmedArgument(ns::String(text.substr(0, space)));
    if (path.length() == 0) return std::nullopt;
    return FileWait{path, *limit};
}

StepVerb touchVerb() {
    return {[](const ns::String& argument) -> Answer {
                if (trimmedArgument(argument).length() == 0) return ns::String(u"touch needs a path");
                return std::nullopt;
            },
            [](StepSession&, const ns::String& argument) -> Answer {
                const ns::String path = trimmedArgument(argument);
                auto& files = ns::FileManager::defaultManager();
                // A file already there is a sign given before: it stays as it is.
                if (files.fileExistsAtPath(path)) return std::nullopt;
                if (!files.createFileAtPath_contents_protected(path, ns::Data(), false))
                    return ns::stringWithFormat("cannot create %@", path);
                return std::nullopt;
            }};
}

StepVerb waitForFileVerb() {
    return {[](const ns::String& argument) -> Answer {
                if (!parseFileWait(argument))
                    return ns::stringWithFormat("wait-for-file needs a path and seconds (a number from 0 to %.0f)", kLongestFileWait);
                return std::nullopt;
            },
            [](StepSession&, const ns::String& argument) -> Answer {
                const FileWait wait = *parseFileWait(argument);
                // The limit is wall time under either clock: the file comes from
                // another process, which a virtual clock does not hurry.
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(wait.seconds);
                auto& loop = ns::RunLoop::main();
                auto& files = ns::FileManager::defaultManager();
                while (true) {
                    loop.runUntilIdle();
                    if (files.fileExistsAtPath(wait.path)) return std::nullopt;
                    if (std::chrono::steady_clock::now() >= deadline)
                        return ns::stringWithFormat("no file %@ after %g s", wait.path, wait.seconds);
                    std::this_thread::sleep_for(kFilePollInterval);
                }
            }};
}

// "memory warning": the system's low-memory warning, as the app receives it.
StepVerb memoryVerb() {
    return {[](const ns::String& argument) -> Answer {
                auto parts = words(utf8(argument));
                if (parts.size() != 1 || parts[0] != "warning") return ns::String(u"memory needs \"warning\"");
                return std::nullopt;
            },
            [](StepSession& session, const ns::String&) -> Answer {
                Application::sharedApplication().receiveMemoryWarning();
                session.driver().runUntilIdle();
                return std::nullopt;
            }};
}

// "biometric match|fail|cancel": the user's answer to the biometric prompt.
// The sheet that is up answers now; with none up, the next prompt's sheet
// answers so when it has been up its while.
StepVerb biometricVerb() {
    struct NamedOutcome { const char* name; LocalAuthenticationOutcome outcome; };
    static constexpr NamedOutcome answers[] = {{"match", LocalAuthenticationOutcome::Success},
                                          {"fail", LocalAuthenticationOutcome::Failure},
                                          {"cancel", LocalAuthenticationOutcome::Cancel}};
    auto outcomeNamed = [](const ns::String& argument) -> std::optional<LocalAuthenticationOutcome> {
        auto parts = words(utf8(argument));
        if (parts.size() != 1) return std::nullopt;
        for (const auto& each : answers)
            if (parts[0] == each.name) return each.outcome;
        return std::nullopt;
    };
    return {[outcomeNamed](const ns::String& argument) -> Answer {
                if (!outcomeNamed(argument)) return ns::String(u"biometric needs match, fail or cancel");
                return std::nullopt;
            },
            [outcomeNamed](StepSession& session, const ns::String& argument) -> Answer {
                auto outcome = *outcomeNamed(argument);
                if (!LocalAuthentication::answerSheet(outcome)) LocalAuthentication::queueOutcome(outcome);
                session.driver().runUntilIdle();
                return std::nullopt;
            }};
}

StepVerb saveVerb() {
    return {checkNoArgument, [](StepSession& session, const ns::String&) -> Answer { return session.callHook(u"save"); }};
}

}  // namespace

void registerBaseStepVerbs(std::map<ns::String, StepVerb>& table) {
    table[u"type"] = typeVerb();
    table[u"select"] = selectVerb();
    table[u"caret"] = caretVerb();
    table[u"key"] = keyVerb();
    table[u"menu"] = menuVerb();
    table[u"paste"] = pasteVerb();
    table[u"undo"] = undoVerb(false);
    table[u"redo"] = undoVerb(true);
    table[u"wait"] = waitVerb();
    table[u"save"] = saveVerb();
    table[u"touch"] = touchVerb();
    table[u"wait-for-file"] = waitForFileVerb();
    table[u"memory"] = memoryVerb();
    table[u"biometric"] = biometricVerb();
}

}  // namespace ui::testing
