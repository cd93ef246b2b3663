// "velmora extract": prints the plain text the extraction facade reads from
// a DOC, DOCX, ODT, RTF or PDF file.
#include "apps/velmora/Host.hpp"

#include "Formats/Extraction/TextParser.hpp"

#include <nlohmann/json.hpp>

#include <iostream>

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
};

void registerExtractCommands(CLI::App& app, HostContext& context) {
    auto options = std::make_shared<ExtractOptions>();
    auto* extract = app.add_subcommand("extract", "Print the plain text of a DOC, DOCX, ODT, RTF or PDF file");
    extract->add_option("FILE", options->file, "The document to read")->required();
    extract->add_flag("--json", options->json, "Print the format, the text and any warning as JSON");
    extract->callback([&context, options] {
        context.action = [options] {
            formats::TextParser parser;
            formats::TextExtraction result = parser.extractTextOfFile(ns::String(options->file));
            if (result.error) return fail(result.error->localizedDescription().UTF8String());
            if (options->json) {
                nlohmann::json out = {{"format", formatName(result.format)}, {"text", result.text.UTF8String()}};
                out["warning"] = result.warning ? nlohmann::json(result.warning->UTF8String()) : nlohmann::json();
                std::cout << out.dump(2) << "\n";
            } else {
                std::cout << result.text.UTF8String() << "\n";
                // An empty answer says why, on the error stream; the exit stays 0.
                if (result.warning) std::cerr << "warning: " << result.warning->UTF8String() << "\n";
            }
            return 0;
        };
    });
}

CommandGroup group("extract", registerExtractCommands);

}  // namespace

}  // namespace velmora
