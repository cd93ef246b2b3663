// Feeds arbitrary bytes to the HTML import and its CSS subset. Nothing may
// crash; the import must answer styled text (the input is far below its size
// limit), and writing that text as HTML and reading the page again must give
// the same characters back, unless the text holds characters the writer
// cannot put on a page (controls other than tab and line feed, U+2029,
// U+FFFE, U+FFFF), which it replaces.
#include "Platform/Text/CSSStyleSheet.hpp"
#include "Platform/Text/CSSValues.hpp"
#include "Platform/Text/HTMLReader.hpp"
#include "Platform/Text/HTMLWriter.hpp"

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace {

bool writerKeepsEveryCharacter(std::u16string_view text) {
    return std::none_of(text.begin(), text.end(), [](char16_t c) {
        return (c < 0x20 && c != u'\t' && c != u'\n') || c == 0x7F || c == u'\u2029' || c == 0xFFFE || c == 0xFFFF;
    });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    // The CSS subset on its own, as style attribute, style block and values.
    (void)ui::parseCSSDeclarations(bytes);
    ui::CSSStyleSheet sheet;
    sheet.addRules(bytes);
    (void)sheet.declarationsForElement("p", "p1 s1");
    (void)ui::parseCSSColor(bytes);
    (void)ui::parseCSSFont(bytes, 12, 12);
    (void)ui::parseCSSFontSize(bytes, 12, 12);

    ns::ErrorPtr error;
    auto text = ui::HTMLReader().read(bytes, nullptr, &error);
    if (!text) std::abort();
    const std::string page = ui::HTMLWriter::pageFromAttributedString(*text);
    auto again = ui::HTMLReader().read(page, nullptr, &error);
    if (!again) std::abort();
    if (writerKeepsEveryCharacter(text->string().view()) && !(again->string() == text->string())) std::abort();
    return 0;
}
