// "velmora overview [--json]": one app run that opens the page overview and
// prints its grid: "ITEM: page PAGE, TITLE (SUBTITLE)" plus ", editable".
//
// "velmora overview move FROM TO": drags the page at grid item FROM to item
// TO as a finger would; the start page neither moves nor is a place to drop
// onto ("velmora: overview: the start page cannot move", exit 1).
//
// "velmora compare A B [--changes] [--json]": selects the pages with the
// indices A and B in the overview's edit mode and taps Compare (or Changes).
// Prints "equal", "different: 37 %" (the percent in the current locale), or
// the change page's markup and "page N" of the new page; --json prints
// {"equal", "fraction"} or {"equal", "page", "markup"}. Documents of which
// one has no contents cannot be compared: one line, exit 1.
//
// "velmora compare --files F1 F2 [--changes] [--json]": the same for two files of
// Documents (each at most 64 MiB), read as the app imports them; the change
// markup is printed, no page opens and the store is not touched.
#include "apps/velmora/AppCommand.hpp"
#include "App/AppStart.hpp"
#include "apps/velmora/Lean/FileImport.hpp"
#include "apps/velmora/Host.hpp"

#include "Dockra/Core/DXLocalStorage.hpp"
#include "Editor/Store/VLNTextConverting.hpp"
#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Services/FileManager.hpp"
#include "Shell/Comparison/VLNChangeMarkup.hpp"
#include "Shell/Overview/VLNOverviewViewController.hpp"
#include "Toolkit/Alerts/NYXAlertView.hpp"

#include <nlohmann/json.hpp>

#include <iostream>
#include <variant>
#include <sys/stat.h>

