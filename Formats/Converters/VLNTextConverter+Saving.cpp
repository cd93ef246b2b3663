// The bytes a save writes: the text in the kept or chosen encoding with that
// encoding's line ends and byte-order mark, or the note markup.
#include "Formats/Converters/VLNEditorStyles.hpp"
#include "Formats/Converters/VLNTextConverter.hpp"

#include "Editor/Store/VLNDocument.hpp"
#include "Editor/Store/VLNRemoteDocument.hpp"
#include "Editor/Store/VLNSavingEncoding.hpp"
#include "Formats/Converters/MarkupRewriting.hpp"
#include "Platform/Foundation/Services/UserDefaults.hpp"
#include "Platform/Foundation/Text/StringEncoding.hpp"
#include "Platform/Foundation/Text/UTF8.hpp"
#include "Toolkit/Text/NSAttributedString+NYXAdditions_Markup.hpp"
#include "Toolkit/Text/NSAttributedString+NYXAdditions_Styles.hpp"

namespace {

// How the saved text ends its lines in an encoding.
enum class LineEnds { LineFeed, CarriageReturn, CarriageReturnLineFeed };

bool isUnicodeOfStatedOrder(ns::StringEncoding encoding) {
    return encoding == ns::UTF16StringEncoding || static_cast<ns::UInteger>(encoding) > 0x900000FF;
}

LineEnds lineEndsForEncoding(ns::StringEncoding encoding) {
    if (encoding == ns::MacOSRomanStringEncoding) return LineEnds::CarriageReturn;
    if (encoding == ns::UTF8StringEncoding || isUnicodeOfStatedOrder(encoding)) return LineEnds::LineFeed;
    return LineEnds::CarriageReturnLineFeed;
}

// The byte-order mark and the text as UTF-8, with each unpaired surrogate
// as "?" (the lossy conversion's), encoded straight from the document's
// string: a copy of a long text costs a page fault every 4 KiB of it.
std::optional<ns::Data> markedUTF8(const ns::String& text) {
    // The text's bytes go after the mark, in room sized for both at once.
    std::vector<std::uint8_t> bytes{0xEF, 0xBB, 0xBF};
    if (!ns::utf8::encodeAfter(text.view(), bytes, U'?')) return std::nullopt;
    return ns::Data(std::move(bytes));
}

}  // namespace

ns::String VLNTextConverter::lineEndForSavingEncoding(ns::StringEncoding encoding) {
    switch (lineEndsForEncoding(encoding)) {
    case LineEnds::CarriageReturn: return u"\r";
    case LineEnds::CarriageReturnLineFeed: return u"\r\n";
    case LineEnds::LineFeed: break;
    }
    return u"\n";
}

std::optional<ns::String> VLNTextConverter::textForSaving() const {
    if (!pAttributed_) return std::nullopt;
    if (auto markup = markupForSaving()) return markup;
    return pAttributed_->string();
}

std::optional<ns::String> VLNTextConverter::markupForSaving() const {
    const auto baseFont = VLNEditorStyles::getUserSettingsBaseFont();
    if (NSAttributedString_NYXAdditions::isStyledText(*pAttributed_, *baseFont))
        return NSAttributedString_NYXAdditions::styledTextToZVMarkdown(*pAttributed_, *baseFont);
    return std::nullopt;
}

ns::StringEncoding VLNTextConverter::encodingForSaving(std::optional<ns::UInteger> remembered, bool keepEncoding,
                                                     ns::Integer destination) {
    if (keepEncoding && remembered && *remembered != 0) return static_cast<ns::StringEncoding>(*remembered);
    switch (destination) {
    case 1: return ns::UTF16StringEncoding;
    case 2: return ns::WindowsCP1252StringEncoding;
    case 3: return ns::MacOSRomanStringEncoding;
    default: return ns::UTF8StringEncoding;
    }
}

ns::StringEncoding VLNTextConverter::getEncodingForRemoteSaving_rememberedEncoding(std::optional<ns::UInteger> remembered) {
    auto defaults = ns::UserDefaults::standardUserDefaults();
    // Unregistered, the setting has its default: keep.
    const bool keep = defaults->objectForKey(VLN_Settings_KeepEncoding).isNil() || defaults->boolForKey(VLN_Settings_KeepEncoding);
    return encodingForSaving(remembered, keep, defaults->integerForKey(VLN_Settings_Destination));
}

