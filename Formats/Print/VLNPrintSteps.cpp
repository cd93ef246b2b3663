// The print screens' verbs of the step language.
#include "Formats/Print/VLNPrintSteps.hpp"

#include "Platform/Foundation/Values/Format.hpp"
#include "Platform/UI/StepScript.hpp"
#include "Platform/UI/ValueControls.hpp"
#include "Platform/Web/WebView.hpp"

#include <charconv>
#include <cmath>

namespace VLNPrintSteps {

namespace {

using Answer = std::optional<ns::String>;
using Session = ui::testing::StepSession;

// Lets a scripted session work the print screens: registerStepVerbs adds verbs that find a view on
// screen and act on it through the session's driver. An argument is parsed twice, once by the
// verb's check, which answers with a usage text when the form is wrong, and again when the verb
// runs. An empty answer means success, and text describes the problem. The verbs of the form "NAME
// REST" share namedVerb, which joins split, a parser for the rest and the verb's own action.
constexpr double kLargestNumber = 10000000;

// "NAME REST": the control's name and the rest of the line.
std::optional<std::pair<ns::String, std::string>> split(const ns::String& argument) {
    // Cuts at the first space: "margin 12" gives "margin" and "12". A name used with these verbs
    // therefore can't contain a space, while the rest may.
    const std::string text = argument.UTF8String();
    const auto space = text.find(' ');
    // Refuses a leading space, a missing space and a space with nothing after it, so both parts
    // hold at least one character.
    if (space == 0 || space == std::string::npos || space + 1 >= text.size()) return std::nullopt;
    return std::make_pair(ns::String(text.substr(0, space)), text.substr(space + 1));
}

std::optional<double> numberIn(const std::string& text) {
    double value = 0;
    // from_chars skips no blanks and takes no plus sign, so "slide margin  12" with two spaces
    // fails on the rest " 12". An exponent is accepted: "1e3" reads as 1000.
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end must be the end of the text, which rejects "12pt". The finite check is needed
    // because from_chars also reads "inf" and "nan".
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(value) ||
        std::fabs(value) > kLargestNumber)
        return std::nullopt;
    return value;
}

std::optional<ns::Integer> wholeIn(const std::string& text) {
    auto value = numberIn(text);
    // Accepts "2" and "2.0" but not "1.5" or "-1". The limit in numberIn keeps the cast below
    // within the integer's range.
    if (!value || *value < 0 || *value != std::floor(*value)) return std::nullopt;
    return static_cast<ns::Integer>(*value);
}

// The view of the visible screens with that accessibility identifier or label.
template <class Kind>
std::shared_ptr<Kind> named(Session& session, const ns::String& name) {
    auto view = session.driver().findViewByAccessibilityIdentifier(name);
    // The label is tried only when no view has the identifier. If the identifier finds a view of
    // another kind, the cast gives null and the label is not tried, so callers report that case as
    // missing too.
    if (!view) view = session.driver().findViewByAccessibilityLabel(name);
    return std::dynamic_pointer_cast<Kind>(view);
}

// A verb of the form "NAME REST" whose rest `parse` accepts.
template <class Value>
ui::testing::StepVerb namedVerb(const char* usage, std::function<std::optional<Value>(const std::string&)> parse,
                                std::function<Answer(Session&, const ns::String&, const Value&)> run) {
    // Shared by the check and the run, so both accept exactly the same arguments. Either a bad
    // split or a value that `parse` refuses makes the whole argument invalid.
    auto read = [parse](const ns::String& argument) -> std::optional<std::pair<ns::String, Value>> {
        auto parts = split(argument);
        if (!parts) return std::nullopt;
        auto value = parse(parts->second);
        if (!value) return std::nullopt;
        return std::make_pair(parts->first, *value);
    };
    return {[read, usage](const ns::String& argument) -> Answer {
                if (!read(argument)) return ns::String(usage);
                return std::nullopt;
            },
            [read, run](Session& session, const ns::String& argument) -> Answer {
                // Dereferenced without a test below, so the verb must run only with an argument
                // that the check above has accepted.
                auto parts = read(argument);
                Answer problem = run(session, parts->first, parts->second);
                // Pending work is run even after a problem, so the actions passed to namedVerb
                // don't call runUntilIdle themselves.
                session.driver().runUntilIdle();
                return problem;
            }};
}

Answer untouchable(const ns::String& name) { return ns::stringWithFormat("the control \"%@\" takes no touch now", name); }
Answer missing(const char* kind, const ns::String& name) { return ns::stringWithFormat("no %s \"%@\" on screen", kind, name); }

}  // namespace

