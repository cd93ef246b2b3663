// "velmora convert IN --to FORMAT": a file read as the app imports it and
// written as the app exports it: text or markup in a saving encoding, HTML,
// PDF with the stored print options, note markup, or an EPUB book with the
// stored book metadata, the fields given on the command line and defaults
// for the mandatory fields still missing.
#include "apps/velmora/Lean/FileImport.hpp"
#include "apps/velmora/Host.hpp"
#include "apps/velmora/Lean/WholeAppParts.hpp"

#include "Editor/TextRules/VLNTextRules.hpp"
#include "Formats/Converters/VLNEditorStyles.hpp"
#include "Platform/Text/RTFWriter.hpp"
#include "Platform/Foundation/Text/StringEncoding.hpp"
#include "Toolkit/Text/NSAttributedString+NYXAdditions_Markup.hpp"

#include <nlohmann/json.hpp>

#include <malloc.h>

#include <cstdio>
#include <iostream>
#include <set>

namespace velmora {

namespace {

using Json = nlohmann::ordered_json;

struct ConvertOptions {
    std::string input;
    std::string to;
    std::string output;
    std::string encoding = "utf8";
    BookFields book;
    std::string split;
    bool lossy = false;
    bool json = false;
};

// Exit statuses beyond success and failure.
constexpr int cUsage = 2;           // a format not available here
constexpr int cUnrepresentable = 3; // the encoding lacks characters and --lossy was not given

std::optional<ns::StringEncoding> encodingNamed(const std::string& name) {
    if (name == "utf8") return ns::UTF8StringEncoding;
    if (name == "utf16") return ns::UTF16StringEncoding;
    if (name == "cp1252") return ns::WindowsCP1252StringEncoding;
    if (name == "macroman") return ns::MacOSRomanStringEncoding;
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos || name.size() > 12) return std::nullopt;
    const auto number = static_cast<ns::StringEncoding>(std::stoull(name));
    if (!ns::stringEncodingInfo(number)) return std::nullopt;
    return number;
}

struct Output {
    ns::Data bytes;
    std::optional<ns::StringEncoding> encoding;
};

// The first character the encoding cannot hold, as "U+XXXX"; empty when it holds them all.
std::string firstUnrepresentable(const ns::String& text, ns::StringEncoding encoding) {
    if (text.canBeConvertedToEncoding(encoding)) return "";
    for (ns::Integer at = 0; at < text.length();) {
        const ns::Range character = text.rangeOfComposedCharacterSequenceAtIndex(at);
        if (!text.substringWithRange(character).canBeConvertedToEncoding(encoding)) {
            char code[16];
            std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(text.characterAtIndex(at)));
            return code;
        }
        at = character.max();
    }
    return "";
}

int writeOutput(const std::string& path, const ns::Data& bytes) {
    ns::ErrorPtr error;
    // Written beside the target and renamed on success: no partial file stays.
    if (!bytes.writeToFile_options_error(ns::String(path), ns::DataWritingAtomic, &error))
        return fail("cannot write " + path + (error ? ": " + error->localizedDescription().UTF8String() : ""));
    return 0;
}

// The bytes of a text in the saving encoding; the exit status of a failure otherwise.
int textOutput(const ConvertOptions& options, const ns::String& text, ns::StringEncoding encoding, Output* output) {
    if (!options.lossy) {
        const std::string missing = firstUnrepresentable(text, encoding);
        if (!missing.empty()) {
            fail("the encoding cannot represent " + missing + " (use --lossy to replace such characters)");
            return cUnrepresentable;
        }
    }
    auto data = VLNTextConverter::savingBytesForText_encoding(text, encoding);
    if (!data) return fail("the text cannot be encoded");
    *output = {std::move(*data), encoding};
    return 0;
}

// Writes the output to -o, or to stdout without it.
int deliver(const ConvertOptions& options, const Output& output) {
    if (!options.output.empty()) return writeOutput(options.output, output.bytes);
    std::cout.write(reinterpret_cast<const char*>(output.bytes.bytes()), static_cast<std::streamsize>(output.bytes.length()));
    std::cout.flush();
    return 0;
}

void printWarnings(const std::vector<std::string>& warnings) {
    for (const auto& warning : warnings) std::cerr << "warning: " << warning << "\n";
}

