// The bracket panel: the pair list by language and region, the rows, the
// region of interest (the sentence at the caret) and the wrapping.
#include "Accessory/Panels/VLNAccessoryBracketViewController.hpp"

#include "Accessory/Bar/VLNAccessoryViewController.hpp"
#include "Accessory/Panels/VLNAccessoryPanelTexts.hpp"
#include "Dictionary/Facade/VLNDictionary.hpp"
#include "Editor/TextView/VLNTextView.hpp"
#include "Platform/Foundation/Runtime/NotificationCenter.hpp"
#include "Platform/Foundation/Services/Bundle.hpp"
#include "Platform/Foundation/Text/Locale.hpp"
#include "Platform/UI/ScrollView.hpp"
#include "Toolkit/Additions/UIColor+NYXAdditions.hpp"
#include "Toolkit/Text/NSString+NYXAdditions_Ranges.hpp"
#include "Toolkit/UIDevice+NYXAdditions.hpp"

#include <algorithm>
#include <cmath>

namespace charRows = VLNAccessoryCharacterRows;

namespace {

// VLNTextViewHighlightTypeFrame
constexpr ns::UInteger kHighlightFrame = 0;
// A phone cell is one 40-point button plus the fixed 50-point gap behind it, which gives the 90
// used to work out how many cells fit in a row. Keep the three values in step; on the pad the gaps
// are flexible, so there 90 only decides the count.
constexpr double kCellWidth = 90;
constexpr double kButtonWidth = 40;
constexpr double kPhoneSpace = 50;

// The text is both what the button shows and the key voiceOverKey compares exactly, dots and
// spaces included. That is why the guillemets with three dots and the spaced ones with a single
// dot need entries of their own.
struct Pair {
    const char16_t* text;
    const char16_t* voiceOver;
};

// Every pair the panel knows, with its VoiceOver key.
const Pair kPairs[] = {
    {u"\"...\"", u"VLN_VO_DoubleQuotation_Label"},
    {u"'...'", u"VLN_VO_SingleQuotation_Label"},
    {u"\u201D...\u201D", u"VLN_VO_TypographicQuotUp_Label"},
    {u"\u201E...\u201C", u"VLN_VO_TypographicQuotDownUp_Label"},
    {u"\u00AB...\u00BB", u"VLN_VO_GuillemetsOuter_Label"},
    {u"\u00BB...\u00AB", u"VLN_VO_GuillemetsInner_Label"},
    {u"(...)", u"VLN_VO_Parenthesis_Label"},
    {u"{...}", u"VLN_VO_CurlyBrackets_Label"},
    {u"[...]", u"VLN_VO_SquareBrackets_Label"},
    {u"\u2013 . \u2013", u"VLN_VO_DashBrackets_Label"},
    {u"<...>", u"VLN_VO_AngleBrackets_Label"},
    {u"\u2605 . \u2605", u"VLN_VO_StarBrackets_Label"},
    {u"\u00BF...?", u"VLN_VO_SpanishQuestion_Label"},
    {u"\u00A1...!", u"VLN_VO_SpanishExclamation_Label"},
    {u"\u00AB . \u00BB", u"VLN_VO_GuillemetsOuter_Label"},
    {u"\u201C...\u201D", u"VLN_VO_TurkishQuotUp_Label"},
    {u"\u201E...\u201D", u"VLN_VO_TypographicQuotDownUp_Label"},
    {u"\u2018...\u2019", u"VLN_VO_TypographicSingleQuote_Label"},
    {u"\u2019...\u2019", u"VLN_VO_SwedishSingleQuote_Label"},
    {u"\u300C...\u300D", u"VLN_VO_CornerBrackets_Label"},
    {u"\u300E...\u300F", u"VLN_VO_WhiteCornerBrackets_Label"},
    {u"\u300A...\u300B", u"VLN_VO_DoubleAngleQuotes_Label"},
    {u"\u00BB...\u00BB", u"VLN_VO_NordicGuillemets"},
    {u"\u201A...\u2019", u"VLN_VO_PolishSingleQuotes"},
    {u"\u2015 ...", u"VLN_VO_QuotationDash"},
    {u"\u201D...\u201C", u"VLN_VO_ArabicQuotUp"},
};

// What remains of the quotation dash entry once its dots are removed: the dash and one space.
// partsOfPair compares against it to spot the one entry that must not be split in half.
const ns::String kQuotationDashPart = u"\u2015 ";

// Pairs inserted behind '...' in this order when one of their fragments
// is active; `swiss` is the extra condition "_DE" with a Swiss locale.
struct Insertion {
    // One row adds all its pairs, in order, as soon as a single fragment matches an active
    // language id.
    std::vector<const char16_t*> pairs;
    std::vector<const char16_t*> fragments;
    // The Swiss condition widens the fragment test and does not narrow it: a row with no matching
    // fragment can still hold through it.
    enum { None, GermanOutsideSwitzerland, GermanInSwitzerland } swiss = None;
};

// Row order is display order, because pairTexts walks the table from top to bottom. A fragment may
// stand in several rows: an active id with _CZ brings in both the low-high quotes and the inward
// guillemets. Each pair stands in one row and is absent from the base list, so no pair shows up
// twice.
const std::vector<Insertion>& insertions() {
    static const std::vector<Insertion> table = {
        {{u"\u201D...\u201D"}, {u"_US", u"_CA", u"pt_", u"_SE", u"_FI"}},
        {{u"\u00AB . \u00BB"}, {u"fr_"}},
        {{u"\u201E...\u201C"}, {u"_DE", u"_CZ"}},
        {{u"\u00BB...\u00AB"}, {u"_DK", u"_HU", u"_CZ"}, Insertion::GermanOutsideSwitzerland},
        {{u"\u300C...\u300D", u"\u300E...\u300F", u"\u300A...\u300B"}, {u"_KR"}},
        {{u"\u201C...\u201D"}, {u"_TR", u"_GB", u"_SG", u"_IN", u"_KR", u"es_", u"_GR", u"_VN", u"hi"}},
        {{u"\u00AB...\u00BB"}, {u"_CH", u"es_", u"_IT", u"_NO", u"_RU", u"_GR", u"ar"}, Insertion::GermanInSwitzerland},
        {{u"\u201D...\u201C"}, {u"ar"}},
        {{u"\u2015 ..."}, {u"_GR"}},
        {{u"\u201E...\u201D"}, {u"_NL", u"_PL", u"_HU"}},
        {{u"\u2018...\u2019"}, {u"_GB", u"_AU", u"_TR", u"_IN", u"_NO", u"_SG", u"_KR", u"es_", u"hi"}},
        {{u"\u00BB...\u00BB"}, {u"_SE", u"_FI"}},
        {{u"\u2019...\u2019"}, {u"_SE", u"_FI", u"_HU"}},
        {{u"\u201A...\u2019"}, {u"_PL"}},
    };
    return table;
}

using VLNAccessoryPanelTexts::localized;

}  // namespace