ns::StringEncoding VLNTextConverter::getEncodingForRemoteSaving(const std::shared_ptr<VLNDocument>& document) {
    auto remote = document ? document->pRemoteDocument() : nullptr;
    return getEncodingForRemoteSaving_rememberedEncoding(remote ? remote->pEncoding() : std::nullopt);
}

std::optional<ns::Data> VLNTextConverter::getDataForRemoteSaving_withEncoding(ns::StringEncoding encoding) {
    if (!pAttributed_) return std::nullopt;
    // A plain text is read where the converter keeps it, not copied first.
    const auto markup = markupForSaving();
    return savingBytesForText_encoding(markup ? *markup : pAttributed_->string(), encoding);
}

std::optional<ns::Data> VLNTextConverter::savingBytesForText_encoding(const ns::String& text, ns::StringEncoding encoding) {
    // The text is copied at most once, where its line ends change: a whole
    // document's copy costs a page fault every 4 KiB of fresh memory.
    std::u16string units;
    switch (lineEndsForEncoding(encoding)) {
    case LineEnds::CarriageReturn: units = MarkupRewriting::replaceAll(text.utf16(), u"\n", u"\r"); break;
    case LineEnds::CarriageReturnLineFeed: units = MarkupRewriting::replaceAll(text.utf16(), u"\n", u"\r\n"); break;
    case LineEnds::LineFeed:
        // The lines end as they do in the document: no copy of the text.
        if (encoding == ns::UTF8StringEncoding) return markedUTF8(text);
        return text.dataUsingEncoding_allowLossyConversion(encoding, true);
    }
    return ns::String(std::move(units)).dataUsingEncoding_allowLossyConversion(encoding, true);
}

// Strict, unlike the bytes for an encoding a caller names: characters the
// document's own encoding lacks make the file UTF-8 (then remembered as its
// encoding) rather than vanish.
std::optional<ns::Data> VLNTextConverter::getDataForRemoteSaving(const std::shared_ptr<VLNDocument>& document) {
    if (!pAttributed_) return std::nullopt;
    const auto markup = markupForSaving();
    const ns::String& text = markup ? *markup : pAttributed_->string();
    return savingBytesForText_encoding(text, VLNSavingEncoding::encodingForText_chosen_document(text, getEncodingForRemoteSaving(document), document));
}

std::optional<ns::Data> VLNTextConverter::getTXTContentFor(const std::shared_ptr<VLNDocument>& document) {
    if (!pAttributed_) return std::nullopt;
    return getDataForRemoteSaving(document);
}

std::optional<ns::Data> VLNTextConverter::getDataForEvernote() {
    if (!pAttributed_) return std::nullopt;
    auto enml = convertFromAttributed(pAttributed_);
    if (!enml) return std::nullopt;
    return enml->dataUsingEncoding_allowLossyConversion(ns::UTF8StringEncoding, true);
}

std::optional<ns::Data> VLNTextConverter::getENML2ContentFor(const std::shared_ptr<VLNDocument>&) {
    if (!pAttributed_) return std::nullopt;
    return getDataForEvernote();
}

ns::Range VLNTextConverter::unrepresentableRangeForEncoding(ns::StringEncoding encoding) const {
    if (!pAttributed_) return ns::Range::none();
    const ns::String& text = pAttributed_->string();
    if (text.canBeConvertedToEncoding(encoding)) return ns::Range::none();
    ns::Range found = ns::Range::none();
    for (ns::Integer at = 0; at < text.length();) {
        const ns::Range character = text.rangeOfComposedCharacterSequenceAtIndex(at);
        const bool representable = text.substringWithRange(character).canBeConvertedToEncoding(encoding);
        if (!representable && found.isNotFound()) found = character;
        else if (!representable) found.length = character.max() - found.location;
        else if (!found.isNotFound()) break;
        at = character.max();
    }
    return found;
}
