// "velmora extract": prints the text of a DOC, DOCX, ODT, RTF or PDF file as
// a person reads it: DOC and DOCX text goes through the word-processor
// import's post-processing (marker lines, numbered notes, list prefixes);
// --raw prints what the extraction facade read, as it is.
#include "apps/velmora/Host.hpp"

#include "Formats/Converters/WordPostProcessing.hpp"
#include "Formats/Extraction/ReadBudget.hpp"
#include "Formats/Extraction/TextParser.hpp"
#include "Platform/Foundation/Text/UTF8.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <iostream>
#include <string_view>

namespace velmora {

namespace {

const char* formatName(int format) {
    switch (format) {
    case formats::cTextFormatDOC: return "doc";
    case formats::cTextFormatDOCX: return "docx";
    case formats::cTextFormatODT: return "odt";
    case formats::cTextFormatRTF: return "rtf";
    case formats::cTextFormatPDF: return "pdf";
    default: return "other";
    }
}

struct ExtractOptions {
    std::string file;
    bool json = false;
    bool raw = false;
};

// Makes DOC and DOCX extractions readable; other formats are readable as
// they are. False when the readable text is past the text limit.
bool makeReadable(formats::TextExtraction& result) {
    if (result.format != formats::cTextFormatDOC && result.format != formats::cTextFormatDOCX) return true;
    std::atomic<bool> cancel{false};
    const auto markers = VLNWordMarkers::localized();
    // The extracted units go to the passes as they are, without a copy
    // beside them; the passes answer nil only when cancelled, which nothing
    // here does.
    ns::MutableString extracted;
    static_cast<ns::String&>(extracted) = std::move(result.text);
    auto text = result.format == formats::cTextFormatDOC
                    ? VLNWordPostProcessing::processDOC(std::move(extracted.mutableUTF16()), markers, cancel)
                    : VLNWordPostProcessing::processDOCX(std::move(extracted.mutableUTF16()), markers, cancel);
    if (!text) return true;
    // The extraction charged the text between the tags; the markers and
    // prefixes made of the tags are charged with the whole text.
    if (text->size() > formats::cDocumentTextLimit) return false;
    result.text = ns::String(std::move(*text));
    return true;
}

// Prints the text as UTF-8 a piece at a time, so that a long text is not
// held a second time in its printed form.
void printText(const ns::String& text) { ns::utf8::write(std::cout, text.utf16()); }

void registerExtractCommands(CLI::App& app, HostContext& context) {
    auto options = std::make_shared<ExtractOptions>();
    auto* extract = app.add_subcommand("extract", "Print the plain text of a DOC, DOCX, ODT, RTF or PDF file");
    extract->add_option("FILE", options->file, "The document to read")->required();
    extract->add_flag("--json", options->json, "Print the format, the text and any warning as JSON");
    extract->add_flag("--raw", options->raw, "Print the extracted text as it is (DOCX: its XML), without the post-processing");
    extract->callback([&context, options] {
        context.action = [options] {
            formats::TextParser parser;
            formats::TextExtraction result = parser.extractTextOfFile(ns::String(options->file));
            if (result.error) return fail(result.error->localizedDescription().UTF8String());
            if (!options->raw && !makeReadable(result)) return fail(formats::textLimitText());
            if (options->json) {
                nlohmann::json out = {{"format", formatName(result.format)}, {"text", result.text.UTF8String()}};
                out["warning"] = result.warning ? nlohmann::json(result.warning->UTF8String()) : nlohmann::json();
                std::cout << out.dump(2) << "\n";
            } else {
                printText(result.text);
                std::cout << "\n";
                // An empty answer says why, on the error stream; the exit stays 0.
                if (result.warning) std::cerr << "warning: " << result.warning->UTF8String() << "\n";
            }
            return 0;
        };
    });
}

CommandGroup extractCommandsGroup("extract", registerExtractCommands);

}  // namespace

}  // namespace velmora
