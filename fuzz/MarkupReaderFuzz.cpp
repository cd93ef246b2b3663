// Feeds arbitrary bytes, read as UTF-8, to both markup readers. Nothing may
// crash; the styled text is never longer than the markup, and writing it
// must give markup that reads back to the same text, unless the text holds
// the control characters U+0001 to U+0005 (the writer turns them into the
// escapes they stand for) or ends lines otherwise than with line feeds (the
// writer starts heading lines after line feeds only).
#include "Platform/Text/Font.hpp"
#include "Toolkit/Text/NSAttributedString+NYXAdditions_Markup.hpp"
#include "Toolkit/Text/NSString+NYXAdditions_Markup.hpp"
#include "Toolkit/Text/NSString+NYXAdditions_MarkupHTML.hpp"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const auto base = ui::Font::fontWithName_size("HelveticaNeue", 18);
    const ns::String markup(std::string_view(reinterpret_cast<const char*>(data), size));
    auto styled = NSString_NYXAdditions::markdownToStyledTextWithAttributes(markup, {{ns::FontAttributeName, base}});
    if (styled.length() > markup.length()) std::abort();
    const ns::String written = NSAttributedString_NYXAdditions::styledTextToZVMarkdown(styled, *base);
    auto again = NSString_NYXAdditions::markdownToStyledTextWithAttributes(*NSString_NYXAdditions::removeZVMarkdownTag(written),
                                                                           {{ns::FontAttributeName, base}});
    const bool comparable =
        styled.string().view().find_first_of(u"\u0001\u0002\u0003\u0004\u0005\r\u0085\u2028\u2029") == std::u16string_view::npos;
    if (comparable && !(again.string() == styled.string())) std::abort();
    (void)NSString_NYXAdditions::markdownToHTMLWithTitle_andFont(markup, "fuzz", *base);
    return 0;
}
