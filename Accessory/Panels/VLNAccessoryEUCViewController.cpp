// The accented-letters panel: letter tables, variants, rows and insertion.
#include "Accessory/Panels/VLNAccessoryEUCViewController.hpp"

#include "Accessory/Bar/VLNAccessoryViewController.hpp"
#include "Dictionary/Facade/VLNDictionary.hpp"
#include "Editor/TextView/VLNTextView.hpp"
#include "Platform/Foundation/StyledText/AttributedString.hpp"
#include "Platform/Text/Font.hpp"
#include "Platform/UI/ScrollView.hpp"
#include "Toolkit/UIDevice+NYXAdditions.hpp"

#include <algorithm>
#include <cmath>

namespace charRows = VLNAccessoryCharacterRows;

namespace {

// Button width, fixed space, cell (for the buttons per row), rows' extra
// height and top offset. Headless items carry no title fonts, so the
// layout's fonts are left out.
struct Layout {
    // cell is what a button takes with the gap beside it: 50 + 30 = 80 on a tablet, 30 + 55 = 85
    // on a phone. Change these together, or the computed buttons per row no longer fit the row.
    double button, space, cell, extraHeight, top;
    // Taken off the number of whole cells in a row. A tablet 768 wide has floor(767 / 80) = 9
    // cells and so gets 8 buttons.
    ns::Integer lessPerRow;
};

Layout layout() {
    if (UIDevice_NYXAdditions::isPadInterface()) return {50, 30, 80, 10, 5, 1};
    return {30, 55, 85, 0, 0, 0};
}

// The default string order: by canonical decomposition, so an accented
// letter follows its base letter.
void sortByDecomposition(std::vector<ns::String>& list) {
    // The comparison is false for equal strings, as a sort needs it, and the stable sort leaves
    // such strings in their given order.
    std::stable_sort(list.begin(), list.end(),
                     [](const ns::String& a, const ns::String& b) { return a.compare(b) == ns::OrderedAscending; });
}

}  // namespace

// The arrow is both the button's title and the mark by which buttonActionEUC knows the shift key,
// so no letter table may contain it.
const ns::String& VLNAccessoryEUCViewController::shiftUpKey() {
    static const ns::String key(u"\u2191");
    return key;
}

const ns::String& VLNAccessoryEUCViewController::shiftDownKey() {
    static const ns::String key(u"\u2193");
    return key;
}

const std::vector<VLNAccessoryEUCViewController::LetterTable>& VLNAccessoryEUCViewController::letterTables() {
    // Keep each letter a single precomposed code unit, since lettersFor cuts the rows unit by
    // unit. The two rows need not match in length: ß has no upper-case partner here and is simply
    // not offered in shift mode.
    static const std::vector<LetterTable> tables = {
        {u"es_", u"áçéíñóúü", u"ÁÉÍÑÓÚ"},
        {u"de_", u"äöüß", u"ÄÖÜ"},
        {u"fr_", u"àâæçèéêëîïôœùûÿ", u"ÀÂÆÇÈÉÊËÎÏÔŒÙÛŸ"},
        {u"da_", u"æøå", u"ÆØÅ"},
        {u"it_", u"èéàòùì", u"ÈÉÀÒÙÌ"},
        {u"nl_", u"'\u0133áéíóúäëïöüè", u"'\u0132"},
        {u"nb_", u"æøå", u"ÆØÅ"},
        {u"pt_", u"áâãàçéêíóôõúü", u"ÁÂÃÀÇÉÊÍÓÔÕÚ"},
        {u"sv_", u"äåö", u"ÄÅÖ"},
        {u"tr_", u"âçğ\u0131îöşü", u"ÇĞ\u0130ÖŞÜ"},
        {u"pl_", u"ąćęłńóśźż", u"ĄĆĘŁŃÓŚŹŻ"},
        {u"fi_", u"åäöšwž", u"ÅÄÖŠWŽ"},
        {u"hu_", u"öüáéíóúőű", u"ÖÜÁÉÍÓÚŐŰ"},
        {u"cs_", u"áéíóúýčďěňřšťžů", u"ÁÉÍÓÚÝČĎĚŇŘŠŤŽŮ"},
        {u"vi_", u"ơưâêôăđ", u"ƠƯÂÊÔĂĐ"},
    };
    return tables;
}

VLNAccessoryEUCViewController::VLNAccessoryEUCViewController()
    : VLNAccessoryCharacterPanel(u"VLNAccessoryEUCView", u"EDIT_Diacritic") {
    // The name must equal the action string that buildCharTableWithWidth gives its buttons, or a
    // tap finds no handler.
    registerAction(u"buttonActionEUC:", &VLNAccessoryEUCViewController::buttonActionEUC);
    // The dictionary is fetched at each call, not when the panel is made. A caller may put another
    // function here, or an empty one for no variants.
    pVariantSource = [](const ns::String& word) {
        return VLNDictionary::getInstance()->diacriticSuggestionsFor_withLanguage(word, std::nullopt);
    };
}