namespace velmora {

namespace {

// Each side of a file comparison is read whole, and the diff keeps both in memory.
constexpr long long cFileLimit = 64LL * 1024 * 1024;
// The overview's presentation and the change page's opening run on the real clock.
constexpr double cSettleSeconds = 10.0;

struct OverviewOptions {
    bool json = false;
    long from = -1, to = -1;
};

struct CompareOptions {
    std::vector<std::string> operands;
    bool files = false;
    bool changes = false;
    bool json = false;
};

// Presents the overview as the toolbar button does and waits until it is on screen.
VLNOverviewViewControllerPtr showOverview(AppSession& app) {
    app.root->showOverviewViewController(nullptr);
    auto& loop = ns::RunLoop::main();
    loop.runUntil([&] { return app.root->pOverviewController && app.root->pOverviewController->isViewLoaded(); }, cSettleSeconds);
    loop.runUntil([] { return false; }, 0.5);  // the presentation's animation
    app.settle();
    return std::dynamic_pointer_cast<VLNOverviewViewController>(app.root->pOverviewController);
}

void closeOverview(AppSession& app, const VLNOverviewViewControllerPtr& overview) {
    if (overview && app.root->presentedViewController()) overview->onCloseButtonTap(nullptr);
    ns::RunLoop::main().runUntil([&] { return !app.root->presentedViewController(); }, cSettleSeconds);
    app.settle();
}

std::string utf8(const std::optional<ns::String>& text) { return text ? text->UTF8String() : std::string(); }

int printGrid(AppSession& app, bool json) {
    auto overview = showOverview(app);
    if (!overview) return fail("overview: the overview did not open");
    nlohmann::json rows = nlohmann::json::array();
    const auto pages = overview->fetchedPages();
    for (std::size_t item = 0; item < pages.size(); ++item) {
        const ui::IndexPath path{0, static_cast<ns::Integer>(item)};
        auto cell = std::static_pointer_cast<VLNOverviewViewControllerCell>(overview->collectionView_cellForItemAtIndexPath(*overview->pCollectionView, path));
        auto document = pages[item]->pDocument();
        const bool editable = document && document->pIsEditable();
        const std::string title = utf8(cell->pTextLabel->text()), subtitle = utf8(cell->pDetailTextLabel->text());
        const long index = static_cast<long>(pages[item]->pIndex().value_or(0));
        if (json) {
            rows.push_back({{"item", item}, {"page", index}, {"title", title}, {"subtitle", subtitle}, {"editable", editable}});
        } else {
            std::cout << item << ": page " << index << ", " << shownName(title) << " (" << shownName(subtitle) << ")"
                      << (editable ? ", editable" : "") << "\n";
        }
    }
    if (json) std::cout << rows.dump(2) << "\n";
    closeOverview(app, overview);
    return 0;
}

int movePage(AppSession& app, const OverviewOptions& options) {
    auto overview = showOverview(app);
    if (!overview) return fail("overview: the overview did not open");
    const auto count = static_cast<long>(overview->fetchedPages().size());
    auto problem = [&]() -> std::optional<std::string> {
        if (options.from < 0 || options.from >= count) return "overview: no item " + std::to_string(options.from);
        if (options.to < 0 || options.to >= count) return "overview: no item " + std::to_string(options.to);
        auto isStart = [&](long item) { return overview->pageAtIndexPath({0, item})->pIsStartPage(); };
        if (isStart(options.from) || isStart(options.to)) return std::string("overview: the start page cannot move");
        return std::nullopt;
    }();
    if (problem) {
        closeOverview(app, overview);
        return fail(*problem);
    }
    overview->movePageAtItem_toItem(options.from, options.to);
    app.settle();
    closeOverview(app, overview);
    return printGrid(app, false);
}

int printOutcome(const VLNPageComparison::Outcome& outcome, bool json, std::optional<long> page) {
    using Kind = VLNPageComparison::Outcome::Kind;
    if (outcome.kind == Kind::NotComparable) return fail("compare: a document without contents cannot be compared");
    nlohmann::json out{{"equal", outcome.kind == Kind::Equal}};
    switch (outcome.kind) {
    case Kind::Equal:
        if (!json) std::cout << "equal\n";
        break;
    case Kind::Different:
        out["fraction"] = outcome.fraction;
        if (!json) std::cout << "different: " << VLNChangeMarkup::percentStringForFraction(outcome.fraction).UTF8String() << "\n";
        break;
    case Kind::ChangePage:
        out["markup"] = outcome.markup.UTF8String();
        if (page) out["page"] = *page;
        if (!json) {
            std::cout << outcome.markup.UTF8String() << "\n";
            if (page) std::cout << "page " << *page << "\n";
        }
        break;
    case Kind::NotComparable: break;
    }
    if (json) std::cout << out.dump(2) << "\n";
    return 0;
}

int comparePages(AppSession& app, const CompareOptions& options) {
    long indices[2];
    for (int side = 0; side < 2; ++side) {
        try {
            indices[side] = std::stol(options.operands[static_cast<std::size_t>(side)]);
        } catch (const std::exception&) {
            return fail("compare: not a page index: " + options.operands[static_cast<std::size_t>(side)]);
        }
    }
    auto overview = showOverview(app);
    if (!overview) return fail("compare: the overview did not open");
    std::vector<VLNPagePtr> chosen;
    for (long index : indices) {
        VLNPagePtr found;
        for (const auto& page : overview->fetchedPages())
            if (page->pIndex() == index) found = page;
        std::optional<std::string> problem;
        if (!found) problem = "compare: no page " + std::to_string(index);
        else if (found->pIsStartPage()) problem = "compare: the start page cannot be compared";
        if (problem) {
            closeOverview(app, overview);
            return fail(*problem);
        }
        chosen.push_back(found);
    }
    if (chosen[0] == chosen[1]) {
        closeOverview(app, overview);
        return fail("compare: A and B are the same page");
    }
    overview->setEditing(true);
    for (const auto& page : chosen) overview->collectionView_didSelectItemAtIndexPath(*overview->pCollectionView, *overview->indexPathForPage(page));
    auto button = options.changes ? overview->pChangesButton : overview->pCompareButton;
    if (!button->isEnabled()) {
        closeOverview(app, overview);
        return fail("compare: --changes needs two pages of editable text");
    }
    const std::size_t pagesBefore = VLNPage::fetchAllFromManagedObjectContext(app.delegate->managedObjectContext())->size();
    button->performTap();
    app.settle();
    auto outcome = overview->pLastComparison;
    if (!outcome) return fail("compare: nothing was compared");
    std::optional<long> opened;
    if (outcome->kind == VLNPageComparison::Outcome::Kind::ChangePage) {
        auto context = app.delegate->managedObjectContext();
        ns::RunLoop::main().runUntil([&] { return VLNPage::fetchAllFromManagedObjectContext(context)->size() > pagesBefore; }, cSettleSeconds);
        app.settle();
        if (auto current = app.root->currentPage()) opened = static_cast<long>(current->pIndex().value_or(0));
    } else {
        for (const auto& shown : NYXAlertView::visibleAlertViews())
            if (auto alert = std::dynamic_pointer_cast<NYXAlertView>(shown)) alert->dismissAnimated(false);
        closeOverview(app, overview);
    }
    return printOutcome(*outcome, options.json, opened);
}

struct FileSide {
    std::optional<ns::String> text;
    bool editable = false;
};

std::variant<FileSide, std::string> readSide(const std::string& path) {
    auto relative = pathInsideStorage(path);
    if (!relative || relative->isEmpty()) return "compare: the path leads out of Documents: " + path;
    // As the storage reads it: nothing out of Documents (links followed) and
    // nothing of the app's own data (the stores, the backup copies).
    ns::ErrorPtr refusal;
    auto absolute = DXLocalStorageRequest::absolutePath(*relative, &refusal);
    if (!absolute) return "compare: " + refusal->localizedDescription().UTF8String();
    const std::string full = absolute->UTF8String();
    struct stat info {};
    if (::stat(full.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return "compare: no such file: " + path;
    if (info.st_size > cFileLimit) return "compare: " + path + " is larger than 64 MiB";
    ns::ErrorPtr error;
    auto read = ns::Data::dataWithContentsOfFile_error(ns::String(full), &error);
    if (!read) return "compare: cannot read " + path;
    const auto bytes = std::make_shared<const ns::Data>(std::move(*read));
    FileSide side;
    // As the app opens it: editable text only for the extensions it edits, else a preview.
    if (VLNRootViewController::canEditFileWithExtension(ns::String(full).pathExtension())) {
        ImportedFile imported = importFile(bytes, full);
        auto converter = imported.converter;
        side.editable = converter && converter->pContentType() == VLNContentTypeStyledText && converter->getAttributedString();
        if (side.editable) side.text = converter->getAttributedString()->string();
    }
    if (!side.editable) side.text = VLNPageComparison::latin1StringFromData(*bytes);
    return side;
}


int compareFiles(const CompareOptions& options) {
    FileSide sides[2];
    for (int i = 0; i < 2; ++i) {
        auto read = readSide(options.operands[static_cast<std::size_t>(i)]);
        if (auto* problem = std::get_if<std::string>(&read)) return fail(*problem);
        sides[i] = std::get<FileSide>(read);
    }
    const bool bothEditable = sides[0].editable && sides[1].editable;
    if (options.changes && !bothEditable) return fail("compare: --changes needs two files of editable text");
    const auto mode = options.changes ? VLNPageComparison::Mode::Changes : VLNPageComparison::compareModeForEditable(sides[0].editable, sides[1].editable);
    return printOutcome(VLNPageComparison::compareTexts(sides[0].text, sides[1].text, mode), options.json, std::nullopt);
}

void registerOverviewCommands(CLI::App& app, HostContext& context) {
    static OverviewOptions overviewOptions;
    auto* overview = app.add_subcommand("overview", "Run the app once and list the page overview's grid");
    overview->add_flag("--json", overviewOptions.json, "Print the grid as JSON");
    auto* move = overview->add_subcommand("move", "Drag the page at grid item FROM to item TO");
    overview->callback([&context, move] {
        if (move->parsed()) return;  // the move's own action stands
        context.action = [&context] {
            return runApp(context.credentials, [](AppSession& session) { return printGrid(session, overviewOptions.json); });
        };
    });
    move->add_option("FROM", overviewOptions.from, "The grid item to pick up")->required();
    move->add_option("TO", overviewOptions.to, "The grid item to drop it on")->required();
    move->callback([&context] {
        context.action = [&context] {
            return runApp(context.credentials, [](AppSession& session) { return movePage(session, overviewOptions); });
        };
    });

    static CompareOptions compareOptions;
    auto* compare = app.add_subcommand("compare", "Compare two pages (A B: page indices) or two files of Documents (--files)");
    compare->add_option("PAGES", compareOptions.operands, "A B: two page indices, or with --files two paths in Documents")->expected(2)->required();
    compare->add_flag("--files", compareOptions.files, "Compare two files of Documents without opening a page");
    compare->add_flag("--changes", compareOptions.changes, "Changes instead of Compare: unchanged stretches shortened (editable texts)");
    compare->add_flag("--json", compareOptions.json, "Print the outcome as JSON");
    compare->callback([&context] {
        if (compareOptions.files) {
            // The storage library's start tells which extensions the app edits; no page is opened.
            context.action = [&context] {
                if (auto problem = startApp(context.credentials)) return fail(*problem);
                // The overview's comparison shows the texts: not while the app is locked.
                if (auto refusal = refusalWhileLockIsDue()) return fail(*refusal);
                return compareFiles(compareOptions);
            };
            return;
        }
        context.action = [&context] {
            return runApp(context.credentials, [](AppSession& session) { return comparePages(session, compareOptions); });
        };
    });
}

CommandGroup overviewCommandsGroup("overview", registerOverviewCommands);

}  // namespace

}  // namespace velmora
