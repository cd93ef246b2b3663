// Feeds arbitrary bytes to the text-only entry of the HTML and RTF readers
// and to the conversion's reading without styles. Nothing may crash, and:
//   - readText answers exactly when read answers, with the characters of
//     read's styled text (the promise of both readers);
//   - where VLNImportedTextWithoutStyles answers a text, the whole import of
//     the same file shows that very text (it answers nil where it would not).
// The bytes are read as HTML and as RTF whatever they hold; the import sees
// a file named ".rtf" or ".html" by the bytes' first characters.
#include "Formats/Converters/VLNImportedText.hpp"
#include "Formats/Converters/VLNTextConverter.hpp"
#include "fuzz/Import/ImportFuzzSetup.hpp"
#include "Formats/Extraction/DocumentFormat.hpp"
#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Text/HTMLReader.hpp"
#include "Platform/Text/RTFReader.hpp"

#include <cstdlib>
#include <string_view>

namespace {

template <typename Reader> void sameTextAsStyledReading(const Reader& reader, std::string_view bytes) {
    ns::ErrorPtr styledError, textError;
    auto styled = reader.read(bytes, nullptr, &styledError);
    auto text = reader.readText(bytes, &textError);
    if (!styled != !text) std::abort();
    if (!text) {
        if (!styledError || !textError || styledError->code() != textError->code()) std::abort();
        return;
    }
    if (styled->string().view() != std::u16string_view(*text)) std::abort();
}

// The plain text the whole import shows; nil when it settles without styled text.
std::optional<ns::String> importedText(const ns::Data& bytes, const ns::String& name) {
    auto converter = std::make_shared<VLNTextConverter>();
    bool settled = false;
    converter->setContent_forFileAtPath_withCompletion(std::optional<ns::Data>(bytes), name,
                                                       [&settled](const VLNTextConverting::ConverterPtr&) { settled = true; });
    ns::RunLoop::main().runUntil([&settled] { return settled; }, 600);
    if (!settled) std::abort();
    ns::RunLoop::main().reset();
    if (converter->pContentType() != VLNContentTypeStyledText) return std::nullopt;
    return converter->getPlainString();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::prepareImport();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    sameTextAsStyledReading(ui::HTMLReader(), bytes);
    sameTextAsStyledReading(ui::RTFReader(), bytes);

    const ns::Data content(data, size);
    const ns::String name(bytes.starts_with("{\\rtf") ? u"fuzz.rtf" : u"fuzz.html");
    formats::DocumentFormatDecision decision = formats::decideDocumentFormat(name, content);
    const auto alone = VLNImportedTextWithoutStyles(decision, content);
    if (!alone) return 0;
    const auto whole = importedText(content, name);
    if (!whole || !(*whole == *alone)) std::abort();
    return 0;
}
