// The special-characters panel: entries, rows and insertion.
#include "Accessory/Panels/VLNAccessorySpecialCharsViewController.hpp"

#include "Accessory/Bar/VLNAccessoryViewController.hpp"
#include "Accessory/Panels/VLNAccessoryPanelTexts.hpp"
#include "Editor/TextView/VLNTextView.hpp"
#include "Platform/Foundation/Runtime/NotificationCenter.hpp"
#include "Platform/Foundation/Services/Bundle.hpp"
#include "Platform/Foundation/StyledText/AttributedString.hpp"
#include "Platform/Text/Font.hpp"
#include "Platform/UI/Button.hpp"
#include "Platform/UI/ScrollView.hpp"
#include "Toolkit/UIDevice+NYXAdditions.hpp"

#include <cmath>

namespace charRows = VLNAccessoryCharacterRows;

namespace {

// Keys of localized names: these two characters look like an ordinary hyphen and space, so their
// buttons show a name, and insertionForTitle turns it back into the character.
const ns::String kHyphenKey = u"VLN_SpecialChars_NonBreakingHyphen";
const ns::String kSpaceKey = u"VLN_SpecialChars_NonBreakingSpace";

// Cell width, extra height below the rows, top offset of the rows. Headless
// buttons carry no title fonts, so the fonts of the layout are left out.
struct Layout {
    double cell, extraHeight, top;
};

Layout layout() {
    if (UIDevice_NYXAdditions::isPadInterface()) return {86, 10, 5};
    return {60, 0, 0};
}

using VLNAccessoryPanelTexts::localized;

}  // namespace

// One string per group, cut into single entries later. The heart is followed by a variation
// selector and still makes one entry, so the three strings give 13, 14 and 16 entries, 43
// together.
const std::vector<ns::String>& VLNAccessorySpecialCharsViewController::symbolStrings() {
    static const std::vector<ns::String> strings = {
        u"\u2013\u2022\u25E6\u2605\u2606\u272A\u2713\u2717\u2764\uFE0E\u2661\u2722\u261C\u261E",
        u"\u00AE\u00A9\u2117\u2122\u2120\u2026\u2116\u00B5\u2126\u2103\u2109\u00BA\u00B6\u2423",
        u"\u00D7\u00F7\u2030\u2260\u2264\u2265\u2248\u221E\u2205\u221A\u2206\u2202\u2211\u222B\u0192\uFB01",
    };
    return strings;
}

VLNAccessorySpecialCharsViewController::VLNAccessorySpecialCharsViewController()
    : VLNAccessoryCharacterPanel(u"VLNAccessorySpecialCharsView", u"EDIT_SpecialChar") {
    // Ties the selector text to the method. The plain bar items of the table name their action by
    // this same text, so both places must change together.
    registerAction(u"buttonActionSpecialChars:", &VLNAccessorySpecialCharsViewController::buttonActionSpecialChars);
}

std::vector<ns::String> VLNAccessorySpecialCharsViewController::entries() {
    std::vector<ns::String> out;
    // Cuts by composed character sequence and not by UTF-16 unit, which would split the heart from
    // its variation selector and make a button of the selector alone.
    for (const auto& symbols : symbolStrings())
        symbols.enumerateSubstringsInRange_options_usingBlock(
            {0, symbols.length()}, ns::StringEnumerationByComposedCharacterSequences,
            [&](const std::optional<ns::String>& piece, ns::Range, ns::Range, bool*) {
                if (piece) out.push_back(*piece);
            });
    // The two named entries must stay last and in this order: buildCharTableWithWidth finds them
    // by their distance from the end.
    out.push_back(localized(kHyphenKey));
    out.push_back(localized(kSpaceKey));
    return out;
}

// Compares with the names in the current language, looked up the same way as for the buttons.
// Other titles are the very text to insert.
ns::String VLNAccessorySpecialCharsViewController::insertionForTitle(const ns::String& title) {
    if (title == localized(kSpaceKey)) return ns::String(std::u16string(1, cNoBreakSpace));
    if (title == localized(kHyphenKey)) return ns::String(std::u16string(1, cNoBreakHyphen));
    return title;
}

void VLNAccessorySpecialCharsViewController::addViewContent() {
    charRows::fillPanel(*view(), *pScrollView);
    const double width = pScrollView->bounds().width();
    // Clearing the content is what brings about a rebuild, since the table is built only while the
    // content has no subviews. With the same width and theme the existing rows are kept.
    if (width != pContentWidth || pThemeChanged) {
        pThemeChanged = false;
        charRows::clearContent(*pContentView);
    }
    if (pContentView->subviews().empty()) buildCharTableWithWidth(width);
    charRows::sizeContent(*pContentView, *pScrollView, pContentHeight);
    // Asks for a smaller popover when the rows leave room to spare; when they are taller than the
    // view, no resize is asked for.
    if (view()->frame().height() > pContentHeight)
        if (auto bar = pAccessoryViewController()) bar->resizeKeyboardPopover(pContentView->frame().size);
    pContentWidth = pScrollView->superview() ? pScrollView->superview()->bounds().width() : width;
}