void VLNAccessoryEUCViewController::viewDidAppear(bool animated) {
    // Reset before the base class runs, so that anything it does on appearing already meets the
    // lower-case state.
    pShiftMode = false;
    VLNAccessoryCharacterPanel::viewDidAppear(animated);
}

void VLNAccessoryEUCViewController::textViewDidChangeSelection(VLNTextView&) {
    // The variants depend on pROI, so the buttons are built again only when updateROI returns
    // true, not at each caret move.
    if (updateROI()) addViewContent();
}

double VLNAccessoryEUCViewController::getWidthLimitFor(double width) { return std::min(width, cWidthLimit); }

// ---- entries ---------------------------------------------------------------------------------

std::vector<ns::String> VLNAccessoryEUCViewController::lettersFor(
    const std::function<bool(const ns::String&)>& hasActiveLanguage, bool allEnglish, bool shift) {
    std::vector<ns::String> letters;
    for (const auto& table : letterTables()) {
        // With allEnglish set, every table is taken and the predicate is not asked at all.
        if (!allEnglish && !hasActiveLanguage(ns::String(table.prefix))) continue;
        const ns::String row(shift ? table.upper : table.lower);
        // Every letter of the tables is one precomposed code unit.
        for (ns::Integer i = 0; i < row.length(); ++i) {
            const ns::String letter = row.substringWithRange({i, 1});
            // Languages share letters: with German and Swedish both active, ä and ö come up twice
            // but get one button each.
            if (std::find(letters.begin(), letters.end(), letter) == letters.end()) letters.push_back(letter);
        }
    }
    // Sorted only after all tables are merged, so the result does not depend on the order of the
    // tables.
    sortByDecomposition(letters);
    return letters;
}

std::vector<ns::String> VLNAccessoryEUCViewController::entriesFor(std::vector<ns::String> variants,
                                                                  std::vector<ns::String> letters, bool shift, bool phone) {
    std::vector<ns::String> entries = std::move(letters);
    // Without letters there is nothing to shift, so no key is added and the variants stand alone.
    if (!entries.empty()) {
        // The key shows the state a tap leads to: the down arrow while upper case is shown, the up
        // arrow otherwise.
        const ns::String& key = shift ? shiftDownKey() : shiftUpKey();
        if (phone) entries.insert(entries.begin(), key);
        else entries.push_back(key);
    }
    sortByDecomposition(variants);
    // Put in last, so the variants come before the shift key on a phone too. For variants V and
    // letters ä ö a phone gets V ↑ ä ö, a tablet V ä ö ↑.
    entries.insert(entries.begin(), variants.begin(), variants.end());
    return entries;
}

ns::String VLNAccessoryEUCViewController::titleForEntry(const ns::String& entry) {
    // An entry of 12 code units is shown whole; one of 13 becomes 11 units and the ellipsis, 12 in
    // all.
    if (entry.length() < cLongEntry) return entry;
    // Never cut a surrogate pair in two.
    ns::Integer cut = cShownLength;
    const ns::unichar last = entry.characterAtIndex(cut - 1);
    // A high surrogate at index 10 has its partner at index 11, beyond the cut, so the cut moves
    // back to 10 and drops the whole pair.
    if (last >= 0xD800 && last <= 0xDBFF) --cut;
    return entry.substringToIndex(cut).stringByAppendingString(u"\u2026");
}

// ---- content ---------------------------------------------------------------------------------

void VLNAccessoryEUCViewController::addViewContent() {
    // The scroll view must be laid out before its width is read below, and the old rows cleared
    // before the build, which only adds rows.
    charRows::fillPanel(*view(), *pScrollView);
    clearViewContent();
    const double width = pScrollView->bounds().width();
    buildCharTableWithWidth(width);
    pContentView->setFrame(ui::MakeRect(0, 0, width, pContentHeight));
    // Only a panel taller than its content asks for another popover size; a lower one keeps its
    // height.
    if (view()->frame().height() > pContentHeight)
        if (auto bar = pAccessoryViewController()) bar->resizeKeyboardPopover(pContentView->frame().size);
    charRows::sizeContent(*pContentView, *pScrollView, pContentHeight);
}

void VLNAccessoryEUCViewController::clearViewContent() {
    // The check lets the panel close when there is no content view yet.
    if (pContentView) charRows::clearContent(*pContentView);
}