const ns::String& VLNAccessoryBracketViewController::spacer() {
    static const ns::String filler(u"\u00A0\u00A0\u00A0\u00A0");
    return filler;
}

// The action is registered under the same string that buildBracketTable gives its buttons, so both
// must change together for a tap to arrive here.
VLNAccessoryBracketViewController::VLNAccessoryBracketViewController()
    : VLNAccessoryCharacterPanel(u"VLNAccessoryBracketView", u"EDIT_Bracket") {
    registerAction(u"buttonActionBracket:", &VLNAccessoryBracketViewController::buttonActionBracket);
}

double VLNAccessoryBracketViewController::getWidthLimitFor(double width) { return std::min(width, cWidthLimit); }

// ---- region of interest ---------------------------------------------------------------------

bool VLNAccessoryBracketViewController::updateROI() {
    // Without a text view the stored region stays as it was and the result is false, meaning
    // unchanged.
    auto textView = pTextView();
    if (!textView) return false;
    const ns::Range old = pROI;
    const ns::Range selection = textView->selectedRange();
    textView->clearHighlights();
    ns::Range region = selection;
    // Only a bare caret is widened to a sentence; a real selection is taken as it stands. If no
    // word or no sentence is found, the region remains the empty caret range.
    if (selection.length == 0) {
        const ns::String text = textView->text();
        const ns::Range word = NSString_NYXAdditions::nearestWordRangeAt(text, selection);
        if (!word.isNotFound()) {
            const ns::Range sentence = NSString_NYXAdditions::sentenceRangeAt(text, word);
            if (!sentence.isNotFound()) region = sentence;
        }
    }
    // The nearest word can belong to a sentence that does not contain the caret. Then the region
    // falls back to the caret and nothing is highlighted, so a tap cannot wrap a sentence the user
    // is not in. The end counts as inside: for a region at 10 with length 5, a caret at 15 is
    // accepted and one at 16 is not.
    if (selection.location < region.location || selection.location > region.location + region.length) {
        region = selection;
    } else {
        textView->showHighlight_withColor_atRange_clear_fadeOut(
            kHighlightFrame, UIColor_NYXAdditions::colorWithIntegerRed_green_blue_alpha(20, 110, 250, 210), region, true, false);
    }
    pROI = region;
    textView->scrollPOIToVisible_withRange(selection.location, region);
    // True only when the region moved or changed its length compared with the one held before the
    // call.
    return old.location != pROI.location || old.length != pROI.length;
}

