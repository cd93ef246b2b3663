// "velmora html read|write" and "velmora rtf read|write": the HTML and RTF
// imports and writers of styled text on files. read prints the styled text a
// file becomes, as JSON runs; write gives the document of styled text given
// as such JSON.
#include "apps/velmora/Host.hpp"

#include "Formats/Converters/NYXTextConverter.hpp"
#include "Platform/Foundation/Values/Data.hpp"
#include "Platform/Text/CSSValues.hpp"
#include "Platform/Text/Color.hpp"
#include "Platform/Text/Font.hpp"
#include "Platform/Text/FontCatalog.hpp"
#include "Platform/Text/HTMLReader.hpp"
#include "Platform/Text/ParagraphStyle.hpp"
#include "Platform/Text/RTFReader.hpp"
#include "Platform/Text/RTFWriter.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

namespace velmora {

namespace {

using Json = nlohmann::ordered_json;

// The position of a name is the numeric ui::TextAlignment value: runValues indexes the table with
// the alignment, and attributesFromJson casts the position back. "right" at position 2 thus stands
// for value 2, and a change of order here would change the meaning of both directions.
const char* const kAlignmentNames[] = {"left", "center", "right", "justify", "natural"};

enum class Format { HTML, RTF };

// Filled by the read and write subcommands of one group. The font and size are defaults for text
// whose file names none, and only read offers them; write takes its fonts from the JSON.
struct HTMLOptions {
    std::string file;
    std::string output;  // rtf write: the file written instead of stdout
    std::string font = "Helvetica";
    double size = 12;
};

// Empty when the value is no colour or has no RGB form; runValues turns that into null. Red 1,
// green 0.5, blue 0 gives "#ff8000", as 0.5 * 255 = 127.5 is rounded to 128, which is 80 in
// hexadecimal. With alpha 0.5 the result is "#ff800080".
std::string hexColor(const ns::Id& value) {
    auto color = value.objectAs<const ui::Color>();
    double red, green, blue, alpha;
    if (!color || !color->getRed_green_blue_alpha(&red, &green, &blue, &alpha)) return {};
    auto byte = [](double component) { return static_cast<int>(std::lround(component * 255)); };
    // For components from 0 to 1 the longest form, "#rrggbbaa", takes nine characters and the
    // closing zero.
    char buffer[16];
    if (alpha < 1) std::snprintf(buffer, sizeof buffer, "#%02x%02x%02x%02x", byte(red), byte(green), byte(blue), byte(alpha));
    else std::snprintf(buffer, sizeof buffer, "#%02x%02x%02x", byte(red), byte(green), byte(blue));
    return buffer;
}

// One run's values as JSON, without its location and length.
Json runValues(const ns::Dictionary& attributes) {
    // Each member is written for each run, with null, "" or 0 where nothing is set, and always in
    // the same order. RunPrinter relies on this when it compares runs by their printed text.
    Json values = Json::object();
    auto font = attributes.objectForKey(ns::FontAttributeName).objectAs<const ui::Font>();
    values["font"] = font ? font->fontName().UTF8String() : "";
    values["family"] = font ? font->familyName().UTF8String() : "";
    values["size"] = font ? font->pointSize() : 0.0;
    values["bold"] = font && (font->symbolicTraits() & ui::FontDescriptorTraitBold);
    values["italic"] = font && (font->symbolicTraits() & ui::FontDescriptorTraitItalic);
    values["underline"] = attributes.objectForKey(ns::UnderlineStyleAttributeName).integerValue() != 0;
    values["strikethrough"] = attributes.objectForKey(ns::StrikethroughStyleAttributeName).integerValue() != 0;
    const auto script = attributes.objectForKey(ns::SuperscriptAttributeName).integerValue();
    // Only the sign counts: a superscript of 2 prints as "super" just like 1, and writing the JSON
    // back gives 1.
    values["script"] = script < 0 ? "sub" : script > 0 ? "super" : "none";
    const std::string color = hexColor(attributes.objectForKey(ns::ForegroundColorAttributeName));
    values["color"] = color.empty() ? Json(nullptr) : Json(color);
    const std::string background = hexColor(attributes.objectForKey(ns::BackgroundColorAttributeName));
    values["background"] = background.empty() ? Json(nullptr) : Json(background);
    const ns::Id link = attributes.objectForKey(ns::LinkAttributeName);
    values["link"] = link.isNil() ? Json(nullptr) : Json(link.description().UTF8String());
    auto style = attributes.objectForKey(ns::ParagraphStyleAttributeName).objectAs<const ui::ParagraphStyle>();
    // A run without a paragraph style counts as natural with no indents, the same case for which
    // attributesFromJson sets no style.
    values["alignment"] = kAlignmentNames[style ? style->alignment() : ui::TextAlignmentNatural];
    values["headIndent"] = style ? style->headIndent() : 0.0;
    values["firstLineHeadIndent"] = style ? style->firstLineHeadIndent() : 0.0;
    return values;
}

// Prints the runs of a styled text as "runs" members, merging neighbours of
// equal values. A text shares one attribute dictionary among its runs of equal
// attributes, so each dictionary's values are made and printed as JSON once
// and every run costs only its two numbers and a copy of that text.
class RunPrinter {
public:
    explicit RunPrinter(std::ostream& out) : out_(out) {}

