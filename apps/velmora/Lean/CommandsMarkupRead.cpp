// "velmora markup read FILE" (the styled runs of a markup file as JSON) and
// "markup html FILE" (its HTML page), in the lean program: they need the
// markup reader and the fonts, none of the app's views. The app adds the
// other markup commands to the same group.
#include "apps/velmora/Host.hpp"
#include "apps/velmora/Quick/QuickCommands.hpp"
#include "apps/velmora/Quick/TextFiles.hpp"

#include "Toolkit/Text/NSString+NYXAdditions_Markup.hpp"

#include <iostream>

namespace velmora {

namespace {

struct ReadOptions {
    std::string file;
    std::string font = kDefaultFont;
    double size = kDefaultSize;
};

int readCommand(const ReadOptions& options) {
    int status = 0;
    auto inputs = readMarkupInputs(options.file, options.font, options.size, &status);
    if (!inputs) return status;
    // The marker goes in place: the markup is held once while it is read.
    NSString_NYXAdditions::removeZVMarkdownTagInPlace(inputs->text);
    const auto styled = NSString_NYXAdditions::markdownToStyledTextWithAttributes(inputs->text, {{ns::FontAttributeName, inputs->font}});
    inputs->text = ns::MutableString();
    writeStyledTextJSON(std::cout, styled, *inputs->font);
    std::cout << "\n";
    std::cout.flush();
    return 0;
}

void registerMarkupReadCommand(CLI::App& app, HostContext& context) {
    static ReadOptions options;
    auto* read = markupCommand(app)->add_subcommand("read", "Print the styled text of a markup file as JSON runs");
    read->add_option("FILE", options.file, "Markup file")->required();
    read->add_option("--font", options.font, "Base font: a family or font name (default HelveticaNeue)");
    read->add_option("--size", options.size, "Base font size in points (default 18)")->check(CLI::PositiveNumber);
    read->callback([&context] { context.action = [] { return readCommand(options); }; });
    addMarkupHTMLCommand(*markupCommand(app), context);
}

CommandGroup markupReadCommandGroup("markup-read", registerMarkupReadCommand);

}  // namespace

void addMarkupHTMLCommand(CLI::App& markup, HostContext& context) {
    for (const CLI::App* sub : markup.get_subcommands({}))
        if (sub->get_name() == "html") return;
    static MarkupHTMLOptions options;
    auto* html = markup.add_subcommand("html", "Print the HTML page of a markup file");
    html->add_option("FILE", options.file, "Markup file")->required();
    html->add_option("--title", options.title, "Page title (default: the file name)");
    html->add_flag("--inline-tabs", options.inlineTabs, "Style each tab block inline instead of by class");
    html->add_option("--font", options.font, "Base font: a family or font name (default HelveticaNeue)");
    html->add_option("--size", options.size, "Base font size in points (default 18)")->check(CLI::PositiveNumber);
    html->callback([&context] { context.action = [] { return printMarkupHTMLPage(options); }; });
}

}  // namespace velmora