// ---- the pair list ---------------------------------------------------------------------------

std::vector<ns::String> VLNAccessoryBracketViewController::pairTexts(const std::function<bool(const ns::String&)>& active,
                                                                     const ns::String& localeIdentifier) {
    std::vector<ns::String> list = {u"\"...\"", u"'...'", u"(...)", u"[...]", u"{...}",
                                    u"\u2013 . \u2013", u"<...>", u"\u2605 . \u2605"};
    // Index 5 is the place right behind the curly brackets, so the Spanish marks come before the
    // dashes. This has to happen before the iterator below is taken, since inserting into a vector
    // can invalidate it.
    if (active(u"es_")) {
        list.insert(list.begin() + 5, ns::String(u"\u00BF...?"));
        list.insert(list.begin() + 6, ns::String(u"\u00A1...!"));
    }
    // Only an identifier that ends in _CH counts as Swiss, whatever language stands before it.
    const bool swissLocale = localeIdentifier.hasSuffix(u"_CH");
    // The insertion point starts behind the two straight quotes. With just an _US language active,
    // the list begins with the double quotes, the single quotes, the typographic upper quotes and
    // then the parentheses.
    auto at = list.begin() + 2;
    for (const auto& insertion : insertions()) {
        bool holds = std::any_of(insertion.fragments.begin(), insertion.fragments.end(),
                                 [&](const char16_t* fragment) { return active(ns::String(fragment)); });
        // German picks its guillemets by the device's region: with _DE active, a de_DE locale adds
        // the inward pair and de_CH the outward pair through the next line. Another matching
        // fragment can still add the other one.
        if (insertion.swiss == Insertion::GermanOutsideSwitzerland) holds = holds || (active(u"_DE") && !swissLocale);
        if (insertion.swiss == Insertion::GermanInSwitzerland) holds = holds || (active(u"_DE") && swissLocale);
        if (!holds) continue;
        // insert returns the position of the new element in the possibly reallocated vector.
        // Taking it over keeps the iterator valid, and stepping one further puts the next pair
        // behind this one instead of in front of it.
        for (const auto* pair : insertion.pairs) at = list.insert(at, ns::String(pair)) + 1;
    }
    return list;
}

// An exact search that gives an empty key for any text not in the table; buildBracketTable turns
// that into an empty label without trying to localize it.
ns::String VLNAccessoryBracketViewController::voiceOverKey(const ns::String& pair) {
    for (const auto& known : kPairs)
        if (pair == ns::String(known.text)) return known.voiceOver;
    return ns::String();
}

