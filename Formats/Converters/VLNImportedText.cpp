// The import's text without its styles; see VLNImportedText.hpp.
#include "Formats/Converters/VLNImportedText.hpp"

#include "Formats/Converters/VLNTextConverter.hpp"
#include "Platform/Foundation/Text/UTF8.hpp"
#include "Platform/Text/HTMLReader.hpp"
#include "Platform/Text/RTFReader.hpp"
#include "Toolkit/Text/ZVMarkdownConstants.hpp"

#include <algorithm>
#include <vector>

namespace {

template <typename Char> bool rewrites(std::basic_string_view<Char> rtf) {
    constexpr Char level[] = {'\\', 'i', 'l', 'v', 'l'};
    // The control word only: prose that holds the word "highlight" has
    // nothing to rewrite, and a rewrite copies the whole text.
    constexpr Char highlight[] = {'\\', 'h', 'i', 'g', 'h', 'l', 'i', 'g', 'h', 't'};
    return rtf.find(std::basic_string_view<Char>(level, std::size(level))) != rtf.npos ||
           rtf.find(std::basic_string_view<Char>(highlight, std::size(highlight))) != rtf.npos;
}

// Whether the file's bytes are the UTF-8 the import would encode its decoded
// text in: text decoded as UTF-8 (or ASCII) from valid UTF-8 without a
// byte-order mark is those very bytes, unless they hold carriage returns,
// which decoding turns into line feeds (inside an RTF escape, "\'" and a
// line end, that changes the text read).
bool bytesAreTheText(const formats::DocumentFormatDecision& decision, std::string_view bytes) {
    const bool utf8 = decision.encoding == ns::UTF8StringEncoding || decision.encoding == ns::ASCIIStringEncoding;
    return utf8 && !bytes.starts_with("\xEF\xBB\xBF") && bytes.find('\r') == std::string_view::npos && ns::utf8::isValid(bytes);
}

}  // namespace

bool VLNRTFImportRewrites(std::u16string_view rtf) { return rewrites(rtf); }
bool VLNRTFImportRewrites(std::string_view rtf) { return rewrites(rtf); }

std::optional<ns::String> VLNImportedTextWithoutStyles(formats::DocumentFormatDecision& decision, const ns::Data& bytes) {
    const bool html = decision.format == formats::DocumentFormat::HTML;
    if ((!html && decision.format != formats::DocumentFormat::RTF) || !decision.text || bytes.length() > cVLNMaxImportBytes)
        return std::nullopt;
    // The bytes the import's reader gets: the decoded text (RTF rewritten
    // first), encoded as NYXTextConverter::attributedString encodes it; the
    // file's own bytes where they are that already.
    std::vector<std::uint8_t> encoded;
    std::string_view input = bytes.asStringView();
    if (!bytesAreTheText(decision, input) || (!html && VLNRTFImportRewrites(input))) {
        const ns::String raw = html ? std::move(*decision.text) : VLNTextConverter::rewriteRTFForImport(*decision.text);
        decision.text.reset();
        ns::utf8::encode(raw.view(), encoded, U'\uFFFD');
        input = std::string_view(reinterpret_cast<const char*>(encoded.data()), encoded.size());
    }
    decision.text.reset();
    auto text = html ? ui::HTMLReader().readText(input, nullptr) : ui::RTFReader().readText(input, nullptr);
    if (!text) return std::nullopt;
    const auto standsForAnEscape = [](char16_t unit) { return unit >= cPlaceholderStar && unit <= cPlaceholderHash; };
    if (std::any_of(text->begin(), text->end(), standsForAnEscape)) return std::nullopt;
    return ns::String(std::move(*text));
}