void registerStepVerbs() {
    using ui::testing::StepScript;
    StepScript::registerVerb(
        u"tap-tag", {[](const ns::String& argument) -> Answer {
                         if (!wholeIn(argument.UTF8String())) return ns::String(u"tap-tag needs a tag number");
                         return std::nullopt;
                     },
                     [](Session& session, const ns::String& argument) -> Answer {
                         // Relies on the check above having accepted this argument; an argument
                         // without a whole number would leave nothing to dereference.
                         const ns::Integer tag = *wholeIn(argument.UTF8String());
                         auto view = session.driver().findViewByTag(tag);
                         if (!view) return ns::stringWithFormat("no view with tag %ld on screen", tag);
                         if (!session.driver().tap(view)) return ns::stringWithFormat("the view with tag %ld takes no tap now", tag);
                         session.driver().runUntilIdle();
                         return std::nullopt;
                     }});
    StepScript::registerVerb(
        u"scroll-to", namedVerb<double>("scroll-to needs a view name and a vertical offset", numberIn,
                                        [](Session& session, const ns::String& name, const double& offset) -> Answer {
                                            std::shared_ptr<ui::ScrollView> scroller;
                                            // A web view is asked for first because its pages move
                                            // in an inner scroll view. Any other name has to
                                            // belong to a scroll view itself.
                                            if (auto web = named<wk::WebView>(session, name)) scroller = web->scrollView();
                                            else scroller = named<ui::ScrollView>(session, name);
                                            if (!scroller) return missing("scrolling view", name);
                                            // Keeps the horizontal offset and passes the vertical
                                            // one on as given, without comparing it with the
                                            // content height.
                                            scroller->setContentOffset({scroller->contentOffset().x, offset});
                                            // The scroll comes to rest where it was asked to.
                                            if (auto delegate = scroller->delegate()) delegate->scrollViewDidEndDecelerating(*scroller);
                                            return std::nullopt;
                                        }));
    StepScript::registerVerb(u"slide", namedVerb<double>("slide needs a slider name and a value", numberIn,
                                                         [](Session& session, const ns::String& name, const double& value) -> Answer {
                                                             auto slider = named<ui::Slider>(session, name);
                                                             if (!slider) return missing("slider", name);
                                                             if (!session.driver().slide(slider, static_cast<float>(value)))
                                                                 return untouchable(name);
                                                             return std::nullopt;
                                                         }));
    // The whole argument is the name, as no value follows it. A label containing spaces can
    // therefore be used here, unlike with the verbs built by namedVerb, and this verb has to run
    // the pending work itself.
    StepScript::registerVerb(u"switch", {[](const ns::String& argument) -> Answer {
                                             if (argument.isEmpty()) return ns::String(u"switch needs a switch name");
                                             return std::nullopt;
                                         },
                                         [](Session& session, const ns::String& name) -> Answer {
                                             auto toggle = named<ui::Switch>(session, name);
                                             if (!toggle) return missing("switch", name);
                                             if (!session.driver().tap(toggle)) return untouchable(name);
                                             session.driver().runUntilIdle();
                                             return std::nullopt;
                                         }});
    StepScript::registerVerb(
        u"step", namedVerb<int>("step needs a stepper name and up or down",
                                [](const std::string& text) -> std::optional<int> {
                                    // The direction becomes the sign handed to the driver, 1 for
                                    // up and -1 for down. Other words, including "Up", get the
                                    // usage text.
                                    if (text == "up") return 1;
                                    if (text == "down") return -1;
                                    return std::nullopt;
                                },
                                [](Session& session, const ns::String& name, const int& direction) -> Answer {
                                    auto stepper = named<ui::Stepper>(session, name);
                                    if (!stepper) return missing("stepper", name);
                                    if (!session.driver().step(stepper, direction)) return untouchable(name);
                                    return std::nullopt;
                                }));
    StepScript::registerVerb(
        u"segment", namedVerb<ns::Integer>("segment needs a control name and a segment number", wholeIn,
                                           [](Session& session, const ns::String& name, const ns::Integer& index) -> Answer {
                                               auto control = named<ui::SegmentedControl>(session, name);
                                               if (!control) return missing("segmented control", name);
                                               // Segments count from 0, so a control with three
                                               // segments takes 0 to 2. Negative numbers never get
                                               // here because wholeIn refuses them.
                                               if (index >= control->numberOfSegments())
                                                   return ns::stringWithFormat("the control \"%@\" has no segment %ld", name, index);
                                               if (!session.driver().tapSegment(control, index)) return untouchable(name);
                                               return std::nullopt;
                                           }));
}

}  // namespace VLNPrintSteps