// Removes the dots and cuts the rest in half, so both parts have the same length. The parentheses
// leave two characters and give one each; the spaced dashes leave dash, space, space, dash and
// give "dash space" and "space dash". The quotation dash is the exception: its g of 2 is the full
// length, so both parts are the whole dash with its space, where halving would have split the two.
std::pair<ns::String, ns::String> VLNAccessoryBracketViewController::partsOfPair(const ns::String& pair) {
    const ns::String rest = pair.stringByReplacingOccurrencesOfString_withString(u".", u"");
    const ns::Integer g = rest == kQuotationDashPart ? 2 : rest.length() / 2;
    return {rest.substringToIndex(g), rest.substringFromIndex(rest.length() - g)};
}

// ---- content ---------------------------------------------------------------------------------

void VLNAccessoryBracketViewController::addViewContent() {
    charRows::fillPanel(*view(), *pScrollView);
    const double width = pScrollView->bounds().width();
    // Rows are rebuilt only after a width or theme change, or when there are none yet. Clearing
    // the content is what makes the emptiness test below build them again; otherwise the existing
    // buttons are kept and only the sizes are adjusted.
    if (width != pContentWidth || pThemeChanged) {
        charRows::clearContent(*pContentView);
        pThemeChanged = false;
    }
    if (pContentView->subviews().empty()) buildBracketTable(width);
    auto bar = pAccessoryViewController();
    if (bar && pContentHeight < pScrollView->bounds().height()) bar->resizeKeyboardPopover(ui::Size{width, pContentHeight});
    charRows::sizeContent(*pContentView, *pScrollView, pContentHeight);
    if (bar && view()->frame().height() > pContentHeight) bar->resizeKeyboardPopover(pContentView->frame().size);
    pContentWidth = pScrollView->superview() ? pScrollView->superview()->bounds().width() : width;
}

void VLNAccessoryBracketViewController::buildBracketTable(double width) {
    // loadView creates pContentView, so the view is asked for before the content frame is set.
    view();
    const bool pad = UIDevice_NYXAdditions::isPadInterface();
    auto dictionary = VLNDictionary::getInstance();
    pEntries = pairTexts([&](const ns::String& fragment) { return dictionary->hasActiveLanguage(fragment); },
                         ns::Locale::currentLocale().localeIdentifier());
    // A 320-point phone panel gives floor(319 / 90) = 3 cells, and a 420-point pad panel floor(390
    // / 90) = 4. The lower bound of 0 catches widths smaller than the margin.
    pCellsPerRow = std::max<ns::Integer>(0, static_cast<ns::Integer>(std::floor((width - (pad ? 30 : 1)) / kCellWidth)));
    charRows::fillLastRow(pEntries, pCellsPerRow, spacer());
    const ns::Integer rowTotal = charRows::rowCount(static_cast<ns::Integer>(pEntries.size()), pCellsPerRow);
    pContentHeight = static_cast<double>(rowTotal) * charRows::cRowHeight + (pad ? 10 : 0);
    pContentView->setFrame(ui::MakeRect(0, 0, width, pContentHeight));
    // When not even one cell fits, the loop still places one entry per row, while pCellsPerRow
    // keeps the 0 for the row count and the JSON.
    const ns::Integer perRow = pCellsPerRow > 0 ? pCellsPerRow : 1;
    // shared_from_this needs the panel to be owned by a shared_ptr already, so this cannot run
    // from a constructor.
    auto self = shared_from_this();
    for (ns::Integer row = 0; row < rowTotal; ++row) {
        auto toolbar = charRows::addRow(*pContentView, row, width, pad ? 5 : 0);
        // Flexible space at both ends of the row centres the buttons between them.
        std::vector<ui::BarButtonItemPtr> items{ui::BarButtonItem::flexibleSpace()};
        for (ns::Integer column = 0; column < perRow; ++column) {
            const auto index = static_cast<size_t>(row * perRow + column);
            if (index >= pEntries.size()) break;
            if (column > 0) items.push_back(pad ? ui::BarButtonItem::flexibleSpace() : ui::BarButtonItem::fixedSpace(kPhoneSpace));
            // The title is the only thing that carries the pair to the tap handler, which reads it
            // back from the item. Changing the shown text therefore changes what is inserted.
            auto item = ui::BarButtonItem::initWithTitle_style_target_action(pEntries[index], ui::BarButtonItemStyle::Plain, self,
                                                                            ns::String(u"buttonActionBracket:"));
            item->setWidth(kButtonWidth);
            const ns::String key = voiceOverKey(pEntries[index]);
            item->setAccessibilityLabel(key.isEmpty() ? ns::String() : localized(key));
            items.push_back(item);
        }
        items.push_back(ui::BarButtonItem::flexibleSpace());
        toolbar->setItems(items);
    }
}

