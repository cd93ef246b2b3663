// The step verbs of paged screens, as a user moves between pages:
//
//   swipe-page left|right [halfway]
//                         a swipe across the front-most pager: "left" (the finger
//                         moves left) brings the next page in, "right" the previous
//                         one; "halfway" lets go in the middle, so the page stays
//   tap-dot N             taps the page control at dot N (from 0): the current dot
//                         moves one towards it, as on the device
//   voiceover-scroll left|right|up|down
//                         VoiceOver's three-finger scroll on the page shown (or the
//                         screen), offered along the responder chain
#include "Platform/Foundation/Values/Format.hpp"
#include "Platform/UI/Application.hpp"
#include "Platform/UI/PageViewController.hpp"
#include "Platform/UI/StepScript.hpp"
#include "Platform/UI/ViewController.hpp"
#include "Platform/UI/Window.hpp"

#include <map>

namespace ui::testing {

namespace {

using Answer = std::optional<ns::String>;

struct SwipeArgument {
    PageDirection direction = PageDirection::Forward;
    bool halfway = false;
};

std::optional<SwipeArgument> parseSwipe(const ns::String& argument) {
    const std::string text = argument.UTF8String();
    SwipeArgument parsed;
    std::string side = text;
    if (const auto space = text.find(' '); space != std::string::npos) {
        if (text.substr(space + 1) != "halfway") return std::nullopt;
        parsed.halfway = true;
        side = text.substr(0, space);
    }
    if (side == "left") parsed.direction = PageDirection::Forward;
    else if (side == "right") parsed.direction = PageDirection::Reverse;
    else return std::nullopt;
    return parsed;
}

std::optional<ns::Integer> parseDot(const ns::String& argument) {
    const std::string text = argument.UTF8String();
    if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    return static_cast<ns::Integer>(std::stoll(text));
}

std::optional<AccessibilityScrollDirection> parseScroll(const ns::String& argument) {
    static const std::map<std::string, AccessibilityScrollDirection> directions = {
        {"left", AccessibilityScrollDirectionLeft},
        {"right", AccessibilityScrollDirectionRight},
        {"up", AccessibilityScrollDirectionUp},
        {"down", AccessibilityScrollDirectionDown}};
    auto found = directions.find(argument.UTF8String());
    if (found == directions.end()) return std::nullopt;
    return found->second;
}

StepVerb swipePageVerb() {
    return {[](const ns::String& argument) -> Answer {
                if (!parseSwipe(argument)) return ns::String(u"swipe-page needs left or right (and maybe halfway)");
                return std::nullopt;
            },
            [](StepSession& session, const ns::String& argument) -> Answer {
                const auto swipe = *parseSwipe(argument);
                if (!session.driver().findPageViewController()) return ns::String(u"no pages on screen");
                if (!session.driver().swipePages(swipe.direction, swipe.halfway))
                    return ns::stringWithFormat("the pages do not turn %@ now", argument);
                return std::nullopt;
            }};
}

StepVerb tapDotVerb() {
    return {[](const ns::String& argument) -> Answer {
                if (!parseDot(argument)) return ns::String(u"tap-dot needs a dot number (from 0)");
                return std::nullopt;
            },
            [](StepSession& session, const ns::String& argument) -> Answer {
                auto control = session.driver().findPageControl();
                if (!control) return ns::String(u"no page dots on screen");
                const ns::Integer dot = *parseDot(argument);
                if (dot >= control->numberOfPages())
                    return ns::stringWithFormat("the page control has no dot %ld (it has %ld)", dot, control->numberOfPages());
                if (!session.driver().tapPageControl(control, dot)) return ns::stringWithFormat("the dot %ld takes no tap now", dot);
                return std::nullopt;
            }};
}

StepVerb voiceOverScrollVerb() {
    return {[](const ns::String& argument) -> Answer {
                if (!parseScroll(argument)) return ns::String(u"voiceover-scroll needs left, right, up or down");
                return std::nullopt;
            },
            [](StepSession& session, const ns::String& argument) -> Answer {
                // VoiceOver's focus rests on the page shown, else on the screen itself.
                ViewPtr element;
                if (auto pager = session.driver().findPageViewController(); pager && !pager->viewControllers().empty())
                    element = pager->viewControllers().front()->view();
                auto window = Application::sharedApplication().keyWindow();
                if (!element && window && window->rootViewController()) element = window->rootViewController()->view();
                if (!element) return ns::String(u"nothing on screen to scroll");
                if (!session.driver().accessibilityScroll(element, *parseScroll(argument)))
                    return ns::stringWithFormat("nothing scrolls %@ here now", argument);
                return std::nullopt;
            }};
}

}  // namespace

void registerPageStepVerbs(std::map<ns::String, StepVerb>& table) {
    table[u"swipe-page"] = swipePageVerb();
    table[u"tap-dot"] = tapDotVerb();
    table[u"voiceover-scroll"] = voiceOverScrollVerb();
}

}  // namespace ui::testing
