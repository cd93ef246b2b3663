// "velmora share print FILE": the share menu's Print entry for FILE's page.
// A text page goes through the print preview (range and script as the
// flags say, then its action button), a PDF or picture preview straight to
// the print sheet; the sheet is then answered as printed, cancelled or
// failed. A printed job lies in Library/PrintSpool.
#include "apps/velmora/AppCommand.hpp"
#include "apps/velmora/Host.hpp"
#include "apps/velmora/PrintPreviewRun.hpp"
#include "apps/velmora/ShareMenuSession.hpp"

#include "Formats/Extraction/DocumentFormat.hpp"
#include "Formats/Share/VLNShareViewController.hpp"
#include "Platform/Foundation/Services/Bundle.hpp"
#include "Platform/Services/Controllers/PrintInteractionController.hpp"
#include "Platform/Web/Document/WebDocument.hpp"

#include <nlohmann/json.hpp>

#include <iostream>

namespace velmora {

namespace {

using Json = nlohmann::ordered_json;

struct PrintArguments {
    std::string file;
    std::string range = "all";
    std::string result = "printed";
    std::string script;
    bool json = false;
};

// The pages of printed bytes: a PDF's pages, one for a picture; nil when
// the bytes cannot be read.
std::optional<std::size_t> pagesOf(const ns::Data& data) {
    const std::string_view bytes(reinterpret_cast<const char*>(data.bytes()), static_cast<std::size_t>(data.length()));
    if (formats::decideDocumentFormat(ns::String(), data, formats::DocumentFormatRows::WithoutText).format == formats::DocumentFormat::PDF) {
        auto document = wk::WebDocument::parsePDF(bytes, nullptr);
        if (!document) return std::nullopt;
        return document->pdfPageSizes().size();
    }
    return 1;
}

int printCommand(const std::string& credentials, const PrintArguments& args) {
    auto range = parsePreviewRange(args.range);
    if (!range) return fail("print: invalid range " + args.range + " (all, current:N or FIRST-LAST, from 1)");
    return runApp(credentials, [&](AppSession& app) {
        std::string problem;
        auto menu = presentShareMenuForFile(app, args.file, &problem);
        if (!menu) return fail(problem);
        auto close = [&](int status) {
            dismissShareMenu(app);
            return status;
        };

        if (!menu->isActivePrint()) return close(fail("print: printing is not available"));
        if (menu->isPreviewPage() && !menu->isSupportingPrintPreviewDocs())
            return close(fail("print: only PDF files and pictures print from a preview page"));
        menu->performActionForTitle(ns::LocalizedString(u"VLN_Share_Print_Label"));
        app.settle();
        if (!menu->isPreviewPage())
            if (auto unfinished = finishPrintPreview(app, *menu, *range, args.script)) return close(fail("print: " + *unfinished));

        auto printer = svc::PrintInteractionController::sharedPrintController();
        if (!printer->isPresented()) {
            // Back on the menu without a sheet: the flow was cancelled, or
            // the file held nothing printable (the log says which).
            if (!menu->isPreviewPage()) {
                std::cout << "cancelled\n";
                return close(0);
            }
            return close(fail("print: the file holds nothing printable"));
        }
        const auto item = printer->printingItem();
        const std::string name = printer->printInfo() ? printer->printInfo()->jobName.UTF8String() : std::string();
        const bool pageRange = printer->showsPageRange();
        if (args.result == "cancelled") {
            printer->cancelPrinting();
            std::cout << "cancelled\n";
            return close(0);
        }
        if (args.result == "failed") {
            printer->failPrinting(u"the printer reported a failure");
            return close(fail("print: the job failed"));
        }
        // The sheet takes any bytes that start like a PDF; a printer could
        // not read a damaged one (or one without the PDF library), so the
        // job is cancelled rather than reported as printed.
        const std::optional<std::size_t> pages = item ? pagesOf(*item) : std::nullopt;
        if (!pages) {
            printer->cancelPrinting();
            return close(fail("print: the file holds nothing printable"));
        }
        ns::String spooled;
        printer->finishPrinting(&spooled);
        if (spooled.isEmpty()) return close(fail("print: the job could not be spooled"));
        if (args.json)
            std::cout << Json{{"job", spooled.UTF8String()}, {"name", name}, {"pages", *pages}, {"pageRangeControl", pageRange}}.dump()
                      << "\n";
        else
            std::cout << spooled.UTF8String() << "\n" << *pages << (*pages == 1 ? " page\n" : " pages\n");
        return close(0);
    });
}

void registerSharePrintCommands(CLI::App& app, HostContext& context) {
    CLI::App* share = shareCommand(app);
    auto args = std::make_shared<PrintArguments>();
    auto* print = share->add_subcommand("print", "Print: FILE's page through the print preview (text) or at once (PDF, picture)");
    print->add_option("FILE", args->file, "The document, relative to Documents")->required();
    print->add_option("--range", args->range, "Pages of a text: all, current:N or FIRST-LAST (default all)");
    print->add_option("--result", args->result, "The print sheet's answer: printed, cancelled or failed")
        ->check(CLI::IsMember({"printed", "cancelled", "failed"}));
    print->add_option("--script", args->script, "Steps run on the print preview before its action button (file or -)");
    print->add_flag("--json", args->json, "JSON output");
    print->callback([&context, args] { context.action = [&context, args] { return printCommand(context.credentials, *args); }; });
}

CommandGroup sharePrintCommandsGroup("share-print", registerSharePrintCommands);

}  // namespace

}  // namespace velmora
