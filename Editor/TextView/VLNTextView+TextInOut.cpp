// How text enters and leaves the editor: plain text, markup and styled text
// in; plain text, markup, HTML and RTF out. The clean-up of styled text from
// elsewhere is a text rule (VLNTextRules+Cleanup.cpp).
#include "Editor/TextView/VLNEditorServices.hpp"
#include "Editor/TextView/VLNTextView.hpp"

#include "Platform/Foundation/Services/Bundle.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Platform/Text/Color.hpp"
#include "Platform/Text/Font.hpp"
#include "Platform/Text/RTFWriter.hpp"
#include "Platform/Text/TextStorage.hpp"
#include "Toolkit/Alerts/NYXAlertView.hpp"
#include "Toolkit/Text/NSAttributedString+NYXAdditions_Markup.hpp"
#include "Toolkit/Text/NSAttributedString+NYXAdditions_Styles.hpp"
#include "Toolkit/Text/NSString+NYXAdditions_Markup.hpp"

#include <new>
#include <stdexcept>

// ---- loading

void VLNTextView::setText(const std::optional<ns::String>& text) {
    // Only text carrying the tag is read as markup; untagged or absent text goes in as plain.
    if (text && NSString_NYXAdditions::isZVMarkdownByTag(*text)) {
        setTextWithZVMarkdown(text);
    } else {
        setTextWithPlain(text);
    }
}

// The qualified call passes by this class's setText, which would send plain text straight back
// here.
void VLNTextView::setTextWithPlain(const std::optional<ns::String>& text) { ui::TextView::setText(text); }

// Returns false when there is no markup, and then the view is unchanged.
bool VLNTextView::setTextWithZVMarkdown(const std::optional<ns::String>& markup) {
    if (!markup) return false;
    ns::Dictionary attributes;
    if (auto font = getBaseFont()) attributes[ns::FontAttributeName] = font;
    // The body without its tag goes before the styled text is copied in, so
    // that a long text is held no more than twice besides the markup.
    std::optional<ns::AttributedString> styled;
    {
        // If the removal yields nothing, the markup is used whole, so this method can also be
        // called directly with untagged markup.
        const ns::String body = NSString_NYXAdditions::removeZVMarkdownTag(*markup).value_or(*markup);
        styled = NSString_NYXAdditions::markdownToStyledTextWithAttributes(body, attributes);
    }
    setAttributedText(*styled);
    return true;
}

void VLNTextView::setAttributedText_withBaseFont(const ns::AttributedString& text, const ui::FontPtr& baseFont) {
    setAttributedText(text);
    pBaseFont = baseFont;
    // Runs last, when the new text and its base font are both in place.
    restyleTextWithUserSettings();
}

// ---- handing out

bool VLNTextView::isStyledText() const {
    // Without a base font there is nothing to measure styles against, and the text counts as
    // unstyled.
    if (!pBaseFont) return false;
    return NSAttributedString_NYXAdditions::isStyledText(attributedText(), *pBaseFont);
}

ns::String VLNTextView::getZVMarkdown() const {
    // The font from the user's settings stands in when the view has no base font; it must not be
    // null, since it is dereferenced below.
    const auto font = pBaseFont ? pBaseFont : getUserSettingsBaseFont();
    return NSAttributedString_NYXAdditions::styledTextToZVMarkdown(attributedText(), *font);
}

ns::String VLNTextView::getHTMLWithTitle(const ns::String& title) const {
    const auto font = pBaseFont ? pBaseFont : getUserSettingsBaseFont();
    return NSAttributedString_NYXAdditions::styledTextToHTMLWithTitle_andBaseFont(*textStorage(), title, *font);
}

std::optional<ns::Data> VLNTextView::getRTF() const {
    // Works on a cleaned copy, so the text in the view stays as it is.
    const auto cleaned = cleanupAttributedStringForZV(attributedText());
    ns::String problem;
    try {
        // A successful conversion leaves here, so everything below the handlers runs only after a
        // failure. Exceptions other than the two caught pass on to the caller.
        return ns::Data::fromString(ui::RTFWriter::documentFromAttributedString(cleaned, rtfColorTable()));
    } catch (const std::bad_alloc&) {
        problem = u"The text is too large to be converted.";
    } catch (const std::length_error&) {
        problem = u"The text is too large to be converted.";
    }
    const ns::String title =
        ns::Bundle::mainBundle()->localizedStringForKey_value_table(u"VLN_ConversionError_RTF_Title", std::nullopt, std::nullopt);
    NYXAlertView::showSimpleWithTitle_message_withCompletion(title, problem, nullptr);
    // The alert is for the user; the empty result tells the caller that there is no data to hand
    // on.
    return std::nullopt;
}

// ---- clean-up

const ui::RTFColorTable& VLNTextView::rtfColorTable() { return VLNTextRules::rtfColorTable(); }

ns::MutableAttributedString VLNTextView::cleanupAttributedStringForZV(const ns::AttributedString& text) {
    return VLNTextRules::cleanupAttributedStringForZV(text);
}

ns::MutableAttributedString VLNTextView::correctViewColor(const ns::AttributedString& text) {
    ns::MutableAttributedString copy(text);
    // Without a text colour from the app shell the copy goes back unchanged; otherwise the colour
    // covers all of it, replacing any foreground colour there.
    if (auto color = VLNEditorServices::appShell().pTextViewTextColor())
        NSMutableAttributedString_NYXAdditions::applyAttributes_atRange(copy, {{ns::ForegroundColorAttributeName, color}},
                                                                        {0, copy.length()});
    return copy;
}

ns::MutableAttributedString VLNTextView::cleanupAttributedStringForZVWithViewColor(const ns::AttributedString& text) {
    // The clean-up goes first, so that the view's colour has the last word over any colour it
    // leaves.
    return correctViewColor(cleanupAttributedStringForZV(text));
}
