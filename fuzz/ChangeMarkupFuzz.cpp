// Feeds two texts (the input's bytes before and after its first NUL, read as
// UTF-8) to the diff and the change page. The runs must spell both texts,
// and the change page must read back to every run's text in order (without
// the "↵" signs), so that no character of either document turns into markup
// or vanishes. Texts holding U+0001 to U+0005 are left out of the read-back
// check: the markup writer uses those as stand-ins for escaped characters.
// The page puts one line feed before its marker comment, and the marker's
// removal takes two when there are two: a page whose last run ends in a line
// feed reads back without that one line feed, and nothing else goes.
#include "Platform/Text/Font.hpp"
#include "Shell/Comparison/VLNChangeMarkup.hpp"
#include "Toolkit/Text/NSString+NYXAdditions_Markup.hpp"
#include "Toolkit/Text/ZVMarkdownConstants.hpp"

#include <cstdlib>
#include <string_view>

namespace {

std::u16string withoutSigns(std::u16string_view text) {
    std::u16string out;
    for (char16_t c : text)
        if (c != u'\u21B5') out += c;
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const auto base = ui::Font::fontWithName_size("HelveticaNeue", 18);
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::size_t split = bytes.find('\0');
    const ns::String oldText(bytes.substr(0, split));
    const ns::String newText(split == std::string_view::npos ? std::string_view() : bytes.substr(split + 1));
    NYXTextDiff::Options options;
    options.timeBudget = std::chrono::seconds(0);
    auto runs = NYXTextDiff::diff(oldText.view(), newText.view(), options);
    if (!runs) std::abort();
    std::u16string spelledOld, spelledNew, all;
    for (const auto& run : *runs) {
        if (run.operation != NYXTextDiff::Operation::Insert) spelledOld += run.text;
        if (run.operation != NYXTextDiff::Operation::Delete) spelledNew += run.text;
        all += run.text;
    }
    if (spelledOld != oldText.utf16() || spelledNew != newText.utf16()) std::abort();

    const ns::String page = VLNChangeMarkup::markdownStringFromDiffOutput_trimUnchangedText(runs, false);
    (void)VLNChangeMarkup::markdownStringFromDiffOutput_trimUnchangedText(runs, true);
    auto body = NSString_NYXAdditions::removeZVMarkdownTag(page);
    if (!body) std::abort();
    if (all.find_first_of(u"\u0001\u0002\u0003\u0004\u0005") != std::u16string::npos) return 0;
    auto read = NSString_NYXAdditions::markdownToStyledTextWithAttributes(*body, {{ns::FontAttributeName, base}});
    std::u16string expected = withoutSigns(all);
    if (page.view().ends_with(u"\n\n" + cZVMarkdownTag.utf16())) {
        if (expected.empty() || expected.back() != u'\n') std::abort();
        expected.pop_back();
    }
    if (withoutSigns(read.string().view()) != expected) std::abort();
    return 0;
}
