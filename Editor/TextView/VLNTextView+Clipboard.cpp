// The editor's clipboard: every copy and cut also puts the selection's
// markup on the general pasteboard under a private type, so that a paste
// inside the app keeps the styles while other apps take the standard
// representations. Pasted markup is outside input (any app may write the
// type): it goes through the same reader as files, and a paste too large for
// the editor is refused.
#include "Editor/TextView/VLNTextView.hpp"

#include "Platform/Foundation/Values/Log.hpp"
#include "Platform/Foundation/Text/UTF8.hpp"
#include "Platform/Text/TextStorage.hpp"
#include "Platform/UI/Pasteboard.hpp"
#include "Platform/UI/RichTextCodec.hpp"
#include "Toolkit/Text/NSAttributedString+NYXAdditions_Markup.hpp"
#include "Toolkit/Text/NSString+NYXAdditions_Markup.hpp"

namespace {

// Strings longer than this are shortened in the pasteboard's diagnostic log.
constexpr ns::Integer kDebugStringLength = 30;

// The first usable markup of the pasteboard: items whose value is not UTF-8
// are skipped; one larger than the editor takes refuses the paste.
std::optional<ns::String> pasteboardMarkup(bool* refused) {
    *refused = false;
    for (const auto& item : ui::Pasteboard::generalPasteboard()->items()) {
        const ns::Id value = item.objectForKey(VLNTextView::cMarkdownPasteboardType);
        std::string_view bytes;
        std::string held;
        if (const auto* data = value.data()) {
            bytes = data->asStringView();
        } else if (const auto* string = value.string()) {
            held = string->UTF8String();
            bytes = held;
        } else {
            continue;
        }
        if (bytes.size() > static_cast<std::size_t>(VLNTextView::cLargestPaste)) {
            ns::Log(u"Paste refused: %ld bytes of markup are more than the editor takes", static_cast<long>(bytes.size()));
            *refused = true;
            return std::nullopt;
        }
        if (ns::utf8::isValid(bytes)) return ns::String(bytes);
    }
    return std::nullopt;
}

// Replaces the selection with the styled text of the markup, undoably.
void insertMarkup(VLNTextView& view, ns::String markup) {
    const ns::Range selection = view.selectedRange();
    // A pasted heading starts a line of its own.
    if (markup.hasPrefix(u"#") && view.rangeOfLineAtCharacterPosition(selection.location).location != selection.location)
        markup = ns::String(u"\n").stringByAppendingString(markup);
    const auto font = view.getBaseFont() ? view.getBaseFont() : VLNTextView::getUserSettingsBaseFont();
    const auto styled = NSString_NYXAdditions::markdownToStyledTextWithAttributes(markup, {{ns::FontAttributeName, font}});
    view.replaceRange_withAttributedString_moveCursor(selection, styled, VLNTextViewCursorMoveBehindInsertion);
}

// A representation that a registered codec reads (RTF once the codec is registered).
bool pasteboardHasRichText() {
    auto board = ui::Pasteboard::generalPasteboard();
    for (const auto& codec : ui::RichTextCodecRegistry::codecs())
        if (board->containsPasteboardTypes({codec->pasteboardType()})) return true;
    return false;
}

}  // namespace

const ns::String VLNTextView::cMarkdownPasteboardType = u"org.velmora.pindle.markdown";

void VLNTextView::copy(const ns::ObjectPtr& sender) {
    ui::TextView::copy(sender);
    if (!cutting_) copyMarkdownToPasteboard_clearPasteboard(std::nullopt, false);
}

void VLNTextView::cut(const ns::ObjectPtr& sender) {
    const ns::Range selection = selectedRange();
    std::optional<ns::AttributedString> removed;
    if (selection.length > 0 && selection.max() <= textStorage()->length())
        removed = textStorage()->attributedSubstringFromRange(selection);
    cutting_ = true;
    ui::TextView::cut(sender);
    cutting_ = false;
    if (removed) copyMarkdownToPasteboard_clearPasteboard(removed, false);
}

void VLNTextView::copyAll() {
    ui::Pasteboard::generalPasteboard()->setString(text());
    copyMarkdownToPasteboard_clearPasteboard(ns::AttributedString(*textStorage()), false);
}

void VLNTextView::copyMarkdownToPasteboard_clearPasteboard(const std::optional<ns::AttributedString>& text, bool clear) {
    std::optional<ns::AttributedString> copied = text;
    if (!copied) {
        const ns::Range selection = selectedRange();
        if (selection.length == 0 || selection.max() > textStorage()->length()) return;
        copied = textStorage()->attributedSubstringFromRange(selection);
    }
    const auto font = getBaseFont() ? getBaseFont() : getUserSettingsBaseFont();
    const ns::String markup = NSAttributedString_NYXAdditions::styledTextToZVMarkdown(*copied, *font);
    const ns::String body = NSString_NYXAdditions::removeZVMarkdownTag(markup).value_or(markup);
    ui::PasteboardItem item;
    item.setObject_forKey(ns::Data::fromString(body.UTF8String()), cMarkdownPasteboardType);
    auto board = ui::Pasteboard::generalPasteboard();
    if (clear) {
        board->setItems({item});
    } else {
        board->addItems({item});
    }
}

void VLNTextView::paste(const ns::ObjectPtr& sender) {
    bool refused = false;
    auto markup = pasteboardMarkup(&refused);
    if (refused) return;
    if (markup && selectedRange().location != ns::NotFound) return insertMarkup(*this, *markup);
    // Rich text of another app goes in through its codec, which cleans it
    // into the editor's styles; anything else is pasted as plain text.
    if (!allowsEditingTextAttributes() || !pasteboardHasRichText()) prepareStandardPasteboardForPaste();
    ui::TextView::paste(sender);
}

bool VLNTextView::pasteMarkdownFromPasteboard() {
    const ns::Range selection = selectedRange();
    if (selection.location == ns::NotFound) return false;
    bool refused = false;
    auto markup = pasteboardMarkup(&refused);
    if (!markup) return false;
    insertMarkup(*this, *markup);
    return true;
}

bool VLNTextView::prepareStandardPasteboardForPaste() {
    auto board = ui::Pasteboard::generalPasteboard();
    board->setString(board->string().value_or(ns::String(u"")));
    return true;
}

bool VLNTextView::hasMarkdownPasteboard() {
    return ui::Pasteboard::generalPasteboard()->containsPasteboardTypes_inItemSet({cMarkdownPasteboardType}, std::nullopt);
}

void VLNTextView::debugPasteboardContent(const ns::String& label) {
    auto board = ui::Pasteboard::generalPasteboard();
    ns::Log(u"DEBUG START '%@'", label);
    const auto items = board->items();
    for (std::size_t index = 0; index < items.size(); ++index) {
        ns::String types;
        for (const auto& key : items[index].allKeys())
            types = types.length() ? types.stringByAppendingString(u", ").stringByAppendingString(key) : key;
        ns::Log(u"#%@ ID: %@", ns::Id(static_cast<ns::Integer>(index)).description(), types);
    }
    const auto strings = board->strings();
    if (!strings.empty()) {
        ns::String shown = strings.front().stringByReplacingOccurrencesOfString_withString(u"\n", u"\u2022");
        if (shown.length() > kDebugStringLength) shown = shown.substringToIndex(kDebugStringLength);
        ns::Log(u"String content: %@", shown);
    }
    if (strings.size() > 1) ns::Log(u"Strings is different: %@", strings[1]);
    ns::Log(u"DEBUG END '%@'", label);
}