void VLNAccessorySpecialCharsViewController::buildCharTableWithWidth(double width) {
    view();
    const Layout l = layout();
    // The cells share about 82.5% of the width. At width 320 with cells of 60 that is 264, room
    // for 4 cells, and the 45 entries take 12 rows.
    const double usable = width * static_cast<double>(0.825f);
    pItemsPerRow = std::max<ns::Integer>(0, static_cast<ns::Integer>(std::floor(usable / l.cell)));
    pEntries = entries();
    // Taken before fillLastRow, which may lengthen the list with empty entries; afterwards the
    // last two would no longer be the named ones. With 45 entries this is 43.
    const ns::Integer named = static_cast<ns::Integer>(pEntries.size()) - 2;
    charRows::fillLastRow(pEntries, pItemsPerRow, ns::String());
    const ns::Integer rowTotal = charRows::rowCount(static_cast<ns::Integer>(pEntries.size()), pItemsPerRow);
    pContentHeight = static_cast<double>(rowTotal) * charRows::cRowHeight + l.extraHeight;
    pContentView->setFrame(ui::MakeRect(0, 0, width, pContentHeight));
    // A width too narrow for even one cell gives zero items per row; the loops then use one, so
    // the index still advances from row to row.
    const ns::Integer perRow = pItemsPerRow > 0 ? pItemsPerRow : 1;
    // Spreads what the cells leave over one gap more than there are cells: (264 - 4 * 60) / 5 =
    // 4.8. The gaps between cells are fixed at this, while flexible spaces at both ends center the
    // row.
    const double gap = pItemsPerRow > 0 ? (usable - l.cell * static_cast<double>(pItemsPerRow)) / static_cast<double>(pItemsPerRow + 1) : 0;
    auto self = shared_from_this();
    for (ns::Integer row = 0; row < rowTotal; ++row) {
        auto toolbar = charRows::addRow(*pContentView, row, width, l.top);
        std::vector<ui::BarButtonItemPtr> items{ui::BarButtonItem::flexibleSpace()};
        for (ns::Integer column = 0; column < perRow; ++column) {
            const ns::Integer index = row * perRow + column;
            if (index >= static_cast<ns::Integer>(pEntries.size())) break;
            if (column > 0) items.push_back(ui::BarButtonItem::fixedSpace(gap));
            const ns::String& entry = pEntries[static_cast<size_t>(index)];
            ui::BarButtonItemPtr item;
            // The named entries become real buttons in a custom view, which call the action
            // through a handler; the symbols are plain items that reach it by its registered name.
            // That is why buttonActionSpecialChars accepts two kinds of sender.
            if (index == named || index == named + 1) {
                auto button = ui::Button::buttonWithType(ui::ButtonType::System);
                button->setTitle_forState(entry, ui::ControlStateNormal);
                button->setFrame(ui::MakeRect(0, 0, l.cell, charRows::cRowHeight));
                std::weak_ptr<ns::Object> weak = self;
                button->addHandler_forControlEvents(
                    [weak](ui::Control& sender) {
                        // The static cast is sound because the pointer was made from this very
                        // panel; if the panel is gone, the cast yields null and the tap is
                        // dropped.
                        if (auto panel = std::static_pointer_cast<VLNAccessorySpecialCharsViewController>(weak.lock()))
                            panel->buttonActionSpecialChars(sender.shared_from_this());
                    },
                    ui::ControlEventTouchUpInside);
                item = ui::BarButtonItem::initWithCustomView(button);
            } else {
                item = ui::BarButtonItem::initWithTitle_style_target_action(entry, ui::BarButtonItemStyle::Plain, self,
                                                                           ns::String(u"buttonActionSpecialChars:"));
            }
            item->setWidth(l.cell);
            items.push_back(item);
        }
        items.push_back(ui::BarButtonItem::flexibleSpace());
        toolbar->setItems(items);
    }
}

// Reads the title from whichever kind of control was tapped; a sender of another kind yields none
// and is ignored.
void VLNAccessorySpecialCharsViewController::buttonActionSpecialChars(const ns::ObjectPtr& sender) {
    std::optional<ns::String> title;
    if (auto button = std::dynamic_pointer_cast<ui::Button>(sender)) title = button->currentTitle();
    else if (auto item = std::dynamic_pointer_cast<ui::BarButtonItem>(sender)) title = item->title();
    // Empty titles belong to the fillers of the last row, which must insert nothing.
    if (!title || title->isEmpty()) return;
    auto textView = pTextView();
    // Returns before the count, so a tap that inserts nothing is not recorded as a use.
    if (!textView) return;
    // Carries the text view's base font, not the font found at the selection. The text replaces
    // whatever is selected, and the caret ends up behind it.
    const ns::AttributedString text(insertionForTitle(*title), {{ns::FontAttributeName, textView->getBaseFont()}});
    textView->replaceRange_withAttributedString_moveCursor(textView->selectedRange(), text, VLNTextViewCursorMoveBehindInsertion);
    incrementGA_UsageCount();
}

// Describes the table as last built: the inserted texts run parallel to the entries, fillers
// included, so both lists have the same length. Before the first build the entries are empty.
std::vector<std::string> VLNAccessorySpecialCharsViewController::panelJSONMembers() const {
    std::vector<ns::String> inserts;
    for (const auto& entry : pEntries) inserts.push_back(insertionForTitle(entry));
    return {charRows::entriesMember(pEntries, inserts),
            "  \"per_row\": " + std::to_string(pItemsPerRow),
            "  \"rows\": " + std::to_string(charRows::rowCount(static_cast<ns::Integer>(pEntries.size()), pItemsPerRow)),
            "  \"content_height\": " + charRows::number(pContentHeight)};
}
