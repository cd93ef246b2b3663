/*
 * Turns the date picker or the first wheel of the picker on the front-most screen, as a script
 * step asks. Each verb is a pair of functions: one checks the argument without a session, the
 * other acts on a session. Both go through the same helpers, so the acting one relies on the check
 * having passed for the same argument. An empty answer means success, a string says why the step
 * failed.
 */
#include "Platform/UI/StepVerbsPickers.hpp"

#include "Platform/Foundation/Text/CharacterSet.hpp"
#include "Platform/Foundation/Text/DateFormatter.hpp"
#include "Platform/Foundation/Values/Format.hpp"
#include "Platform/UI/Application.hpp"
#include "Platform/UI/NavigationController.hpp"
#include "Platform/UI/PickerView.hpp"
#include "Platform/UI/StepScript.hpp"
#include "Platform/UI/ValueControls.hpp"
#include "Platform/UI/Window.hpp"

#include <regex>

namespace ui::testing {

namespace {

using Answer = std::optional<ns::String>;

// Searches depth first, a view before its subviews. A hidden view ends the search of its whole
// branch, so a picker inside a hidden container is not found.
template <typename T>
std::shared_ptr<T> firstShown(const ViewPtr& view) {
    if (!view || view->isHidden()) return nullptr;
    if (auto found = std::dynamic_pointer_cast<T>(view)) return found;
    for (const auto& child : view->subviews())
        if (auto found = firstShown<T>(child)) return found;
    return nullptr;
}

// The picker of the front-most screen: the top of the visible navigation
// stack, else the top-most presented screen of the key window.
template <typename T>
std::shared_ptr<T> frontPicker(StepSession& session) {
    // A stack whose top screen holds no such picker does not end the search; it goes on in the key
    // window.
    if (auto navigation = session.driver().visibleNavigationController())
        if (auto top = navigation->topViewController())
            if (auto found = firstShown<T>(top->view())) return found;
    auto window = Application::sharedApplication().keyWindow();
    ViewControllerPtr front = window ? window->rootViewController() : nullptr;
    while (front && front->presentedViewController()) front = front->presentedViewController();
    // Only the last screen of the presented chain is searched, not those beneath it.
    return front ? firstShown<T>(front->view()) : nullptr;
}

ns::String trimmed(const ns::String& argument) {
    return argument.stringByTrimmingCharactersInSet(ns::CharacterSet::whitespaceCharacterSet());
}

// The pattern checks the shape alone: "2024-1-5" fails here, while "2024-13-45" gets through to
// the formatter, whose result is returned as it is.
std::optional<ns::Date> dayAtNoon(const ns::String& argument) {
    static const std::regex form("[0-9]{4}-[0-9]{2}-[0-9]{2}");
    const std::string text = trimmed(argument).UTF8String();
    if (!std::regex_match(text, form)) return std::nullopt;
    ns::DateFormatter formatter;
    formatter.setDateFormat(u"yyyy-MM-dd HH:mm");
    return formatter.dateFromString(ns::String(text + " 12:00"));
}

StepVerb pickDateVerb() {
    return {[](const ns::String& argument) -> Answer {
                if (!dayAtNoon(argument)) return ns::String(u"pick-date needs a day as YYYY-MM-DD");
                return std::nullopt;
            },
            [](StepSession& session, const ns::String& argument) -> Answer {
                auto picker = frontPicker<DatePicker>(session);
                if (!picker) return ns::String(u"no date picker on screen");
                // The day is parsed again because the check passes no value on; dereferencing it
                // needs that check.
                if (!picker->performPickTimeIntervalSinceReferenceDate(dayAtNoon(argument)->timeIntervalSinceReferenceDate()))
                    return ns::String(u"the date picker takes no input now");
                session.driver().runUntilIdle();
                return std::nullopt;
            }};
}

StepVerb pickRowVerb() {
    return {[](const ns::String& argument) -> Answer {
                if (trimmed(argument).length() == 0) return ns::String(u"pick-row needs a row title or #N");
                return std::nullopt;
            },
            [](StepSession& session, const ns::String& argument) -> Answer {
                auto picker = frontPicker<PickerView>(session);
                if (!picker) return ns::String(u"no picker on screen");
                const std::string text = trimmed(argument).UTF8String();
                const ns::Integer rows = picker->numberOfRowsInComponent(0);
                std::optional<ns::Integer> row;
                // At most ten digits, so stoll cannot overflow. "#3" is row 3; "#" and "#3a" are
                // looked up as titles.
                if (text.size() > 1 && text.size() < 12 && text[0] == '#' && text.find_first_not_of("0123456789", 1) == std::string::npos) {
                    row = static_cast<ns::Integer>(std::stoll(text.substr(1)));
                } else {
                    // Titles must match exactly, and the first of several equal ones wins.
                    for (ns::Integer candidate = 0; candidate < rows && !row; ++candidate)
                        if (picker->titleForRow_forComponent(candidate, 0) == std::optional<ns::String>(trimmed(argument))) row = candidate;
                }
                // With 5 rows, "#4" is the last accepted and "#5" fails here.
                if (!row || *row >= rows) return ns::stringWithFormat("the picker has no row \"%@\"", argument);
                if (!picker->performSelectRow_inComponent(*row, 0)) return ns::String(u"the picker takes no input now");
                session.driver().runUntilIdle();
                return std::nullopt;
            }};
}

}  // namespace

void registerPickerStepVerbs() {
    StepScript::registerVerb(u"pick-date", pickDateVerb());
    StepScript::registerVerb(u"pick-row", pickRowVerb());
}

}  // namespace ui::testing