void VLNAccessoryEUCViewController::buildCharTableWithWidth(double width) {
    // Called for its effect: asking for the view loads it, and pContentView is used unchecked
    // below.
    view();
    const Layout l = layout();
    std::vector<ns::String> variants;
    if (auto textView = pTextView(); textView && !pROI.isNotFound() && pROI.length > 0 && pVariantSource) {
        const ns::String text = textView->text();
        // pROI was set earlier and the text may have become shorter since, so the range is checked
        // before the word is cut out.
        if (pROI.location + pROI.length <= text.length()) variants = pVariantSource(text.substringWithRange(pROI));
    }
    auto dictionary = VLNDictionary::getInstance();
    const auto letters = lettersFor([&](const ns::String& prefix) { return dictionary->hasActiveLanguage(prefix); },
                                    dictionary->isAllActivatedLanguages(u"en_"), pShiftMode);
    pCharTable = entriesFor(std::move(variants), letters, pShiftMode, !UIDevice_NYXAdditions::isPadInterface());

    // A phone 375 wide gives floor(374 / 85) = 4. On a very narrow tablet the subtraction would
    // give -1, hence the lower bound of 0.
    pButtonsPerRow = std::max<ns::Integer>(0, static_cast<ns::Integer>(std::floor((width - 1) / l.cell)) - l.lessPerRow);
    const auto count = static_cast<ns::Integer>(pCharTable.size());
    // With no whole cell per row every entry stands in the one row.
    const ns::Integer perRow = pButtonsPerRow > 0 ? pButtonsPerRow : std::max<ns::Integer>(count, 1);
    const ns::Integer rowTotal = charRows::rowCount(count, perRow);
    pContentHeight = static_cast<double>(rowTotal) * charRows::cRowHeight + l.extraHeight;
    pContentView->setFrame(ui::MakeRect(0, 0, width, pContentHeight));
    // Works only once a shared_ptr owns the panel, so the table cannot be built from the
    // constructor.
    auto self = shared_from_this();
    for (ns::Integer row = 0; row < rowTotal; ++row) {
        auto toolbar = charRows::addRow(*pContentView, row, width, l.top);
        // Flexible spaces at both ends keep the buttons in the middle of the row, also in a last
        // row that is not full.
        std::vector<ui::BarButtonItemPtr> items{ui::BarButtonItem::flexibleSpace()};
        for (ns::Integer column = 0; column < perRow && row * perRow + column < count; ++column) {
            const ns::Integer index = row * perRow + column;
            if (column > 0) items.push_back(ui::BarButtonItem::fixedSpace(l.space));
            const ns::String& entry = pCharTable[static_cast<size_t>(index)];
            auto item = ui::BarButtonItem::initWithTitle_style_target_action(titleForEntry(entry), ui::BarButtonItemStyle::Plain,
                                                                            self, ns::String(u"buttonActionEUC:"));
            item->setWidth(l.button);
            // A shortened title no longer holds the full text, so its button carries the index
            // into pCharTable; -1 means the title is the entry. Table and buttons must therefore
            // be rebuilt together.
            item->setTag(entry.length() < cLongEntry ? -1 : index);
            items.push_back(item);
        }
        items.push_back(ui::BarButtonItem::flexibleSpace());
        toolbar->setItems(items);
    }
}

// ---- tapping ---------------------------------------------------------------------------------

void VLNAccessoryEUCViewController::buttonActionEUC(const ns::ObjectPtr& sender) {
    auto item = std::dynamic_pointer_cast<ui::BarButtonItem>(sender);
    if (!item) return;
    ns::String text = item->title().value_or(ns::String());
    // The range check covers both the -1 of short entries and an index beyond the present table;
    // the title then stands.
    if (item->tag() >= 0 && item->tag() < static_cast<ns::Integer>(pCharTable.size())) text = pCharTable[static_cast<size_t>(item->tag())];
    // The shift key inserts nothing: it flips the mode and rebuilds the rows from the other case.
    if (text == shiftUpKey() || text == shiftDownKey()) {
        pShiftMode = !pShiftMode;
        addViewContent();
        return;
    }
    auto textView = pTextView();
    if (!textView || text.isEmpty()) return;
    const ns::AttributedString styled(text, {{ns::FontAttributeName, textView->getBaseFont()}});
    // One code unit, such as é, goes to the selection. A longer entry, such as élève, replaces the
    // range in pROI, or the selection when there is none.
    const ns::Range target = text.length() == 1 || pROI.isNotFound() ? textView->selectedRange() : pROI;
    textView->replaceRange_withAttributedString_moveCursor(target, styled, VLNTextViewCursorMoveBehindInsertion);
    incrementGA_UsageCount();
}

std::vector<std::string> VLNAccessoryEUCViewController::panelJSONMembers() const {
    std::vector<ns::String> titles;
    for (const auto& entry : pCharTable) titles.push_back(titleForEntry(entry));
    const auto count = static_cast<ns::Integer>(pCharTable.size());
    // The same fallback as in buildCharTableWithWidth, so the reported row count agrees with the
    // rows built.
    const ns::Integer perRow = pButtonsPerRow > 0 ? pButtonsPerRow : std::max<ns::Integer>(count, 1);
    return {charRows::entriesMember(titles, pCharTable),
            "  \"per_row\": " + std::to_string(pButtonsPerRow),
            "  \"rows\": " + std::to_string(charRows::rowCount(count, perRow)),
            "  \"shift\": " + std::string(pShiftMode ? "true" : "false"),
            "  \"content_height\": " + charRows::number(pContentHeight)};
}
