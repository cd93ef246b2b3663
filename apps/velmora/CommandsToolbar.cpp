// "velmora toolbar --width W [--pad|--phone] [--json]": the root toolbar's
// items in order for that width ("share 31", "fixed 25", "flexible" …).
// Also the in-app browser behind "velmora browse URL" (WebBrowse.hpp).
#include "apps/velmora/AppCommand.hpp"
#include "apps/velmora/Host.hpp"
#include "apps/velmora/WebBrowse.hpp"

#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/UI/Device.hpp"
#include "Shell/Root/VLNToolbarLayout.hpp"
#include "Shell/Services/VLNMainPageProbe.hpp"
#include "Shell/Services/VLNWebBrowserViewController.hpp"

#include <nlohmann/json.hpp>

#include <iostream>
#include <regex>

namespace velmora {

namespace {

// The parser fills these fields and toolbarCommand reads them once parsing is over. The pad flag
// decides just the "device" label in the JSON output: the layout itself is computed from the width
// and the buttons' roles. With neither flag given the label is "phone".
struct ToolbarOptions {
    double width = 0;
    bool pad = false;
    bool phone = false;
    bool json = false;
};

// The bar's buttons in their order, as the root screen makes them.
const std::vector<std::pair<std::string, VLNToolbarLayout::Role>>& toolbarButtons() {
    using Role = VLNToolbarLayout::Role;
    // The order is part of the result. A layout entry refers to a button by its index in this
    // list, so "share" is 2 and "lock" is 6. A button moved here moves in the printed bar as well.
    static const std::vector<std::pair<std::string, Role>> buttons = {
        {"new", Role::Plain},      {"open", Role::Plain}, {"share", Role::Share}, {"close", Role::Plain},
        {"settings", Role::Plain}, {"edit", Role::Plain}, {"lock", Role::Lock},   {"overview", Role::Plain}};
    return buttons;
}

// Splits the button table into names and roles, has VLNToolbarLayout work out the entries from the
// roles, then joins the names on again through each entry's button index.
int toolbarCommand(const ToolbarOptions& options) {
    // The negated comparison also refuses NaN, for which every comparison is false; "width < 1"
    // would let it through. So 0.5 and NaN fail, and 1 passes.
    if (!(options.width >= 1)) return fail("toolbar: the width must be at least 1");
    std::vector<VLNToolbarLayout::Role> roles;
    std::vector<std::string> names;
    // Both vectors must grow in step: position i has to mean the same button in each, since the
    // layout sees just the roles and answers with positions.
    for (const auto& [name, role] : toolbarButtons()) {
        names.push_back(name);
        roles.push_back(role);
    }
    const auto layout = VLNToolbarLayout::layoutForWidth(options.width, roles);
    const auto lines = VLNToolbarLayout::describe(layout, names);
    if (options.json) {
        auto items = nlohmann::json::array();
        for (const auto& entry : layout.entries) {
            // The entry's kind decides which fields are written: a button has a name and a width,
            // a fixed space a width alone, and a flexible space neither.
            switch (entry.kind) {
            case VLNToolbarLayout::Entry::Kind::Button:
                items.push_back({{"kind", "button"}, {"name", names[entry.button]}, {"width", entry.width}});
                break;
            case VLNToolbarLayout::Entry::Kind::Fixed: items.push_back({{"kind", "fixed"}, {"width", entry.width}}); break;
            case VLNToolbarLayout::Entry::Kind::Flexible: items.push_back({{"kind", "flexible"}}); break;
            }
        }
        // nlohmann::json sorts object keys, so they print as buttonWidth, device, items, width,
        // whatever their order here.
        std::cout << nlohmann::json{{"width", options.width}, {"device", options.pad ? "pad" : "phone"},
                                    {"buttonWidth", layout.buttonWidth}, {"items", items}}
                         .dump()
                  << "\n";
        return 0;
    }
    for (const auto& line : lines) std::cout << line << "\n";
    return 0;
}

void registerToolbarCommands(CLI::App& app, HostContext& context) {
    // Static, because the parser writes into it after this function has returned and the stored
    // action reads it later still. That is also why the inner lambda needs no capture for it.
    static ToolbarOptions options;
    auto* toolbar = app.add_subcommand("toolbar", "The root toolbar's items in order for a screen width");
    toolbar->add_option("--width", options.width, "The bar's width in points")->required();
    auto* pad = toolbar->add_flag("--pad", options.pad, "A tablet's screen");
    auto* phone = toolbar->add_flag("--phone", options.phone, "A phone's screen (the default)");
    // Giving both flags is a parse error, so toolbarCommand never has to choose between them.
    pad->excludes(phone);
    toolbar->add_flag("--json", options.json, "Print {width, device, buttonWidth, items: [{kind, name, width}]}");
    // Parsing just stores the action in the context; no layout is computed until that action is
    // called.
    toolbar->callback([&context] { context.action = [] { return toolbarCommand(options); }; });
}

CommandGroup toolbarCommandsGroup("toolbar", registerToolbarCommands);

}  // namespace

bool looksLikeWebAddress(const std::string& argument) {
    static const std::regex scheme("^[A-Za-z][A-Za-z0-9+.-]*://.*");
    return std::regex_match(argument, scheme);
}

int browseWebCommand(const std::string& main, const std::string& fallback, bool json, const std::string& credentials) {
    auto mainURL = ns::URL::URLWithString(ns::String(main));
    // A null fallbackURL stands for "no fallback" from here on, and the code below tests it to
    // decide where the status comes from.
    auto fallbackURL = fallback.empty() ? nullptr : ns::URL::URLWithString(ns::String(fallback));
    // Both addresses are checked before the app is started, the fallback just when one was given,
    // since its null would otherwise be put to the test too.
    if (!VLNWebBrowserViewController::isLoadableURL(mainURL) || (!fallback.empty() && !VLNWebBrowserViewController::isLoadableURL(fallbackURL)))
        return fail("browse: unsupported URL scheme");
    return runApp(credentials, [&](AppSession& app) {
        auto& loop = ns::RunLoop::main();
        app.root->showWebBrowserWithURL_fallbackURL_presentingViewController(mainURL, fallbackURL, nullptr);
        // The browser is looked up in the chain of presented controllers, so the loop first has to
        // work off what the call above has queued.
        loop.runUntilIdle();
        ui::ViewControllerPtr top = app.root;
        while (top->presentedViewController()) top = top->presentedViewController();
        auto browser = std::dynamic_pointer_cast<VLNWebBrowserViewController>(top);
        if (!browser) return fail("browse: the browser did not open");
        // Without a fallback the browser does not probe; the status is asked apart.
        std::optional<ns::Integer> status;
        if (!fallbackURL)
            VLNMainPageProbe::probe(mainURL, [&status](ns::Integer code, const ns::ErrorPtr&) { status = code; });
        // The wait goes 20 beyond the probe's own timeout, so that a probe running into that
        // timeout can still report before the wait is given up.
        const double limit = VLNMainPageProbe::cTimeout + 20;
        // Two things have to arrive, in either order: the end of the page load, and a status,
        // taken from the browser if there is a fallback and from the separate probe if not.
        loop.runUntil([&] { return browser->pPageLoadEnded && (fallbackURL ? browser->pMainURLStatus.has_value() : status.has_value()); },
                      limit);
        // A store link closes the browser after its check.
        loop.runUntil([&] { return !browser->pLoadDetectionHasStarted; }, VLNWebBrowserViewController::cAppStoreCheckDelay + 1);
        // A status that did not arrive within the wait is printed as 0.
        const ns::Integer code = fallbackURL ? browser->pMainURLStatus.value_or(0) : status.value_or(0);
        auto shown = browser->shownURL();
        const std::string shownText = shown ? shown->absoluteString().UTF8String() : "";
        // Has to be read before Done is tapped below, so that it tells whether the browser went
        // away by itself.
        const bool closed = browser->presentingViewController() == nullptr;
        if (json) {
            std::cout << nlohmann::json{{"main", main},
                                        {"fallback", fallback.empty() ? nlohmann::json(nullptr) : nlohmann::json(fallback)},
                                        {"shown", shown ? nlohmann::json(shownText) : nlohmann::json(nullptr)},
                                        {"status", code},
                                        {"closed", closed}}
                             .dump()
                      << "\n";
        } else {
            std::cout << "shown: " << (shown ? shownText : "(nothing)") << "\n";
            std::cout << "status: " << code << "\n";
            if (closed) std::cout << "closed\n";
        }
        // Done is tapped just on a browser that is still presented; one that has closed itself has
        // nothing left to dismiss.
        if (closed) return 0;
        browser->onDoneButtonTap(nullptr);
        return 0;
    });
}

}  // namespace velmora
