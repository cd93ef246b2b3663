// "velmora markup write|clean": the markup readers and writer on files
// ("markup read", which prints the styled runs as JSON, and "markup html",
// the HTML page of a markup file, are the lean program's). write makes
// markup from such JSON, clean reads an HTML or RTF file and prints it in the
// editor's styles, as a paste or an import from elsewhere would bring it in.
#include "apps/velmora/Host.hpp"
#include "apps/velmora/Quick/TextFiles.hpp"

#include "Editor/TextView/VLNEditorServices.hpp"
#include "Editor/TextRules/VLNTextRules.hpp"
#include "Formats/Extraction/DocumentFormat.hpp"
#include "Platform/Foundation/Values/Data.hpp"
#include "Platform/Text/Font.hpp"
#include "Platform/Text/StyledTextDocument.hpp"
#include "Toolkit/Text/NSAttributedString+NYXAdditions_Markup.hpp"
#include "Toolkit/Text/NSString+NYXAdditions_Markup.hpp"
#include "Toolkit/Text/NYXStyleValues.hpp"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <iostream>
#include <optional>

namespace velmora {

namespace {

using Json = nlohmann::ordered_json;

struct MarkupOptions {
    std::string file;
    bool asJSON = false;
    std::string font = kDefaultFont;
    double size = kDefaultSize;
};

void addFontOptions(CLI::App* command, MarkupOptions& options) {
    command->add_option("--font", options.font, "Base font: a family or font name (default HelveticaNeue)");
    command->add_option("--size", options.size, "Base font size in points (default 18)")->check(CLI::PositiveNumber);
}

// The input file's text and the base font; nil after printing the error.
std::optional<MarkupInputs> readInputs(const MarkupOptions& options, int* status) {
    return readMarkupInputs(options.file, options.font, options.size, status);
}

// The runs of the JSON document; nil after printing the error.
// Whether a run edge at index falls between the two halves of a surrogate pair.
bool splitsAPair(const ns::String& text, ns::Integer index) {
    if (index <= 0 || index >= static_cast<ns::Integer>(text.length())) return false;
    const char16_t before = text.characterAtIndex(index - 1);
    const char16_t after = text.characterAtIndex(index);
    return before >= 0xD800 && before <= 0xDBFF && after >= 0xDC00 && after <= 0xDFFF;
}

std::optional<std::vector<NYXStyledRun>> runsFromJson(const Json& document, const ns::String& text, int* status) {
    const auto textLength = static_cast<ns::Integer>(text.length());
    auto invalid = [&](const std::string& why) {
        *status = fail("invalid styled text JSON: " + why);
        return std::nullopt;
    };
    if (!document.contains("runs") || !document["runs"].is_array()) return invalid("\"runs\" must be an array");
    std::vector<NYXStyledRun> runs;
    for (const auto& item : document["runs"]) {
        if (!item.is_object() || !item.contains("location") || !item.contains("length") ||
            !item["location"].is_number_integer() || !item["length"].is_number_integer()) {
            return invalid("each run needs integer \"location\" and \"length\"");
        }
        const auto location = item["location"].get<ns::Integer>();
        const auto length = item["length"].get<ns::Integer>();
        if (location < 0 || length < 0 || location > textLength || length > textLength - location) {
            return invalid("a run lies outside the text");
        }
        if (splitsAPair(text, location) || splitsAPair(text, location + length)) {
            return invalid("a run edge falls inside a character (between the halves of a surrogate pair)");
        }
        NYXStyleValues values;
        auto flag = [&](const char* key) { return item.contains(key) && item[key].is_boolean() && item[key].get<bool>(); };
        values.bold = flag("bold");
        values.italic = flag("italic");
        values.underline = flag("underline");
        values.strikethrough = flag("strikethrough");
        values.list = flag("list");
        // Wrong types are refused here: reading them as strings would throw.
        auto isText = [&](const char* key) { return !item.contains(key) || item[key].is_string(); };
        if (!isText("highlight")) return invalid("\"highlight\" must be a string");
        if (!isText("script")) return invalid("\"script\" must be a string");
        const std::string highlight = item.value("highlight", "none");
        const auto named = std::find(std::begin(kHighlightNames), std::end(kHighlightNames), highlight);
        if (named == std::end(kHighlightNames)) return invalid("unknown highlight \"" + highlight + "\"");
        values.highlight = static_cast<int>(named - std::begin(kHighlightNames));
        const std::string script = item.value("script", "none");
        if (script != "none" && script != "sub" && script != "super") return invalid("unknown script \"" + script + "\"");
        values.script = script == "sub" ? -1 : script == "super" ? 1 : 0;
        if (item.contains("heading") && !item["heading"].is_number_integer()) return invalid("\"heading\" must be 0 to 3");
        // Read at full width, so that 4294967297 is refused rather than cut to 1.
        const auto heading = item.value("heading", std::int64_t{0});
        if (heading < 0 || heading > 3) return invalid("\"heading\" must be 0 to 3");
        values.heading = static_cast<int>(heading);
        runs.push_back({ns::MakeRange(location, length), values});
    }
    return runs;
}

int writeCommand(const MarkupOptions& options) {
    int status = 0;
    auto inputs = readInputs(options, &status);
    if (!inputs) return status;
    const auto& font = inputs->font;
    const Json document = Json::parse(inputs->text.UTF8String(), nullptr, false);
    if (document.is_discarded() || !document.is_object()) return fail(options.file + " is not valid JSON");
    if (!document.contains("text") || !document["text"].is_string()) return fail("invalid styled text JSON: \"text\" must be a string");
    const ns::String plain(document["text"].get<std::string>());
    auto runs = runsFromJson(document, plain, &status);
    if (!runs) return status;
    auto styled = NYXStyledTextFromRuns(plain, *runs, *font);
    std::cout << NSAttributedString_NYXAdditions::styledTextToZVMarkdown(styled, *font).UTF8String() << "\n";
    return 0;
}

// Foreign documents larger than this are refused before reading.
constexpr std::uintmax_t kLargestForeignDocument = 64ull * 1024 * 1024;

int cleanCommand(const MarkupOptions& options) {
    std::error_code code;
    const auto size = std::filesystem::file_size(options.file, code);
    if (code) return fail("cannot read " + options.file);
    if (size > kLargestForeignDocument) return fail(options.file + " is larger than 64 MB");
    ns::ErrorPtr error;
    auto data = ns::Data::dataWithContentsOfFile_error(ns::String(options.file), &error);
    if (!data) return fail("cannot read " + options.file);
    const formats::DocumentFormat format = formats::decideDocumentFormat(ns::String(options.file), *data).format;
    const ns::String extension = ns::String(options.file).pathExtension().lowercaseString();
    const bool text = format == formats::DocumentFormat::Text || format == formats::DocumentFormat::Markup;
    ns::String type;
    if (format == formats::DocumentFormat::RTF) {
        type = ui::RTFTextDocumentType;
    } else if (format == formats::DocumentFormat::HTML || (text && (extension == u"html" || extension == u"htm"))) {
        // A page named as one is read as one even when it never says "<html".
        type = ui::HTMLTextDocumentType;
    } else {
        return fail(options.file + " is neither HTML nor RTF");
    }
    auto styled = ui::attributedStringWithData_options_documentAttributes_error(
        *data, {{ui::DocumentTypeDocumentOption, type}}, nullptr, &error);
    if (!styled) {
        return fail("cannot read " + options.file + ": " +
                    (error ? error->localizedDescription().UTF8String() : std::string("unknown error")));
    }
    // The editor's settings decide the base font, as in the app.
    VLNEditorServices::registerSettingsDefaults();
    VLNTextRules::installDefaultParagraphStyle();
    // Handed over: the read text goes once its markup is made.
    const auto cleaned = VLNTextRules::cleanupAttributedStringForZV(ns::AttributedStringPtr(std::move(styled)));
    const auto base = VLNTextRules::getUserSettingsBaseFont();
    if (options.asJSON) {
        writeStyledTextJSON(std::cout, cleaned, *base);
        std::cout << "\n";
    } else {
        std::cout << NSAttributedString_NYXAdditions::styledTextToZVMarkdown(cleaned, *base).UTF8String() << "\n";
    }
    return 0;
}

void registerMarkupCommands(CLI::App& app, HostContext& context) {
    // "markup read" and "markup html" are the lean program's (Lean/CommandsMarkupRead.cpp).
    CLI::App* markup = markupCommand(app);
    static MarkupOptions options;

    auto* write = markup->add_subcommand("write", "Print the markup of styled text given as JSON runs");
    write->add_option("FILE", options.file, "JSON file as printed by \"markup read\"")->required();
    addFontOptions(write, options);
    write->callback([&context] { context.action = [] { return writeCommand(options); }; });

    addMarkupHTMLCommand(*markup, context);

    auto* clean = markup->add_subcommand("clean", "Print an HTML or RTF file in the editor's styles, as markup");
    clean->add_option("FILE", options.file, "HTML or RTF file")->required();
    clean->add_flag("--json", options.asJSON, "Print the cleaned styled runs as JSON instead");
    clean->callback([&context] { context.action = [] { return cleanCommand(options); }; });
}

CommandGroup markupCommandsGroup("markup", registerMarkupCommands);

}  // namespace

}  // namespace velmora
