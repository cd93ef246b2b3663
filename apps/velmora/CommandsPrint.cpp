// "velmora pdf" and "velmora print-options": PDF pages of a file's styled
// text with the stored print options, and the options themselves.
#include "apps/velmora/Host.hpp"
#include "apps/velmora/PdfOutput.hpp"

#include "Formats/Print/PDFParameterKeys.hpp"
#include "Formats/Print/VLNPrintOptions.hpp"
#include "Platform/Foundation/Services/UserDefaults.hpp"

#include <nlohmann/json.hpp>

#include <iostream>
#include <regex>

namespace velmora {

namespace {

using Json = nlohmann::ordered_json;

// Two command-line subcommands share this code: one renders a file to PDF, the other shows, sets
// or resets stored options. Parsing fills function-static variables, and the subcommand callbacks
// only put a function into context.action, so the work starts when that function is called and its
// int is the command's status. A PDF run passes its choices as overrides in a request, whereas
// setting an option loads the stored options, changes one and saves them. Page ranges from either
// subcommand go through the same parser.
struct PdfArguments {
    std::string file;
    std::string output;
    std::optional<ns::Integer> charactersPerLine;
    std::optional<ns::Integer> margin;
    std::optional<double> adaptWidth;
    bool noPageNumbers = false;
    bool noTotals = false;
    std::string range;
    std::string font = cDefaultFontName;
    double size = cDefaultFontSize;
    bool json = false;
};

// "FIRST" (to the last page) or "FIRST-LAST", pages from 1, as location and length.
std::optional<ns::Range> parseRange(const std::string& text) {
    // regex_match needs the whole text to fit, so "3-" and " 3" are refused. At most nine digits
    // per number keeps std::stoll from throwing on overflow.
    static const std::regex form("([0-9]{1,9})(?:-([0-9]{1,9}))?");
    std::smatch match;
    if (!std::regex_match(text, match, form)) return std::nullopt;
    const ns::Integer first = std::stoll(match[1]);
    if (first < 1) return std::nullopt;
    // Length 0 marks an open end. A closed range can't produce it, because last >= first gives a
    // length of at least 1.
    if (!match[2].matched) return ns::MakeRange(first, 0);
    const ns::Integer last = std::stoll(match[2]);
    if (last < first) return std::nullopt;
    // Both ends count: "3-5" becomes location 3, length 3, and "4-4" has length 1.
    return ns::MakeRange(first, last - first + 1);
}

int pdfCommand(const PdfArguments& args) {
    // The font is resolved before the file is read because the styled text is built with it.
    auto font = ui::Font::fontWithName_size(ns::String(args.font), args.size);
    if (!font) return fail("unknown font " + args.font);
    std::string error;
    auto text = readStyledTextFile(args.file, font, &error);
    if (!text) return fail(error);

    PdfRequest request;
    request.baseFont = font;
    // This tests whether the option was given, not its value, so an explicit 0 still becomes an
    // override.
    if (args.charactersPerLine) {
        request.overrides[cPDFPara_PageWidthKey] = *args.charactersPerLine;
        request.overrides[cPDFPara_AdaptToEditor] = false;
    }
    // Comes after the characters-per-line block on purpose or not, the order matters: with both
    // options given, AdaptToEditor ends up true while the page width override stays in the
    // request.
    if (args.adaptWidth) {
        request.overrides[cPDFPara_AdaptToEditor] = true;
        request.overrides[cPDFPara_TextContentWidth] = *args.adaptWidth;
    }
    if (args.margin) request.overrides[cPDFPara_PageMargin] = *args.margin;
    // The two footer flags can only switch something off; without them no override is set.
    if (args.noPageNumbers) request.overrides[cPDFPara_ShowPageNumberKey] = false;
    if (args.noTotals) request.overrides[cPDFPara_ShowTotalNumberOfPagesKey] = false;
    // An empty range counts as not given and leaves request.range as it was constructed. A
    // malformed one ends the command before anything is written.
    if (!args.range.empty()) {
        request.range = parseRange(args.range);
        if (!request.range) return fail("invalid page range " + args.range + " (FIRST or FIRST-LAST, from 1)");
    }

    auto result = writePdf(*text, request, args.output, &error);
    if (!result) return fail(error);
    if (args.json) {
        std::cout << Json{{"pages", result->pages},
                          {"written", result->written},
                          {"charsPerLine", result->charactersPerLine},
                          {"margin", result->margin},
                          {"textWidth", result->textWidth}}
                         .dump(2)
                  << "\n";
    } else {
        std::cout << result->pages << " pages\n";
    }
    return 0;
}

// The position in this array is the stored mode number: all is 0, current 1, custom 2. Showing
// indexes it and setting searches it, so reordering the names would change the meaning of modes
// already stored.
const char* const kRangeModeNames[] = {"all", "current", "custom"};

int showOptionsCommand(bool json) {
    VLNPrintOptions options;
    options.loadPrintOptions();
    const ns::Range range = options.getPageRangeCustom();
    const ns::UInteger mode = options.getPageRangeMode();
    // Read from the dictionary itself so that a missing width can be told from a number; it is
    // shown as null.
    const ns::Id contentWidth = options.pDictionary().objectForKey(cPDFPara_TextContentWidth);
    // The mode is checked against the array's length before indexing, so a stored mode of 7 prints
    // as "7". The 3 must follow any change to kRangeModeNames.
    Json values = {{"charsPerLine", options.getPagePageWidth()},
                   {"margin", options.getMargin()},
                   {"pageNumbers", options.getShowPageNumbers()},
                   {"totals", options.getShowTotalPages()},
                   {"adaptToEditor", options.getAdaptToEditor()},
                   {"contentWidth", contentWidth ? Json(contentWidth.doubleValue()) : Json(nullptr)},
                   {"pageCount", options.getCurrentPageCount()},
                   {"rangeMode", mode < 3 ? kRangeModeNames[mode] : std::to_string(mode)},
                   {"range", {{"location", range.location}, {"length", range.length}}}};
    if (json) {
        std::cout << values.dump(2) << "\n";
        return 0;
    }
    for (const auto& [key, value] : values.items()) {
        // The range is a nested object in the JSON, so the plain listing formats it by hand:
        // location 3 with length 3 prints "3-5", and length 0 prints "3-end".
        if (key == "range") {
            std::cout << "range: " << range.location << "-"
                      << (range.length == 0 ? std::string("end") : std::to_string(range.location + range.length - 1)) << "\n";
        } else {
            // dump() would put quotes around a string, so strings are taken out directly.
            std::cout << key << ": " << (value.is_string() ? value.get<std::string>() : value.dump()) << "\n";
        }
    }
    return 0;
}

// Matching is exact and in lower case; "Yes" or an empty text gives nullopt, which the caller
// reports as invalid.
std::optional<bool> parseBool(const std::string& text) {
    if (text == "yes" || text == "true" || text == "on" || text == "1") return true;
    if (text == "no" || text == "false" || text == "off" || text == "0") return false;
    return std::nullopt;
}

std::optional<ns::UInteger> parseCount(const std::string& text) {
    // std::stoull alone would accept "-1" and wrap it to a huge number, so anything but digits is
    // refused first. The nine-character limit rules out overflow.
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    return static_cast<ns::UInteger>(std::stoull(text));
}

int setOptionCommand(const std::string& key, const std::string& value) {
    VLNPrintOptions options;
    // Loaded first so that saving one changed option keeps the others. Every refused key or value
    // returns before savePrintOptions, leaving the store untouched.
    options.loadPrintOptions();
    auto invalid = [&](const std::string& expected) { return fail("invalid value " + value + " for " + key + ": " + expected); };
    if (key == "chars-per-line" || key == "margin" || key == "page-count") {
        auto number = parseCount(value);
        if (!number) return invalid("a whole number");
        if (key == "chars-per-line") options.setPageWidth(*number);
        if (key == "margin") options.setMargin(*number);
        if (key == "page-count") options.setCurrentPageCount(*number);
    } else if (key == "page-numbers" || key == "totals" || key == "adapt") {
        auto flag = parseBool(value);
        if (!flag) return invalid("yes or no");
        if (key == "page-numbers") options.setShowPageNumbers(*flag);
        if (key == "totals") options.setShowTotalPages(*flag);
        if (key == "adapt") options.setAdaptToEditor(*flag);
    } else if (key == "content-width") {
        char* end = nullptr;
        const double width = std::strtod(value.c_str(), &end);
        // The end check refuses trailing text such as "300pt". Empty text needs its own test
        // because strtod then stops at the terminator. The negated comparison also catches NaN,
        // for which both comparisons are false.
        if (value.empty() || *end != '\0' || !(width >= 0 && width < 1e6)) return invalid("a width in points");
        options.pDictionary()[cPDFPara_TextContentWidth] = width;
    } else if (key == "range-mode") {
        // The comparison is by content, not by pointer, because value is a std::string.
        const auto* named = std::find(std::begin(kRangeModeNames), std::end(kRangeModeNames), value);
        if (named == std::end(kRangeModeNames)) return invalid("all, current or custom");
        options.setPageRangeMode(static_cast<ns::UInteger>(named - std::begin(kRangeModeNames)));
    } else if (key == "range") {
        auto range = parseRange(value);
        if (!range) return invalid("FIRST or FIRST-LAST, from 1");
        options.setPageRangeCustom(*range);
    } else {
        return fail("unknown print option " + key +
                    " (chars-per-line, margin, page-numbers, totals, adapt, content-width, range-mode, range, page-count)");
    }
    options.savePrintOptions();
    return 0;
}

int resetOptionsCommand() {
    // Removes the whole stored entry at once, without loading it or going through VLNPrintOptions.
    auto defaults = ns::UserDefaults::standardUserDefaults();
    defaults->removeObjectForKey(cVLN_Settings_PrintOptions);
    defaults->synchronize();
    return 0;
}

void registerPrintCommands(CLI::App& app, HostContext& context) {
    // Static because the parser keeps references to these fields and the stored action reads them
    // after this function has returned.
    static PdfArguments pdf;
    auto* command = app.add_subcommand("pdf", "Render the styled text of a file as PDF pages with the print options");
    command->add_option("FILE", pdf.file, "Text or markup file")->required();
    command->add_option("-o,--output", pdf.output, "The PDF file to write")->required();
    command->add_option("--chars-per-line", pdf.charactersPerLine, "Characters per line (10 to 140; 0 and 1 the screen's width)");
    command->add_option("--margin", pdf.margin, "Margin in percent of half the page width (0 to 50)");
    command->add_option("--adapt-width", pdf.adaptWidth, "Take the line length from an editor this many points wide");
    command->add_flag("--no-page-numbers", pdf.noPageNumbers, "No page-number footer");
    command->add_flag("--no-totals", pdf.noTotals, "Footer without the number of pages");
    command->add_option("--range", pdf.range, "Pages FIRST or FIRST-LAST, counted from 1");
    command->add_option("--font", pdf.font, "Base font: a family or font name (default HelveticaNeue)");
    command->add_option("--size", pdf.size, "Base font size in points (default 18)")->check(CLI::PositiveNumber);
    command->add_flag("--json", pdf.json, "Print the figures as JSON");
    command->callback([&context] { context.action = [] { return pdfCommand(pdf); }; });

    static bool json = false;
    static std::string key, value;
    auto* optionsCommand = app.add_subcommand("print-options", "Show or change the stored print options");
    optionsCommand->add_flag("--json", json, "Print the options as JSON");
    auto* set = optionsCommand->add_subcommand("set", "Store one print option");
    set->add_option("KEY", key,
                    "chars-per-line, margin, page-numbers, totals, adapt, content-width, range-mode, range or page-count")
        ->required();
    set->add_option("VALUE", value, "The value")->required();
    set->callback([&context] { context.action = [] { return setOptionCommand(key, value); }; });
    auto* reset = optionsCommand->add_subcommand("reset", "Forget the stored print options");
    reset->callback([&context] { context.action = [] { return resetOptionsCommand(); }; });
    optionsCommand->callback([&context] {
        // The callback of "set" or "reset" runs before its parent's, so an action already present
        // is kept and the listing is only the default.
        if (!context.action) context.action = [] { return showOptionsCommand(json); };
    });
}

// Constructing this object at namespace scope hands over the registration function during static
// initialisation. "print" names the group; the subcommands are "pdf" and "print-options".
CommandGroup printCommandsGroup("print", registerPrintCommands);

}  // namespace

}  // namespace velmora
