// The preview page's verbs of the step language.
#include "Editor/Pages/VLNPreviewSteps.hpp"

#include "Editor/Pages/VLNWebKitDocumentViewController.hpp"
#include "Platform/UI/Screen.hpp"
#include "Platform/UI/StepScript.hpp"
#include "Platform/Web/WebViewDriver.hpp"

#include <charconv>
#include <cmath>

namespace VLNPreviewSteps {

namespace {

using Answer = std::optional<ns::String>;
using Session = ui::testing::StepSession;

// The scroll verb's error message spells out this limit, so the two must change together.
constexpr double kLargestOffset = 10000000;

// The whole text must be one number: "12.5" gives 12.5, while "12px" fails because parsing stops
// before the end. The finite test is needed because from_chars also reads "nan", which would slip
// past both range comparisons.
std::optional<double> offsetArgument(const ns::String& argument) {
    const std::string text = argument.UTF8String();
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(value) || value < 0 ||
        value > kLargestOffset)
        return std::nullopt;
    return value;
}

std::optional<ui::InterfaceOrientation> orientationArgument(const ns::String& argument) {
    if (argument == u"landscape") return ui::InterfaceOrientation::LandscapeLeft;
    if (argument == u"portrait") return ui::InterfaceOrientation::Portrait;
    return std::nullopt;
}

// A verb on the shown page's web view; the loop turns after it.
void registerPageVerb(const ns::String& name, std::function<Answer(const ns::String&)> check, PageProvider page,
                      std::function<Answer(Session&, VLNWebKitDocumentViewController&, wk::WebView&, const ns::String&)> run) {
    ui::testing::StepVerb verb;
    verb.check = std::move(check);
    verb.run = [page, run = std::move(run)](Session& session, const ns::String& argument) -> Answer {
        // The provider is asked at each run, not at registration, so the verb acts on the page
        // shown at that moment. The local pointers keep page and web view alive while the step
        // runs.
        auto shown = page ? page() : nullptr;
        auto web = shown ? shown->webView() : nullptr;
        if (!web) return ns::String(u"no preview page shows a document");
        Answer problem = run(session, *shown, *web, argument);
        // Settles the page even when the step reported a problem: pending loads finish first, then
        // the loop drains what they queued, so the next step starts from a quiet page.
        wk::WebViewDriver::finishPendingLoads(*web);
        session.driver().runUntilIdle();
        return problem;
    };
    ui::testing::StepScript::registerVerb(name, std::move(verb));
}

}  // namespace

// For each verb, check judges the argument alone and run acts on the page; an empty answer means
// success and a string is the problem to report. Call this after the editor's verbs are
// registered, because the rotate verb wraps whatever is registered under that name at this point.
void registerStepVerbs(PageProvider page) {
    registerPageVerb(
        u"tap-link",
        [](const ns::String& argument) -> Answer {
            if (argument.isEmpty()) return ns::String(u"tap-link needs the link's address as the page writes it");
            return std::nullopt;
        },
        page,
        [](Session&, VLNWebKitDocumentViewController&, wk::WebView& web, const ns::String& argument) -> Answer {
            if (!wk::WebViewDriver::tapLink(web, argument)) return ns::String(u"the page has no link ").stringByAppendingString(argument);
            return std::nullopt;
        });
    registerPageVerb(
        u"jump-back",
        [](const ns::String& argument) -> Answer {
            if (!argument.isEmpty()) return ns::String(u"jump-back takes no argument");
            return std::nullopt;
        },
        page,
        [](Session&, VLNWebKitDocumentViewController& shown, wk::WebView&, const ns::String&) -> Answer {
            // A hidden button fails the step, since a user could not tap it either.
            if (!shown.pJumpBackButton || shown.pJumpBackButton->isHidden()) return ns::String(u"the jump-back button is hidden");
            shown.pJumpBackButton->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
            return std::nullopt;
        });
    registerPageVerb(
        u"scroll",
        [](const ns::String& argument) -> Answer {
            if (!offsetArgument(argument)) return ns::String(u"scroll needs a vertical offset from 0 to 10000000");
            return std::nullopt;
        },
        page,
        [](Session&, VLNWebKitDocumentViewController&, wk::WebView& web, const ns::String& argument) -> Answer {
            // Only the vertical offset changes. The dereference relies on check having accepted
            // this same argument; for a refused one the optional is empty.
            web.scrollView()->setContentOffset(ui::Point{web.scrollView()->contentOffset().x, *offsetArgument(argument)});
            return std::nullopt;
        });

    // "rotate WIDTHxHEIGHT" of the editor's sessions stays: only the two
    // orientations are the page's.
    const ui::testing::StepVerb* earlier = ui::testing::StepScript::verbNamed(u"rotate");
    // Copied, because registering the new verb under the same name below may replace the entry
    // that the pointer refers to.
    std::optional<ui::testing::StepVerb> previous = earlier ? std::optional(*earlier) : std::nullopt;
    ui::testing::StepVerb rotate;
    rotate.check = [previous](const ns::String& argument) -> Answer {
        if (orientationArgument(argument)) return std::nullopt;
        // An empty answer from the earlier check means it accepts the argument, so a size such as
        // "800x600" passes if the earlier verb takes it. Without an earlier verb only the two
        // orientation words pass.
        if (previous && previous->check && !previous->check(argument)) return std::nullopt;
        return ns::String(u"rotate needs landscape or portrait");
    };
    rotate.run = [previous, page](Session& session, const ns::String& argument) -> Answer {
        auto orientation = orientationArgument(argument);
        if (!orientation) {
            // Hands the argument over unchanged, and the earlier verb then does its own settling.
            if (previous && previous->run) return previous->run(session, argument);
            return ns::String(u"rotate needs landscape or portrait");
        }
        session.driver().rotate(*orientation);
        // The driver turns the screen first, because the page is given the bounds read afterwards;
        // in the reverse order it would get the old size. Unlike the other verbs, this one
        // succeeds without a shown page.
        if (auto shown = page ? page() : nullptr) shown->viewWillTransitionToSize(ui::Screen::mainScreen().bounds().size);
        session.driver().runUntilIdle();
        return std::nullopt;
    };
    ui::testing::StepScript::registerVerb(u"rotate", std::move(rotate));
}

}  // namespace VLNPreviewSteps