int convertCommand(const ConvertOptions& options) {
    // A conversion passes the document through stages one after another
    // (bytes, decoded text, styled text, markup, HTML, the book's pages).
    // Buffers of a megabyte and more are mapped on their own and go back to
    // the system when their stage ends; left to itself, the allocator keeps
    // freed ones of up to 32 MB in its heap, and a book of 8 MB of text then
    // peaked a third higher.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    static const std::set<std::string> kFormats = {"txt", "markup", "html", "rtf", "pdf", "epub", "enml"};
    if (!kFormats.count(options.to)) return fail("unknown format " + options.to);
    if ((options.to == "pdf" || options.to == "epub" || options.json) && options.output.empty()) {
        fail(options.json ? "--json needs -o" : "format " + options.to + " needs -o");
        return cUsage;
    }
    auto encoding = encodingNamed(options.encoding);
    if (!encoding) return fail("unknown encoding " + options.encoding);

    ns::ErrorPtr readError;
    auto bytes = ns::Data::dataWithContentsOfFile_error(ns::String(options.input), &readError);
    if (!bytes) return fail("cannot read " + options.input + (readError ? ": " + readError->localizedDescription().UTF8String() : ""));
    // Plain text wants the characters alone: an HTML or RTF file is read
    // without making the styles that the text would drop again.
    const bool textAlone = options.to == "txt" && !options.json;
    ImportedFile imported = importFile(std::make_shared<const ns::Data>(std::move(*bytes)), options.input, textAlone);
    if (!imported.failure.empty()) return fail(imported.failure);
    if (imported.text) {
        Output output;
        if (int status = textOutput(options, *imported.text, *encoding, &output)) return status;
        if (int status = deliver(options, output)) return status;
        printWarnings(imported.warnings);
        return 0;
    }
    const auto& converter = imported.converter;
    const auto baseFont = VLNEditorStyles::getUserSettingsBaseFont();
    const auto& styled = *converter->getAttributedString();

    Output output;
    if (options.to == "txt" || options.to == "markup") {
        // Plain text is the document's own string, not a copy of it.
        const ns::String markup = options.to == "markup" ? NSAttributedString_NYXAdditions::styledTextToZVMarkdown(styled, *baseFont) : ns::String();
        if (int status = textOutput(options, options.to == "txt" ? styled.string() : markup, *encoding, &output)) return status;
    } else if (options.to == "html") {
        const ns::String title = options.book.title.empty() ? ns::String(options.input).lastPathComponent().stringByDeletingPathExtension()
                                                             : ns::String(options.book.title);
        const std::string html = NSAttributedString_NYXAdditions::styledTextToHTMLWithTitle_andBaseFont(styled, title, *baseFont).UTF8String();
        output = {ns::Data::fromString(html), ns::UTF8StringEncoding};
    } else if (options.to == "rtf") {
        // As the editor exports it: cleaned up to what the editor keeps, colours from its fixed table.
        const auto cleaned = VLNTextRules::cleanupAttributedStringForZV(styled);
        output = {ns::Data::fromString(ui::RTFWriter::documentFromAttributedString(cleaned, VLNTextRules::rtfColorTable())),
                  std::nullopt};
    } else if (options.to == "epub") {
        std::string error;
        std::vector<std::string> defaultsUsed;
        auto book = wholeAppParts().exportEpub(*converter, options.book, BookDefaults{options.input, &defaultsUsed}, &error);
        if (!book) return fail(error);
        for (const auto& line : defaultsUsed) std::cerr << "velmora: convert: default " << line << "\n";
        output = {std::move(*book), std::nullopt};
    } else if (options.to == "enml") {
        auto data = converter->getDataForEvernote();
        if (!data) return fail("the text cannot be written as note markup");
        output = {*data, ns::UTF8StringEncoding};
    }

    if (options.to == "pdf") {
        PdfRequest request;
        request.baseFont = baseFont;
        std::string error;
        if (!wholeAppParts().writePdf(styled, request, options.output, &error)) return fail(error);
        output.bytes = *ns::Data::dataWithContentsOfFile_error(ns::String(options.output), nullptr);
    } else if (int status = deliver(options, output)) {
        return status;
    }

    if (options.json) {
        Json input = {{"format", imported.format}};
        const auto detected = converter->pDetectedEncoding();
        input["encoding"] = detected ? Json(static_cast<unsigned long long>(*detected)) : Json();
        input["encodingName"] = detected ? Json(ns::localizedNameOfStringEncoding(*detected).UTF8String()) : Json();
        input["contentType"] = converter->pContentType();
        Json out = {{"format", options.to}, {"file", options.output}, {"bytes", output.bytes.length()}};
        out["encoding"] = output.encoding ? Json(static_cast<unsigned long long>(*output.encoding)) : Json();
        std::cout << Json{{"input", input}, {"output", out}, {"warnings", imported.warnings}}.dump(2) << "\n";
    } else {
        printWarnings(imported.warnings);
    }
    return 0;
}

void registerConvertCommands(CLI::App& app, HostContext& context) {
    auto options = std::make_shared<ConvertOptions>();
    auto* convert = app.add_subcommand("convert", "Convert a file as the app imports and exports it");
    convert->add_option("IN", options->input, "The file to read (text, markup, HTML, RTF, note markup, DOC, DOCX, EPUB; PDF and ODT as plain text)")
        ->required();
    convert->add_option("--to", options->to, "txt, markup, html, rtf, pdf, epub or enml")->required();
    convert->add_option("-o", options->output, "The file to write (needed for pdf and epub); stdout otherwise");
    convert->add_option("--encoding", options->encoding, "For txt and markup: utf8 (default), utf16, cp1252, macroman or an encoding number");
    convert->add_option("--title", options->book.title, "The HTML title (default: the input's base name); for epub, the book's title instead of the stored one");
    convert->add_option("--language", options->book.language, "For epub: the book's language code instead of the stored one (default: guessed from the text)");
    convert->add_option("--author", options->book.author, "For epub: the book's author (creator) instead of the stored one");
    convert->add_option("--identifier", options->book.identifier, "For epub: the book's identifier instead of the stored one (default: a new urn:uuid:)");
    convert->add_option("--split", options->split,
                        "For epub: the headings that start a chapter (h1,h2,h3 …), or none for one chapter (default: the stored choice, else h1,h2,h3)");
    convert->add_flag("--lossy", options->lossy, "Replace characters the encoding cannot represent instead of failing");
    convert->add_flag("--json", options->json, "Print what was read and written as JSON (needs -o)");
    convert->callback([&context, options, convert] {
        if (convert->count("--split")) options->book.split = options->split;
        // Pages and books are drawn and laid out by the app's views.
        context.needsWholeApp = options->to == "pdf" || options->to == "epub";
        context.action = [options] { return convertCommand(*options); };
    });
}

CommandGroup convertCommandsGroup("convert", registerConvertCommands);

}  // namespace

}  // namespace velmora
