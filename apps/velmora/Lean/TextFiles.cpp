// Decoding text files and printing styled text as JSON runs.
#include "apps/velmora/Lean/TextFiles.hpp"

#include "Platform/Foundation/Values/Data.hpp"
#include "Platform/Text/Font.hpp"
#include "Toolkit/Text/NSString+NYXAdditions_Encoding.hpp"
#include "Toolkit/Text/NYXStyleValues.hpp"

#include <filesystem>
#include <iostream>


namespace velmora {

// Reads the whole file, then decodes it. Each failure sets `error` to one line that names the path
// and returns nullopt; on success `error` is left untouched, so callers should test the result and
// not the string. The platform's reason follows the path when there is an error record.
std::optional<DecodedFile> decodeFile(const std::string& path, std::string* error) {
    // Read through the platform, which answers a folder or an unreadable file
    // with an error record (a stream would throw on a folder).
    ns::ErrorPtr readError;
    const auto contents = ns::Data::dataWithContentsOfFile_error(ns::String(path), &readError);
    if (!contents) {
        *error = "cannot read " + path + (readError ? ": " + std::string(readError->localizedDescription().UTF8String()) : "");
        return std::nullopt;
    }
    const ns::Data& data = *contents;
    ns::StringEncoding used = ns::UTF8StringEncoding;
    // `used` is passed by address and goes back to the caller beside the text. The decoder's own
    // error is not asked for (nullptr), so the message below is the same for every undecodable
    // file.
    auto text = NSString_NYXAdditions::stringWithContentsOfData_usedEncoding_error(&data, &used, nullptr);
    if (!text) {
        *error = "cannot decode " + path + ": no encoding fits its bytes";
        return std::nullopt;
    }
    return DecodedFile{std::move(*text), used};
}

// Checks the size on disk before anything is read, so an oversized file costs no memory, then
// leaves the rest to decodeFile. A file of exactly `maximumBytes` is accepted. The message gives
// the limit in whole megabytes: 20971520 reads as 20 MB.
std::optional<DecodedFile> decodeFileAtMost(const std::string& path, std::uintmax_t maximumBytes, std::string* error) {
    std::error_code failure;
    const auto size = std::filesystem::file_size(path, failure);
    // When the size cannot be had, as for a missing path, this check is skipped and decodeFile
    // reports the problem in its own words.
    if (!failure && size > maximumBytes) {
        *error = path + " is larger than " + std::to_string(maximumBytes / (1024 * 1024)) + " MB";
        return std::nullopt;
    }
    return decodeFile(path, error);
}

// An argument other than "-" comes back as it is, whatever its length; `maximumBytes` bears on
// standard input alone.
std::string textArgument(const std::string& argument, std::size_t maximumBytes) {
    if (argument != "-") return argument;
    std::string bytes;
    char buffer[65536];
    // A last block shorter than the buffer makes read() fail although it delivered bytes, so
    // gcount() decides too. With 70000 bytes the first pass takes 65536, the second fails but
    // still adds 4464, and the third finds 0 and ends the loop.
    while (std::cin.read(buffer, sizeof buffer) || std::cin.gcount() > 0) {
        bytes.append(buffer, static_cast<std::size_t>(std::cin.gcount()));
        // Stops an endless input. The bytes are not cut to the limit: the result may run over it
        // by up to one buffer, and a size above the maximum is how a caller can tell.
        if (bytes.size() > maximumBytes) break;
    }
    return bytes;
}

// Builds the whole tree in memory. The ordered type keeps the keys as inserted, and
// writeStyledTextJSON writes the same keys in the same order, so a key added here has to be added
// there too.
nlohmann::ordered_json styledTextJSON(const ns::AttributedString& styled, const ui::Font& baseFont) {
    auto runs = nlohmann::ordered_json::array();
    for (const auto& run : NYXStyledRunsOfText(styled, baseFont)) {
        const auto& v = run.values;
        runs.push_back({{"location", run.range.location},
                        {"length", run.range.length},
                        {"bold", v.bold},
                        {"italic", v.italic},
                        {"underline", v.underline},
                        {"strikethrough", v.strikethrough},
                        {"highlight", kHighlightNames[v.highlight]},
                        {"script", v.script < 0 ? "sub" : v.script > 0 ? "super" : "none"},
                        {"heading", v.heading},
                        {"list", v.list}});
    }
    return {{"text", styled.string().UTF8String()}, {"runs", runs}};
}

// Streams the runs one by one instead of building a JSON value for each of them.
void writeStyledTextJSON(std::ostream& out, const ns::AttributedString& styled, const ui::Font& baseFont) {
    // The text as the JSON library escapes it, then each run in the layout of dump(2).
    out << "{\n  \"text\": " << nlohmann::ordered_json(styled.string().UTF8String()).dump() << ",\n  \"runs\": [";
    const auto runs = NYXStyledRunsOfText(styled, baseFont);
    const char* separator = "\n";
    for (const auto& run : runs) {
        const auto& v = run.values;
        auto flag = [](bool value) { return value ? "true" : "false"; };
        // These values bypass the JSON library, so the highlight names must hold no character that
        // JSON would escape.
        out << separator << "    {\n"
            << "      \"location\": " << run.range.location << ",\n"
            << "      \"length\": " << run.range.length << ",\n"
            << "      \"bold\": " << flag(v.bold) << ",\n"
            << "      \"italic\": " << flag(v.italic) << ",\n"
            << "      \"underline\": " << flag(v.underline) << ",\n"
            << "      \"strikethrough\": " << flag(v.strikethrough) << ",\n"
            << "      \"highlight\": \"" << kHighlightNames[v.highlight] << "\",\n"
            << "      \"script\": \"" << (v.script < 0 ? "sub" : v.script > 0 ? "super" : "none") << "\",\n"
            << "      \"heading\": " << v.heading << ",\n"
            << "      \"list\": " << flag(v.list) << "\n"
            << "    }";
        separator = ",\n";
    }
    // Without runs nothing has followed the opening bracket, so it closes at once as "[]", which
    // is how dump(2) prints an empty array. No newline follows the last brace.
    out << (runs.empty() ? "]" : "\n  ]") << "\n}";
}

}  // namespace velmora