    // Goes through the same buffer as the runs, so text passed in before them is also printed
    // before them.
    void text(const std::string& text) { buffer_ += text; }

    // Runs must come in text order without gaps, since a merge only adds up lengths. Two
    // neighbours at 0 and 5 with lengths 5 and 3 and equal values print as one run at 0 with
    // length 8.
    void run(const ns::Dictionary& attributes, ns::Range range) {
        Values values = valuesOf(attributes);
        // Runs of one dictionary normally share a single string, so comparing pointers settles the
        // usual case. The comparison of the texts catches different dictionaries that print alike,
        // for instance ones that differ in an attribute runValues leaves out.
        if (pendingValues_ && (pendingValues_ == values || *pendingValues_ == *values)) {
            pendingLength_ += range.length;
            return;
        }
        printPending();
        pendingValues_ = std::move(values);
        pendingLocation_ = range.location;
        pendingLength_ = range.length;
    }

    // To be called once, after the last run: the pending run and the rest of the buffer are not
    // written by anything else. A text without runs closes its array at once, as "[]".
    void finish() {
        printPending();
        buffer_ += printed_ == 0 ? "]\n}\n" : "\n  ]\n}\n";
        flush();
    }

private:
    // The values' members as dump(2) prints them inside a run of the "runs"
    // array, from the line break after "length" to the run's closing brace.
    using Values = std::shared_ptr<const std::string>;

    // The result is shared, so a pending run keeps its text even when the map that remembered it
    // is cleared.
    Values valuesOf(const ns::Dictionary& attributes) {
        auto found = printedValues_.find(&attributes);
        if (found != printedValues_.end()) return found->second;
        // A text of as many dictionaries as runs would grow this without end.
        if (printedValues_.size() >= kMaxRemembered) printedValues_.clear();
        // Dumped as an object of its own, whose members are indented by two spaces. The opening
        // brace is dropped, because printPending has by then opened the object and written the
        // location and length.
        const std::string dumped = runValues(attributes).dump(2);
        std::string indented;
        for (std::size_t i = 1; i < dumped.size(); ++i) {  // after the object's "{"
            indented += dumped[i];
            // Four more spaces put the members at six and the closing brace at four, their places
            // inside the "runs" array. Line breaks within values are escaped by dump, so only
            // those of the layout are met here.
            if (dumped[i] == '\n') indented += "    ";
        }
        auto values = std::make_shared<const std::string>(std::move(indented));
        printedValues_.emplace(&attributes, values);
        return values;
    }

    void printPending() {
        if (!pendingValues_) return;
        // The first run follows the "[" directly; later ones need a comma to part them from the
        // run before. The count also tells finish whether the array is empty.
        buffer_ += printed_++ == 0 ? "\n    {\n      \"location\": " : ",\n    {\n      \"location\": ";
        buffer_ += std::to_string(pendingLocation_);
        buffer_ += ",\n      \"length\": ";
        buffer_ += std::to_string(pendingLength_);
        buffer_ += ',';
        buffer_ += *pendingValues_;
        // Marks that nothing is pending, so a further call prints nothing.
        pendingValues_ = nullptr;
        // The buffer is tested after a whole run, so it may pass the limit by the length of that
        // run.
        if (buffer_.size() >= kFlushAt) flush();
    }

    void flush() {
        out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
        buffer_.clear();
    }

