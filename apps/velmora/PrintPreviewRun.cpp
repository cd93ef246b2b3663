// Plays the print preview for the share commands.
#include "apps/velmora/PrintPreviewRun.hpp"

#include "apps/velmora/StepFiles.hpp"

#include "Formats/Print/VLNPrintSteps.hpp"
#include "Formats/Print/VLNPrintViewController.hpp"
#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/UI/Driver.hpp"
#include "Platform/UI/NavigationController.hpp"
#include "Platform/UI/StepScript.hpp"

#include <regex>

namespace velmora {

// Page numbers have at most nine digits, so std::stoll cannot overflow on them. "all" keeps the
// defaults of PreviewRange, "current:0" and "5-2" give nil, and "2-5" becomes location 2, length
// 4.
std::optional<PreviewRange> parsePreviewRange(const std::string& text) {
    static const std::regex current("current:([0-9]{1,9})");
    static const std::regex pages("([0-9]{1,9})-([0-9]{1,9})");
    std::smatch match;
    PreviewRange range;
    if (text == "all") return range;
    if (std::regex_match(text, match, current)) {
        range.mode = VLNPrintPageRangeModeCurrentPage;
        range.currentPage = std::stoll(match[1]);
        return range.currentPage >= 1 ? std::optional(range) : std::nullopt;
    }
    if (std::regex_match(text, match, pages)) {
        const ns::Integer first = std::stoll(match[1]);
        const ns::Integer last = std::stoll(match[2]);
        if (first < 1 || last < first) return std::nullopt;
        range.mode = VLNPrintPageRangeModeCustom;
        range.custom = ns::MakeRange(first, last - first + 1);
        return range;
    }
    return std::nullopt;
}

std::optional<std::string> finishPrintPreview(AppSession& app, VLNShareViewController& menu, const PreviewRange& range,
                                              const std::string& script) {
    auto navigation = menu.navigationController();
    // One null check covers a menu outside a navigation stack, an empty stack and another screen
    // on top, since the cast of a null pointer is null.
    auto preview = std::dynamic_pointer_cast<VLNPrintViewController>(navigation ? navigation->topViewController() : nullptr);
    if (!preview) return std::string("the print preview did not open");
    // Without PDF data there are no pages to check the range against.
    if (!preview->pPDFData) return std::string("the text could not be rendered as PDF");

    preview->updatePrintOptions();
    auto& options = *preview->pPrintOptions;
    options.setPageRangeMode(range.mode);
    if (range.mode == VLNPrintPageRangeModeCustom) {
        // The last page is location + length - 1: "2-9" is held as {2, 8} and ends on 9, which a
        // text of 5 pages refuses. The return comes before savePrintOptions, so such a range is
        // not saved.
        if (static_cast<ns::UInteger>(range.custom.location + range.custom.length - 1) > preview->pPageCount)
            return "the text has " + std::to_string(preview->pPageCount) + " pages";
        options.setPageRangeCustom(range.custom);
    }
    options.savePrintOptions();
    if (range.mode == VLNPrintPageRangeModeCurrentPage) {
        if (static_cast<ns::UInteger>(range.currentPage) > preview->pPageCount)
            return "the text has " + std::to_string(preview->pPageCount) + " pages";
        // Pending work is finished before the page's position is read and the scroll set.
        app.settle();
        // At once, as a scroll that came to rest there.
        auto scroller = preview->pWebView ? preview->pWebView->scrollView() : nullptr;
        // The page shown is what the current-page mode goes by, so the preview is scrolled there;
        // without a web view this step is left out.
        if (scroller) scroller->setContentOffset({0, preview->getYOfPage(range.currentPage)});
    }
    app.settle();

    if (!script.empty()) {
        std::string error;
        auto bytes = readSteps(script, &error);
        if (!bytes) return error;
        // Comes before the script is read, so that its steps can use the print verbs.
        VLNPrintSteps::registerStepVerbs();
        ns::ErrorPtr failure;
        auto steps = ui::testing::StepScript::read(*bytes, &failure);
        ui::testing::Driver driver;
        ui::testing::StepSession session(driver);
        // `failure` serves both reading and running. The test stops at the first that fails, so
        // the message belongs to that one.
        if (!steps || !steps->runInSession(session, &failure)) return failure->localizedDescription().UTF8String();
        app.settle();
        // A script that ends on the options screen goes back to the preview.
        if (navigation->topViewController() != preview && navigation->topViewController() != menu.shared_from_this()) {
            // Not animated, so the preview is on top at once and the test below sees it there.
            navigation->popToViewController_animated(preview, false);
            app.settle();
        }
        // A cancelled flow is back on the menu: nothing to tap.
        if (navigation->topViewController() != preview) return std::nullopt;
    }
    // Sends what a finger lifted inside the button would send, so the hand-off takes the same path
    // as a user's tap.
    preview->pActionButton->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    // The menu hands the PDF on once it is back on screen.
    auto& loop = ns::RunLoop::main();
    auto owner = menu.shared_from_this();
    // Waits while the menu has a hand-off request pending and ends as soon as none is left, or
    // after 10 seconds, so a stuck request cannot hang the command.
    loop.runUntil([&] { return loop.pendingPerformRequestCount(owner, ns::String(u"performPDFHandOffWithData:")) == 0; }, 10.0);
    app.settle();
    return std::nullopt;
}

}  // namespace velmora