// ---- wrapping --------------------------------------------------------------------------------

void VLNAccessoryBracketViewController::buttonActionBracket(const ns::ObjectPtr& sender) {
    auto item = std::dynamic_pointer_cast<ui::BarButtonItem>(sender);
    // The fillers of the last row are real buttons with the same action, so a tap on one has to be
    // dropped here, before anything is inserted or counted.
    if (!item || !item->title() || *item->title() == spacer()) return;
    wrapWithPair(*item->title());
    incrementGA_UsageCount();
    if (auto bar = pAccessoryViewController()) bar->closeKeyboardPopover();
}

void VLNAccessoryBracketViewController::wrapWithPair(const ns::String& pair) {
    auto textView = pTextView();
    if (!textView) return;
    const auto [opening, closing] = partsOfPair(pair);
    const ns::Integer g = opening.length();
    const ns::Range selection = textView->selectedRange();
    // The stored region is used only while the selection still starts inside it or at its end;
    // otherwise just the current selection is wrapped.
    const bool inRegion = !pROI.isNotFound() && pROI.location <= selection.location &&
                          selection.location <= pROI.location + pROI.length;
    const ns::Range target = inRegion ? pROI : selection;
    // A zero-length range inserts without removing text. The opening goes in first, which shifts
    // the target by g and is why the closing position below adds g: wrapping 5 characters at 10 in
    // parentheses puts the closing one at 16.
    textView->replaceRange_withString_moveCursor({target.location, 0}, opening, VLNTextViewCursorMoveNone);
    textView->copyAttributesFrom_to(target.location + 1, {target.location, 1});
    textView->replaceRange_withString_moveCursor({target.location + g + target.length, 0}, closing,
                                                 VLNTextViewCursorMoveBehindInsertion);
    // With nothing to wrap, the caret stands behind the closing part. Both parts are g long, so
    // going back g lands between them: for parentheses at 10 the caret goes from 12 to 11.
    if (target.length == 0) {
        const ns::Range caret = textView->selectedRange();
        textView->setSelectedRange({caret.location - g, 0});
    }
}

std::vector<std::string> VLNAccessoryBracketViewController::panelJSONMembers() const {
    std::vector<ns::String> inserts;
    for (const auto& entry : pEntries) {
        // The filler is passed on whole, as partsOfPair would split its four spaces into two
        // halves.
        if (entry == spacer()) {
            inserts.push_back(entry);
            continue;
        }
        const auto [opening, closing] = partsOfPair(entry);
        // Rebuilt from the parts with three dots between them, so entries shown with a single dot
        // also come out with three.
        inserts.push_back(opening.stringByAppendingString(u"...").stringByAppendingString(closing));
    }
    return {charRows::entriesMember(pEntries, inserts),
            "  \"per_row\": " + std::to_string(pCellsPerRow),
            "  \"rows\": " + std::to_string(charRows::rowCount(static_cast<ns::Integer>(pEntries.size()), pCellsPerRow)),
            "  \"content_height\": " + charRows::number(pContentHeight)};
}