    // After this many dictionaries all are forgotten together; one that is met again is simply
    // dumped anew.
    static constexpr std::size_t kMaxRemembered = 4096;
    // 1 << 20 is 1048576 bytes, so the stream gets few large writes and not one for each run.
    static constexpr std::size_t kFlushAt = 1 << 20;
    std::ostream& out_;
    std::string buffer_;
    // Keyed by address: the text keeps each dictionary alive and unchanged
    // while its runs are printed.
    std::unordered_map<const ns::Dictionary*, Values> printedValues_;
    // The run before, still growing while its neighbours print equal values.
    Values pendingValues_;
    ns::Integer pendingLocation_ = 0;
    ns::Integer pendingLength_ = 0;
    std::size_t printed_ = 0;
};

// On failure the message is printed and status receives the exit code for the caller to return; on
// success status is left alone.
std::optional<std::string> readFile(const std::string& path, int* status) {
    ns::ErrorPtr error;
    auto data = ns::Data::dataWithContentsOfFile_error(ns::String(path), &error);
    if (!data) {
        *status = fail("cannot read " + path + ": " + (error ? error->localizedDescription().UTF8String() : "unknown error"));
        return std::nullopt;
    }
    return std::string(data->asStringView());
}

int readCommand(const HTMLOptions& options, Format format) {
    // The font made here is only a test, done before the file is opened. The readers are given the
    // name and the size and not this object.
    if (!ui::Font::fontWithName_size(ns::String(options.font), options.size)) return fail("unknown font " + options.font);
    int status = 0;
    auto bytes = readFile(options.file, &status);
    if (!bytes) return status;
    ns::ErrorPtr error;
    ns::MutableAttributedStringPtr text;
    if (format == Format::RTF) {
        // The same two defaults are passed to either reader, so the --font and --size options work
        // alike for both formats.
        ui::RTFReaderOptions readerOptions;
        readerOptions.defaultFontFamily = ns::String(options.font);
        readerOptions.defaultFontSize = options.size;
        text = ui::RTFReader(readerOptions).read(*bytes, nullptr, &error);
        // The reader's message is the whole line: "not RTF", "unbalanced braces at byte N".
        if (!text) return fail(error ? error->localizedDescription().UTF8String() : "unreadable RTF");
    } else {
        ui::HTMLReaderOptions readerOptions;
        readerOptions.defaultFontFamily = ns::String(options.font);
        readerOptions.defaultFontSize = options.size;
        text = ui::HTMLReader(readerOptions).read(*bytes, nullptr, &error);
        if (!text) return fail(options.file + ": " + (error ? error->localizedDescription().UTF8String() : "unreadable HTML"));
    }

    // Printed run by run, as the whole document's dump(2) would print it: a
    // page of millions of runs never holds them all as JSON at once.
    RunPrinter printer(std::cout);
    // The text is dumped as a JSON string for its quotes and escapes. The "runs" array and the
    // outer object opened here are closed by finish, so the two must fit together.
    printer.text("{\n  \"text\": " + Json(text->string().UTF8String()).dump() + ",\n  \"runs\": [");
    // Hands over the runs of the whole text from start to end. The last block parameter, the stop
    // flag, is left alone, so the enumeration does not end early.
    text->enumerateAttributesInRange_options_usingBlock(
        ns::MakeRange(0, text->length()), static_cast<ns::AttributedStringEnumerationOptions>(0),
        [&](const ns::Dictionary& attributes, ns::Range range, bool&) { printer.run(attributes, range); });
    printer.finish();
    return 0;
}

// The attributes of one JSON run; nil after printing the error.
std::optional<ns::Dictionary> attributesFromJson(const Json& item, int* status) {
    // Prints the reason, stores the exit code and returns nullopt, so that each check below can
    // end in a single return.
    auto invalid = [&](const std::string& why) -> std::optional<ns::Dictionary> {
        *status = fail("invalid styled text JSON: " + why);
        return std::nullopt;
    };
    // A missing member or one of another type counts as false.
    auto flag = [&](const char* key) { return item.contains(key) && item[key].is_boolean() && item[key].get<bool>(); };
    // A missing member, null or any other value that is no string gives "". This is how the null
    // colours and links that read prints come to mean "none".
    auto text = [&](const char* key) { return item.contains(key) && item[key].is_string() ? item[key].get<std::string>() : std::string(); };
    double size = 12;
    if (item.contains("size")) {
        if (!item["size"].is_number() || item["size"].get<double>() <= 0) return invalid("\"size\" must be a positive number");
        size = item["size"].get<double>();
    }
    ui::FontPtr font;
    // A font name that is found decides the face, and the family, bold and italic members then
    // have no effect. They are used when the name is missing or unknown.
    if (auto name = text("font"); !name.empty()) font = ui::Font::fontWithName_size(ns::String(name), size);
    if (!font) {
        const std::string family = text("family").empty() ? "Helvetica" : text("family");
        const std::uint32_t traits =
            (flag("bold") ? ui::FontDescriptorTraitBold : 0u) | (flag("italic") ? ui::FontDescriptorTraitItalic : 0u);
        // The catalogue is asked for a face with the wanted traits. If there is none, the run is
        // refused and no plain face is put in its place.
        const ui::FontFace* face = ui::FontCatalog::shared().faceWithFamily_traits(ns::String(family), traits);
        if (!face) return invalid("no face of \"" + family + "\" with those traits");
        font = std::make_shared<const ui::Font>(*face, size);
    }
    ns::Dictionary attributes{{ns::FontAttributeName, font}};
    if (flag("underline")) attributes.setObject_forKey(ns::Integer{1}, ns::UnderlineStyleAttributeName);
    if (flag("strikethrough")) attributes.setObject_forKey(ns::Integer{1}, ns::StrikethroughStyleAttributeName);
    const std::string script = text("script").empty() ? "none" : text("script");
    // Tested before use, so the line below has only "sub", stored as -1, and "super", stored as 1,
    // to tell apart.
    if (script != "none" && script != "sub" && script != "super") return invalid("unknown script \"" + script + "\"");
    if (script != "none") attributes.setObject_forKey(ns::Integer{script == "sub" ? -1 : 1}, ns::SuperscriptAttributeName);
    for (auto [key, attribute] : {std::pair{"color", ns::ForegroundColorAttributeName},
                                  std::pair{"background", ns::BackgroundColorAttributeName}}) {
        // No colour given means no attribute; text that is there but cannot be read as a CSS
        // colour is an error.
        if (text(key).empty()) continue;
        auto color = ui::parseCSSColor(text(key));
        if (!color) return invalid("unreadable colour \"" + text(key) + "\"");
        attributes.setObject_forKey(ui::Color::colorWithRed_green_blue_alpha(color->red, color->green, color->blue, color->alpha),
                                    attribute);
    }
    if (!text("link").empty()) attributes.setObject_forKey(ns::String(text("link")), ns::LinkAttributeName);
    const std::string alignment = text("alignment").empty() ? "natural" : text("alignment");
    const auto named = std::find(std::begin(kAlignmentNames), std::end(kAlignmentNames), alignment);
    if (named == std::end(kAlignmentNames)) return invalid("unknown alignment \"" + alignment + "\"");
    // A missing indent gives 0, but one that is no number makes value throw; writeCommand catches
    // that around its loop over the runs.
    const double head = item.value("headIndent", 0.0);
    const double first = item.value("firstLineHeadIndent", 0.0);
    // A paragraph style is attached only if it says something: natural alignment with both indents
    // 0 leaves the run without one.
    if (named - std::begin(kAlignmentNames) != ui::TextAlignmentNatural || head != 0 || first != 0) {
        auto style = std::make_shared<ui::MutableParagraphStyle>();
        style->setAlignment(static_cast<ui::TextAlignment>(named - std::begin(kAlignmentNames)));
        style->setHeadIndent(head);
        style->setFirstLineHeadIndent(first);
        attributes.setObject_forKey(style->copy(), ns::ParagraphStyleAttributeName);
    }
    return attributes;
}

int writeCommand(const HTMLOptions& options, Format format) {
    int status = 0;
    auto bytes = readFile(options.file, &status);
    if (!bytes) return status;
    Json document;
    // This block covers the parsing alone, so that malformed JSON gets its own message. Wrong
    // types inside the runs are reported by the second block, with the library's explanation.
    try {
        document = Json::parse(*bytes);
    } catch (const Json::exception&) {
        return fail(options.file + " is not valid JSON");
    }
    if (!document.is_object() || !document.contains("text") || !document["text"].is_string()) {
        return fail("invalid styled text JSON: \"text\" must be a string");
    }
    if (!document.contains("runs") || !document["runs"].is_array()) return fail("invalid styled text JSON: \"runs\" must be an array");
    const ns::String plain(document["text"].get<std::string>());
    // The whole text starts in Helvetica 12, so parts that no run covers have a font too.
    ns::MutableAttributedString text(plain, {{ns::FontAttributeName, ui::Font::fontWithName_size(u"Helvetica", 12)}});
    try {
        for (const auto& item : document["runs"]) {
            if (!item.is_object() || !item.contains("location") || !item.contains("length") ||
                !item["location"].is_number_integer() || !item["length"].is_number_integer()) {
                return fail("invalid styled text JSON: each run needs integer \"location\" and \"length\"");
            }
            const auto location = item["location"].get<ns::Integer>();
            const auto length = item["length"].get<ns::Integer>();
            // The length is compared with what is left after location, because the sum of two huge
            // numbers could overflow. In a text of length 10, location 8 with length 2 passes and
            // length 3 does not; location 12 leaves -2, so even length 0 is refused.
            if (location < 0 || length < 0 || length > plain.length() - location) {
                return fail("invalid styled text JSON: a run lies outside the text");
            }
            auto attributes = attributesFromJson(item, &status);
            if (!attributes) return status;
            // Replaces all the attributes of the range, the starting font included; where runs
            // overlap, the later one wins.
            text.setAttributes_range(*attributes, ns::MakeRange(location, length));
        }
    } catch (const Json::exception& error) {
        return fail(std::string("invalid styled text JSON: ") + error.what());
    }
    if (format == Format::RTF) {
        const std::string rtf = ui::RTFWriter::documentFromAttributedString(text);
        // Without -o the document goes to standard output with no line break added.
        if (options.output.empty()) {
            std::cout << rtf;
            return 0;
        }
        // Written whole or not at all: an earlier file stays on failure.
        if (!ns::Data::fromString(rtf).writeToFile_atomically(ns::String(options.output), true)) {
            return fail("cannot write " + options.output);
        }
        return 0;
    }
    auto page = NYXTextConverter::getHTML4(text);
    if (!page) return fail("the HTML writer failed");
    std::cout << page->UTF8String();
    return 0;
}

void registerHTMLCommands(CLI::App& app, HostContext& context) {
    auto* html = app.add_subcommand("html", "Read HTML as styled text and write styled text as HTML");
    html->require_subcommand(1);
    // One struct serves both subcommands, as exactly one of them is accepted in a run. It is
    // static because the parser and the actions use it after this function has returned.
    static HTMLOptions options;

    auto* read = html->add_subcommand("read", "Print the styled text of an HTML file as JSON runs");
    read->add_option("FILE", options.file, "HTML file (UTF-8)")->required();
    read->add_option("--font", options.font, "Default font: a family or font name (default Helvetica)");
    read->add_option("--size", options.size, "Default font size in points (default 12)")->check(CLI::PositiveNumber);
    read->callback([&context] { context.action = [] { return readCommand(options, Format::HTML); }; });

    auto* write = html->add_subcommand("write", "Print the HTML page of styled text given as JSON runs");
    write->add_option("FILE", options.file, "JSON file as printed by \"html read\"")->required();
    write->callback([&context] { context.action = [] { return writeCommand(options, Format::HTML); }; });
}

void registerRTFCommands(CLI::App& app, HostContext& context) {
    auto* rtf = app.add_subcommand("rtf", "Read RTF as styled text and write styled text as RTF");
    rtf->require_subcommand(1);
    // Separate from the struct of the html group, although the type and the defaults are the same.
    static HTMLOptions options;

    auto* read = rtf->add_subcommand("read", "Print the styled text of an RTF file as JSON runs");
    read->add_option("FILE", options.file, "RTF file")->required();
    read->add_option("--font", options.font, "Default font: a family or font name (default Helvetica)");
    read->add_option("--size", options.size, "Default font size in points (default 12)")->check(CLI::PositiveNumber);
    read->callback([&context] { context.action = [] { return readCommand(options, Format::RTF); }; });

    auto* write = rtf->add_subcommand("write", "Write the RTF document of styled text given as JSON runs");
    write->add_option("FILE", options.file, "JSON file as printed by \"rtf read\" or \"html read\"")->required();
    // Only this subcommand sets output.
    write->add_option("-o", options.output, "File to write (whole or not at all) instead of standard output");
    write->callback([&context] { context.action = [] { return writeCommand(options, Format::RTF); }; });
}

CommandGroup hTMLCommandsGroup("html", registerHTMLCommands);
// A second group from the same file, so "rtf" stands beside "html" at the top level while both use
// the same readCommand and writeCommand.
CommandGroup rtfGroup("rtf", registerRTFCommands);

}  // namespace

}  // namespace velmora
