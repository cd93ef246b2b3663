// Feeds arbitrary bytes to the RTF import of styled text. Nothing may crash;
// the import answers styled text or an error record, and text it answers,
// written as RTF and read again, must come back with the same characters,
// unless it holds characters the writer does not keep (controls other than
// tab and line feed, carriage returns and U+2029, which end paragraphs).
#include "Platform/Text/RTFReader.hpp"
#include "Platform/Text/RTFWriter.hpp"

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace {

bool writerKeepsEveryCharacter(std::u16string_view text) {
    return std::none_of(text.begin(), text.end(), [](char16_t c) {
        return (c < 0x20 && c != u'\t' && c != u'\n') || c == u'\u2029';
    });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    ns::ErrorPtr error;
    auto text = ui::RTFReader().read(bytes, nullptr, &error);
    if (!text) {
        if (!error) std::abort();
        return 0;
    }
    const std::string document = ui::RTFWriter::documentFromAttributedString(*text);
    auto again = ui::RTFReader().read(document, nullptr, &error);
    if (!again) std::abort();
    if (writerKeepsEveryCharacter(text->string().view()) && !(again->string() == text->string())) std::abort();
    return 0;
}
