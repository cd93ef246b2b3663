// "velmora help [COMMAND|TOPIC]": the reference from the embedded help
// texts; with --man the manual page, with --markdown the README's command
// list, with --commands the commands the host dispatches.
#include "apps/velmora/CommandHelp.hpp"
#include "apps/velmora/HelpManPage.hpp"
#include "apps/velmora/HelpPages.hpp"
#include "apps/velmora/Host.hpp"

#include <iostream>
#include <memory>

#ifndef VELMORA_VERSION
#define VELMORA_VERSION "0.0.0"
#endif

namespace velmora {

namespace {

struct HelpOptions {
    std::vector<std::string> names;
    bool commands = false;
    bool man = false;
    bool markdown = false;
};

int helpCommand(const HelpOptions& options, const CLI::App& root) {
    if (options.commands) {
        for (const auto* command : root.get_subcommands([](const CLI::App*) { return true; }))
            std::cout << command->get_name() << "\n";
        return 0;
    }
    if (options.man) {
        std::cout << helpManPage(VELMORA_VERSION);
        return 0;
    }
    if (options.markdown) {
        std::cout << helpMarkdownList();
        return 0;
    }
    if (options.names.empty()) {
        std::cout << helpIndexText();
        return 0;
    }
    // "help settings set" shows the page of settings, which holds set.
    const auto* page = helpPageNamed(options.names.front());
    if (!page) return fail("no help for " + options.names.front() + " (velmora help lists the commands and topics)");
    std::cout << helpPageText(*page);
    return 0;
}

void registerHelpCommand(CLI::App& app, HostContext& context) {
    auto options = std::make_shared<HelpOptions>();
    auto* help = app.add_subcommand("help", "Show the reference: the commands by group, a command's page or a topic");
    help->add_option("NAME", options->names, "A command or a topic (step-language)");
    help->add_flag("--commands", options->commands, "List the commands the host dispatches, one a line");
    help->add_flag("--man", options->man, "Print the manual page (roff)");
    help->add_flag("--markdown", options->markdown, "Print the README's command list (Markdown)");
    help->callback([&app, &context, options] {
        context.needsHome = false;
        context.action = [&app, options] { return helpCommand(*options, app); };
    });
}

CommandGroup group("help", registerHelpCommand);

}  // namespace

int printCommandHelp(const CLI::App& root) {
    // The command given names the page, for its subcommands too:
    // "velmora settings set --help" shows the page of settings.
    const CLI::App* command = nullptr;
    for (const auto* given : root.get_subcommands()) command = given;
    if (!command) {
        std::cout << helpIndexText();
        return 0;
    }
    const auto* page = helpPageNamed(command->get_name());
    if (!page) return -1;
    std::cout << helpPageText(*page);
    return 0;
}

}  // namespace velmora
