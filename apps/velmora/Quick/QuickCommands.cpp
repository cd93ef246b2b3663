/*
 * Turns one input file into text on standard output and returns the exit status. Each command
 * reads its input fully before printing, so an input that cannot be read leaves standard output
 * empty and gives a nonzero status.
 */
#include "apps/velmora/Quick/QuickCommands.hpp"

#include "apps/velmora/Host.hpp"

#include "Platform/Foundation/Text/UTF8.hpp"
#include "Toolkit/Text/NSString+NYXAdditions_Encoding.hpp"
#include "Toolkit/Text/NSString+NYXAdditions_MarkupHTML.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <iostream>

namespace velmora {

int printMarkupHTMLPage(const MarkupHTMLOptions& options) {
    int status = 0;
    auto inputs = readMarkupInputs(options.file, options.font, options.size, &status);
    // readMarkupInputs has already printed the error line and set the status, so calling fail here
    // would report it twice.
    if (!inputs) return status;
    const ns::String title = options.title.empty() ? ns::String(options.file).lastPathComponent() : ns::String(options.title);
    std::cout << NSString_NYXAdditions::markdownToHTMLWithTitle_andFont_andInlineStyledTabs(inputs->text, title, *inputs->font,
                                                                                           options.inlineTabs)
                     .UTF8String()
              << "\n";
    return 0;
}

int printDecodedText(const std::string& path, bool asJSON) {
    // UTF-8 and Windows Latin 1, most files, go from the file's bytes to the output.
    if (!asJSON && writeDecodedFileStraight(path, std::cout)) return 0;
    // The straight path returns false before it writes anything, so decoding afresh here cannot
    // repeat output; an unreadable file also gets its error message this way.
    std::string error;
    auto decoded = decodeFile(path, &error);
    if (!decoded) return fail(error);
    if (asJSON) {
        nlohmann::json out{{"encoding", static_cast<std::uint64_t>(decoded->encoding)},
                           {"name", ns::localizedNameOfStringEncoding(decoded->encoding).UTF8String()},
                           {"text", decoded->text.UTF8String()}};
        std::cout << out.dump() << "\n";
    } else {
        // No newline is added here, unlike after the JSON.
        ns::utf8::write(std::cout, decoded->text.view());
    }
    return 0;
}

}  // namespace velmora
