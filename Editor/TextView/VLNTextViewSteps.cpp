/*
 * Turns lines of a step script into edits of the session's text view. Each verb is registered as a
 * pair: `check` judges the argument by itself and answers with a usage message, `run` fetches the
 * editor, acts on it and lets the driver's loop run until idle. Three helpers build these pairs,
 * for a number, for no argument and for one word of a list, and registerStepVerbs fills them with
 * the editor's verbs. An empty Answer means the step succeeded; a text in it is the message of
 * what stopped it.
 */
#include "Editor/TextView/VLNTextViewSteps.hpp"

#include "Editor/TextView/VLNTextView.hpp"
#include "Editor/TextView/VLNTextViewDropSteps.hpp"
#include "Platform/Foundation/Values/Format.hpp"
#include "Platform/UI/StepScript.hpp"
#include "Toolkit/Text/NYXHighlightColorTable.hpp"

#include <cmath>
#include <cstdlib>
#include <memory>

namespace VLNTextViewSteps {

namespace {

using Answer = std::optional<ns::String>;

// Strips spaces and tabs from both ends; other white space stays and makes a word or number fail
// to match.
std::string trimmed(const ns::String& argument) {
    const std::string text = argument.UTF8String();
    const auto first = text.find_first_not_of(" \t");
    // A blank argument has no first character to keep, and substr from npos would throw.
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// A decimal number of at most 12 characters within [lowest, highest].
std::optional<double> parseNumber(const ns::String& argument, double lowest, double highest) {
    // The character test comes before strtod because strtod alone would also take signs,
    // exponents, hex, "inf" and "nan". So "-1" and "1e3" are refused here.
    const std::string text = trimmed(argument);
    if (text.empty() || text.size() > 12 || text.find_first_not_of("0123456789.") != std::string::npos) return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // strtod must have used the whole text: "1.2.3" passes the character test, but parsing stops
    // at the second dot, and a lone "." is not parsed at all. Both bounds are themselves allowed.
    if (!end || *end != '\0' || !std::isfinite(value) || value < lowest || value > highest) return std::nullopt;
    return value;
}

// The session's editor, first responder; nil with the message.
std::shared_ptr<VLNTextView> editingEditor(ui::testing::StepSession& session, Answer* problem) {
    // Any other kind of text view fails this cast, so the verbs work on the editor's class only
    // and report the mismatch instead of acting.
    auto view = std::dynamic_pointer_cast<VLNTextView>(session.textView());
    if (!view) {
        *problem = ns::String(u"no editor text view to work on");
        return nullptr;
    }
    // The keyboard is requested only when the view is not yet first responder, so consecutive
    // steps don't bring it up again.
    if (!view->isFirstResponder() && !session.driver().showKeyboard(view)) {
        *problem = ns::String(u"the text view cannot take the keyboard");
        return nullptr;
    }
    return view;
}

// A verb taking one number within [lowest, highest].
void registerNumberVerb(const ns::String& verb, double lowest, double highest, const ns::String& usage,
                        std::function<Answer(ui::testing::StepSession&, VLNTextView&, double)> action) {
    // Both closures capture the same bounds, and `run` dereferences the parsed number without
    // testing it. It therefore needs an argument that `check` has accepted; a bound changed in one
    // must change in the other.
    ui::testing::StepVerb step;
    step.check = [lowest, highest, usage](const ns::String& argument) -> Answer {
        if (!parseNumber(argument, lowest, highest)) return usage;
        return std::nullopt;
    };
    step.run = [lowest, highest, action](ui::testing::StepSession& session, const ns::String& argument) -> Answer {
        Answer problem;
        auto view = editingEditor(session, &problem);
        if (!view) return problem;
        // The action's own message is held until the loop is idle, so a failed action also leaves
        // no work pending for the next step.
        problem = action(session, *view, *parseNumber(argument, lowest, highest));
        session.driver().runUntilIdle();
        return problem;
    };
    ui::testing::StepScript::registerVerb(verb, std::move(step));
}

// A verb without argument acting on the editor; the loop turns once after it.
void registerActionVerb(const ns::String& verb, std::function<Answer(ui::testing::StepSession&, VLNTextView&)> action) {
    ui::testing::StepVerb step;
    // Blank arguments pass, since trailing spaces after the verb carry no meaning.
    step.check = [verb](const ns::String& argument) -> Answer {
        if (!trimmed(argument).empty()) return ns::stringWithFormat("%@ takes no argument", verb);
        return std::nullopt;
    };
    step.run = [action](ui::testing::StepSession& session, const ns::String&) -> Answer {
        Answer problem;
        auto view = editingEditor(session, &problem);
        if (!view) return problem;
        problem = action(session, *view);
        session.driver().runUntilIdle();
        return problem;
    };
    ui::testing::StepScript::registerVerb(verb, std::move(step));
}

// The edit menu's command of that title on the editor's selection.
std::function<Answer(ui::testing::StepSession&, VLNTextView&)> menuCommand(const ns::String& title) {
    // Returns a closure that keeps its own copy of the title, to be handed to registerActionVerb
    // as the action.
    return [title](ui::testing::StepSession& session, VLNTextView& view) -> Answer {
        auto shared = std::static_pointer_cast<ui::TextView>(view.shared_from_this());
        // The order matters: the item is tapped only once the menu is showing. If either part
        // fails, the menu is hidden again so that it doesn't stay up over the following steps.
        if (!session.driver().showEditMenu(shared) || !session.driver().tapMenuItem(title)) {
            session.driver().hideEditMenu();
            return ns::stringWithFormat("the edit menu offers no \"%@\" here", title);
        }
        return std::nullopt;
    };
}

}  // namespace

void registerChoiceVerb(const ns::String& verb, std::vector<std::pair<std::string, Action>> choices) {
    // The list moves into one shared, constant vector because the closures outlive this call.
    // Copies of `find` share it, and the pointers they return into it stay valid.
    auto shared = std::make_shared<const std::vector<std::pair<std::string, Action>>>(std::move(choices));
    std::string names;
    // Joins the words for the message, for example "select-unit needs one of word, sentence,
    // paragraph".
    for (const auto& [name, action] : *shared) names += (names.empty() ? "" : ", ") + name;
    const ns::String usage = ns::stringWithFormat("%@ needs one of %s", verb, names.c_str());
    // Looks up the trimmed word exactly, case included; were a word listed twice, the first entry
    // would win. Null means the word is unknown, which `check` turns into the usage message.
    auto find = [shared](const ns::String& argument) -> const Action* {
        const std::string word = trimmed(argument);
        for (const auto& [name, action] : *shared)
            if (name == word) return &action;
        return nullptr;
    };
    ui::testing::StepVerb step;
    step.check = [find, usage](const ns::String& argument) -> Answer {
        if (!find(argument)) return usage;
        return std::nullopt;
    };
    // Calls the found action without a null test, so it relies on `check` having accepted the same
    // argument. An Action returns nothing, which is why the only failure reported here is a
    // missing or unfocused editor.
    step.run = [find, shared](ui::testing::StepSession& session, const ns::String& argument) -> Answer {
        Answer problem;
        auto view = editingEditor(session, &problem);
        if (!view) return problem;
        (*find(argument))(*view);
        session.driver().runUntilIdle();
        return std::nullopt;
    };
    ui::testing::StepScript::registerVerb(verb, std::move(step));
}

// Registers the drag and drop verbs as well, so one call makes the whole set available.
void registerStepVerbs() {
    VLNTextViewDropSteps::registerStepVerbs();
    // The words are the script's vocabulary: renaming one makes existing scripts fail their check.
    registerChoiceVerb(u"cursor", {
                                      {"left", [](VLNTextView& view) { view.cursorLeft(); }},
                                      {"right", [](VLNTextView& view) { view.cursorRight(); }},
                                      {"word-left", [](VLNTextView& view) { view.cursorWordLeft(); }},
                                      {"word-right", [](VLNTextView& view) { view.cursorWordRight(); }},
                                      {"sentence-left", [](VLNTextView& view) { view.cursorSentenceLeft(); }},
                                      {"sentence-right", [](VLNTextView& view) { view.cursorSentenceRight(); }},
                                      {"up", [](VLNTextView& view) { view.cursorUp(); }},
                                      {"down", [](VLNTextView& view) { view.cursorDown(); }},
                                  });
    // Each action reads the selection when the step runs, so the unit found depends on what
    // earlier steps selected.
    registerChoiceVerb(u"select-unit", {
                                           {"word", [](VLNTextView& view) { view.selectWordAtRange(view.selectedRange()); }},
                                           {"sentence", [](VLNTextView& view) { view.selectSentenceAtRange(view.selectedRange()); }},
                                           {"paragraph", [](VLNTextView& view) { view.selectParagraphAtRange(view.selectedRange()); }},
                                       });
    // Styles act on the selection; on a caret, on what is typed next.
    registerChoiceVerb(u"style", {
                                     {"bold", [](VLNTextView& view) { view.toggleBoldAtRange(view.selectedRange()); }},
                                     {"italic", [](VLNTextView& view) { view.toggleItalicAtRange(view.selectedRange()); }},
                                     {"underline", [](VLNTextView& view) { view.toggleUnderlineAtRange(view.selectedRange()); }},
                                     {"strike", [](VLNTextView& view) { view.toggleStrikethroughAtRange(view.selectedRange()); }},
                                     {"sub", [](VLNTextView& view) { view.setSuperscript_atRange(-1, view.selectedRange()); }},
                                     {"super", [](VLNTextView& view) { view.setSuperscript_atRange(1, view.selectedRange()); }},
                                     {"plain", [](VLNTextView& view) { view.setSuperscript_atRange(0, view.selectedRange()); }},
                                     {"remove", [](VLNTextView& view) { view.removeStylesAtRange(view.selectedRange()); }},
                                 });
    // Builds the action for one entry of the colour table. Entry 0 never reaches the table: it
    // passes a null colour, which stands for no marker. The inner closure copies `entry`, as it
    // runs long after this call has returned, and the table is read only then.
    auto marker = [](int entry) {
        return [entry](VLNTextView& view) {
            view.setBackgroundColor_atRange(entry == 0 ? nullptr : NYXHighlightColorTable()[static_cast<size_t>(entry)],
                                            view.selectedRange());
        };
    };
    // The numbers are positions in NYXHighlightColorTable, so they must follow any reordering of
    // that table.
    registerChoiceVerb(u"marker", {{"yellow", marker(1)}, {"green", marker(2)}, {"blue", marker(3)}, {"none", marker(0)}});
    registerNumberVerb(u"fontsize", 0, 999, u"fontsize needs a size in points (0 for automatic, at most 999)",
                       [](ui::testing::StepSession&, VLNTextView& view, double size) -> Answer {
                           // The cast drops a fraction: "12.7" sets 12 points.
                           view.setFontSize(static_cast<ns::UInteger>(size));
                           return std::nullopt;
                       });
    registerActionVerb(u"list", [](ui::testing::StepSession&, VLNTextView& view) -> Answer {
        view.toggleParagraphListStyle_atRange(1, view.selectedRange());
        return std::nullopt;
    });
    // The clipboard: copy and cut through the edit menu, copy-all as the share menu does.
    registerActionVerb(u"copy", menuCommand(u"Copy"));
    registerActionVerb(u"cut", menuCommand(u"Cut"));
    registerActionVerb(u"copy-all", [](ui::testing::StepSession&, VLNTextView& view) -> Answer {
        view.copyAll();
        return std::nullopt;
    });
    registerNumberVerb(u"tap-char", 0, 1e11, u"tap-char needs a text position (a whole number)",
                       [](ui::testing::StepSession&, VLNTextView& view, double value) -> Answer {
                           // Whole numbers up to the 1e11 bound are exact in a double, so casting
                           // there and back exposes a fraction: 3.5 becomes 3, which differs and
                           // is refused.
                           const auto location = static_cast<ns::Integer>(value);
                           if (static_cast<double>(location) != value) return ns::String(u"tap-char needs a whole number");
                           const ns::Integer length = view.text().length();
                           // A position equal to the length is allowed, as the caret can stand
                           // after the last character: with 10 characters, 10 passes and 11 is
                           // refused. Negative positions can't occur, because the verb's lower
                           // bound is 0.
                           if (location > length)
                               return ns::stringWithFormat("tap-char %ld is outside the text (length %ld)", location, length);
                           // Where the finger lands: the middle of the caret there.
                           const ui::Rect caret = view.caretRectForPosition(std::make_shared<ui::TextPosition>(location));
                           // The position is looked up from the point instead of using `location`
                           // directly, so the step takes the view's own hit testing along, as a
                           // real tap would. The same position at both ends makes a caret.
                           auto position = view.closestPositionToPoint(ui::RectCenter(caret));
                           view.setSelectedTextRange(std::make_shared<ui::TextRange>(position, position));
                           return std::nullopt;
                       });
    // The lower bound above 0 keeps a zero scale from reaching the driver.
    registerNumberVerb(u"pinch", 0.05, 20, u"pinch needs a scale (a number from 0.05 to 20)",
                       [](ui::testing::StepSession& session, VLNTextView& view, double scale) -> Answer {
                           // Tested when the step runs, not in `check`, because it depends on the
                           // view and `check` sees only the argument.
                           if (!view.aPinchGesture) return ns::String(u"pinching the font size is switched off");
                           if (!session.driver().pinch(std::static_pointer_cast<ui::View>(view.shared_from_this()), scale))
                               return ns::String(u"the text view cannot be pinched");
                           return std::nullopt;
                       });
}

}  // namespace VLNTextViewSteps
