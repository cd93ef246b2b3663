// The steps of a finger on a preview page and its scroll bar.
#include "Editor/Pages/VLNScrollbarSteps.hpp"

#include "Editor/Pages/VLNWebKitDocumentViewController.hpp"
#include "Platform/Foundation/Text/CharacterSet.hpp"
#include "Platform/UI/StepScript.hpp"
#include "Platform/Web/WebView.hpp"
#include "Toolkit/Scrollbar/NYXScrollbarThumbView.hpp"
#include "Toolkit/Scrollbar/NYXScrollbarView.hpp"
#include "Toolkit/Scrollbar/NYXScrollbarViewController.hpp"

#include <nlohmann/json.hpp>

#include <charconv>
#include <algorithm>
#include <cmath>
#include <set>

namespace VLNScrollbarSteps {

namespace {

using Answer = std::optional<ns::String>;
using Session = ui::testing::StepSession;

// Farther than any page is long; keeps the finger's path finite.
constexpr double kLongestMove = 10000000;
// The one subject of "dump" answered here; an argument is trimmed before it is compared with this.
const ns::String kDumpSubject = u"scrollbar";
// How far from the thumb a tap on the track lands.
constexpr double kFingerWidth = 22;

// The whole text must be one number: from_chars skips no leading blank and takes no plus sign, so
// "-40.5" gives -40.5, while "+5", " 5" and "5pt" give nothing. The run functions dereference this
// result without a test, because the verb's check has put the same argument through here.
std::optional<double> distanceArgument(const ns::String& argument) {
    const std::string text = argument.UTF8String();
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars reads "inf" and "nan" without an error, so finiteness needs its own test; a NaN
    // would slip past the range test, since a comparison with it is false.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(value) || std::fabs(value) > kLongestMove)
        return std::nullopt;
    return value;
}

// What the steps touch on the shown page; `problem` says what is missing.
struct Bar {
    // Shared pointers, so the page and its views stay alive until the step is done.
    std::shared_ptr<VLNWebKitDocumentViewController> page;
    std::shared_ptr<wk::WebView> web;
    std::shared_ptr<NYXScrollbarViewController> controller;
    std::shared_ptr<NYXScrollbarView> track;
};

// Asks the provider anew for each step, so a script follows a change of page between steps.
// `problem` must point to a string and is written only when the result is empty. scroll-by comes
// through here too, so it also needs a page with a scroll bar.
std::optional<Bar> shownBar(const PageProvider& provider, ns::String* problem) {
    Bar bar;
    bar.page = provider ? provider() : nullptr;
    bar.web = bar.page ? bar.page->webView() : nullptr;
    if (!bar.web) {
        *problem = u"no preview page shows a document";
        return std::nullopt;
    }
    // A missing controller and a controller without a track end in the same message.
    bar.controller = bar.page->pScrollbarViewController;
    bar.track = bar.controller ? bar.controller->pScrollbarView() : nullptr;
    if (!bar.track) {
        *problem = u"the page has no scroll bar";
        return std::nullopt;
    }
    return bar;
}

// The words of the subcommand and its argument.
std::pair<ns::String, ns::String> splitArgument(const ns::String& argument) {
    // Trimming first makes the first blank found the one after the command: "drag   -30 " splits
    // at index 4 into "drag" and "-30". Only a space splits; with a tab between them the two words
    // stay one and the check refuses them.
    const ns::String trimmed = argument.stringByTrimmingCharactersInSet(ns::CharacterSet::whitespaceCharacterSet());
    const ns::Range blank = trimmed.rangeOfString(u" ");
    if (blank.location == ns::NotFound) return {trimmed, ns::String()};
    return {trimmed.substringToIndex(blank.location),
            trimmed.substringFromIndex(blank.location + 1).stringByTrimmingCharactersInSet(ns::CharacterSet::whitespaceCharacterSet())};
}

// An empty answer means accepted. runScrollbar leans on this: it dereferences the distance of
// "drag" and treats whatever is not touch, drag or release as a tap, so a new subcommand needs a
// branch in both functions.
Answer checkScrollbar(const ns::String& argument) {
    const auto [command, rest] = splitArgument(argument);
    if ((command == u"touch" || command == u"release") && rest.isEmpty()) return std::nullopt;
    if (command == u"drag" && distanceArgument(rest)) return std::nullopt;
    if (command == u"tap" && (rest == u"above" || rest == u"below" || rest == u"thumb")) return std::nullopt;
    return ns::String(u"scrollbar needs touch, drag DY, release or tap above|below|thumb");
}

// The finger's state lives in the session's driver, not here, which lets touch, drag and release
// be separate steps of one script.
Answer runScrollbar(Session& session, const Bar& bar, const ns::String& argument) {
    auto& driver = session.driver();
    const auto [command, rest] = splitArgument(argument);
    const auto& thumb = bar.track->pThumbView();
    const ui::Rect place = thumb->frame();
    if (command == u"touch") {
        if (driver.isDragging()) return ns::String(u"a finger is on the scroll bar already (scrollbar release)");
        // In the thumb's own coordinates, hence without the frame's origin: a thumb 8 wide and 60
        // high is touched at (4, 30).
        const ui::Point middle{place.width() / 2, place.height() / 2};
        if (!driver.dragBegin(thumb, middle)) return ns::String(u"the scroll bar's thumb takes no touch (faded or hidden)");
        return std::nullopt;
    }
    if (command == u"drag") {
        // The same point as in touch, as long as the thumb keeps its size. With a height of 60,
        // "drag 100" moves the finger to y = 130; a second "drag 100" leads to that same point,
        // not 100 further.
        const ui::Point middle{place.width() / 2, place.height() / 2};
        // From where the finger went down: the thumb has moved under it since.
        if (!driver.dragTo({middle.x, middle.y + *distanceArgument(rest)})) return ns::String(u"no finger is on the thumb (scrollbar touch)");
        return std::nullopt;
    }
    if (command == u"release") {
        if (!driver.dragEnd()) return ns::String(u"no finger is on the thumb (scrollbar touch)");
        return std::nullopt;
    }
    // A tap a finger's width from the thumb (at most midway to the track's
    // end), or on the thumb.
    const double length = bar.track->bounds().height();
    // The middle of the thumb, in the track's coordinates; it stays the target for "tap thumb".
    double y = place.minY() + place.height() / 2;
    if (rest == u"above") {
        if (place.minY() < 1) return ns::String(u"the thumb is at the top: no track above it");
        // With the thumb's top at 100 the tap lands at 78; with the top at 10 half the gap is
        // smaller than 22, so it lands at 5 and stays on the track.
        y = place.minY() - std::min(kFingerWidth, place.minY() / 2);
    } else if (rest == u"below") {
        if (length - place.maxY() < 1) return ns::String(u"the thumb is at the bottom: no track below it");
        // On a track of 400, a thumb ending at 160 gives 182, and one ending at 390 gives 395.
        y = place.maxY() + std::min(kFingerWidth, (length - place.maxY()) / 2);
    }
    // The track receives the tap for all three targets; only the height differs.
    if (!driver.tap(bar.track, ui::Point{bar.track->bounds().width() / 2, y}))
        return ns::String(u"the scroll bar takes no touch (faded or hidden)");
    return std::nullopt;
}

// The elements a reader sees as paragraphs of text.
bool isTextBlock(const std::string& name) {
    static const std::set<std::string> blocks = {"p", "h1", "h2", "h3", "h4", "h5", "h6", "li", "pre", "blockquote", "dt", "dd", "td", "th"};
    return blocks.count(name) > 0;
}

// The text of the last paragraph that starts at or above `offset` (the one at
// the top of the visible area), else of the first one; empty without any.
std::string textAtOffset(const wk::WebDocumentPtr& document, double offset) {
    // Walks the tree depth first with its own stack instead of recursion. Both results depend on
    // visiting blocks in document order.
    if (!document || !document->root()) return std::string();
    std::string first;
    std::string atTop;
    std::vector<const wk::DOMNode*> stack{document->root().get()};
    while (!stack.empty()) {
        const wk::DOMNode* node = stack.back();
        stack.pop_back();
        // Text counts only through an enclosing block, so words directly in a body or div are not
        // found.
        if (node->isText()) continue;
        if (isTextBlock(node->name)) {
            std::string text = node->textContent();
            const auto begin = text.find_first_not_of(" \t\r\n");
            if (begin != std::string::npos) {
                text = text.substr(begin, text.find_last_not_of(" \t\r\n") - begin + 1);
                if (first.empty()) first = text;
                // Each later block that qualifies replaces the earlier one, so the last in
                // document order wins. The half point absorbs rounding: at offset 199.6 a block
                // with its top at 200 still counts.
                if (node->top <= offset + 0.5) atTop = text;
                // Blocks nested in this one are not visited: a blockquote of three paragraphs
                // answers with the text of all three.
                continue;
            }
        }
        // Pushed last to first, so the first child is popped first and document order holds.
        for (auto it = node->children.rbegin(); it != node->children.rend(); ++it) stack.push_back(it->get());
    }
    return atTop.empty() ? first : atTop;
}

// Lengths to a hundredth of a point, the position to a ten-thousandth: the
// layout's sums leave noise below that.
double rounded(double value, double unit) { return std::round(value / unit) * unit; }

// Expects a Bar from shownBar, whose pointers are then set. The ordered_json type keeps the keys
// in the order written here.
std::string scrollbarJSON(const Bar& bar) {
    auto view = bar.controller->view();
    auto scroll = bar.web->scrollView();
    const ui::Rect thumb = bar.track->pThumbView()->frame();
    const double offset = scroll->contentOffset().y;
    nlohmann::ordered_json out{
        {"shown", !view->isHidden() && view->alpha() > 0},
        {"alpha", view->alpha()},
        {"hidden", view->isHidden()},
        {"thumb",
         {{"top", rounded(thumb.minY(), 0.01)},
          {"height", rounded(thumb.height(), 0.01)},
          {"position", rounded(bar.track->pThumbPositionInPercent(), 0.0001)}}},
        {"offset", rounded(offset, 0.01)},
        {"content", rounded(scroll->contentSize().height, 0.01)},
        {"page", rounded(bar.web->frame().height(), 0.01)},
        {"text", textAtOffset(bar.web->document(), offset)},
    };
    // Without an indent argument the result is a single line; line breaks inside the text are
    // escaped.
    return out.dump();
}

}  // namespace

// The verbs hold copies of `page` and `print`, so whatever these refer to must live as long as the
// verbs can run.
void registerStepVerbs(PageProvider page, std::function<void(const std::string&)> print) {
    using ui::testing::StepScript;
    ui::testing::StepVerb scrollBy;
    scrollBy.check = [](const ns::String& argument) -> Answer {
        if (!distanceArgument(argument)) return ns::String(u"scroll-by needs a distance in points (negative: back)");
        return std::nullopt;
    };
    scrollBy.run = [page](Session& session, const ns::String& argument) -> Answer {
        ns::String problem;
        auto bar = shownBar(page, &problem);
        if (!bar) return problem;
        if (!session.driver().scroll(bar->web->scrollView(), ui::Point{0, *distanceArgument(argument)}))
            return ns::String(u"the page takes no touch");
        return std::nullopt;
    };
    StepScript::registerVerb(u"scroll-by", std::move(scrollBy));

    ui::testing::StepVerb scrollbar;
    scrollbar.check = checkScrollbar;
    scrollbar.run = [page](Session& session, const ns::String& argument) -> Answer {
        ns::String problem;
        auto bar = shownBar(page, &problem);
        if (!bar) return problem;
        return runScrollbar(session, *bar, argument);
    };
    StepScript::registerVerb(u"scrollbar", std::move(scrollbar));

    std::optional<ui::testing::StepVerb> before;
    // A copy of the earlier verb, because the new one is registered under the same name further
    // down and still has to call it.
    if (auto* verb = StepScript::verbNamed(u"dump")) before = *verb;
    auto isSubject = [](const ns::String& argument) {
        return argument.stringByTrimmingCharactersInSet(ns::CharacterSet::whitespaceCharacterSet()) == kDumpSubject;
    };
    ui::testing::StepVerb dump;
    // Check and run choose by the same isSubject, so an argument accepted by the earlier verb's
    // check is also run by the earlier verb.
    dump.check = [before, isSubject](const ns::String& argument) -> Answer {
        if (isSubject(argument)) return std::nullopt;
        if (before) return before->check(argument);
        return ns::String(u"dump needs \"scrollbar\"");
    };
    dump.run = [before, isSubject, page, print](Session& session, const ns::String& argument) -> Answer {
        if (!isSubject(argument)) return before ? before->run(session, argument) : Answer(u"dump needs \"scrollbar\"");
        ns::String problem;
        auto bar = shownBar(page, &problem);
        if (!bar) return problem;
        // With an empty `print` the step still succeeds and writes nothing.
        if (print) print(scrollbarJSON(*bar));
        return std::nullopt;
    };
    StepScript::registerVerb(u"dump", std::move(dump));
}

}  // namespace VLNScrollbarSteps
