// Loading the search row, its fields and the switch label, the focus key
// commands and the sizing of the fields by the bar's width.
#include "Accessory/Search/VLNAccessorySearchViewController.hpp"

#include "Accessory/Bar/VLNAccessoryViewController.hpp"
#include "Accessory/Panels/VLNAccessoryPanelTexts.hpp"
#include "Accessory/Search/VLNAccessorySearchToolbarNib.hpp"
#include "Editor/TextView/VLNTextView.hpp"
#include "Platform/Foundation/Runtime/NotificationCenter.hpp"
#include "Platform/Foundation/Values/Format.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Platform/Text/Font.hpp"
#include "Platform/UI/Pasteboard.hpp"
#include "Platform/UI/Storyboard.hpp"
#include "Shell/Themes/VLNTheme.hpp"
#include "Shell/Themes/VLNThemeManager.hpp"
#include "Toolkit/Alerts/NYXAlertView.hpp"
#include "Toolkit/Text/NSString+NYXAdditions_Ranges.hpp"
#include "Toolkit/UIDevice+NYXAdditions.hpp"

#include <algorithm>

namespace {

using VLNAccessoryPanelTexts::searchText;

// Every blank of the label's two lines is a no-break space.
const ns::String kSwitchFormat = u"\u00A0\u00A0%@\u00A0%@\u00A0\u00A0\n\u00A0\u00A0%@\u00A0%@\u00A0\u00A0";
// Both marks are one character followed by the variation selector U+FE0F. Their equal length keeps
// the width worked out in updateButtons the same whether an option is on or off.
const ns::String kMarkOn = u"\u2611\uFE0F";
const ns::String kMarkOff = u"\u25FB\uFE0F";
// The label's font size; its glyphs advance 0.6 em in the text layout's metrics.
constexpr double kSwitchFontSize = 10;

// Returns the first match or null. The pointer is a copy, so it stays valid while the caller edits
// the list.
ui::BarButtonItemPtr itemWithTag(const std::vector<ui::BarButtonItemPtr>& items, ns::Integer tag) {
    for (const auto& item : items)
        if (item->tag() == tag) return item;
    return nullptr;
}

std::shared_ptr<ui::TextField> makeField(double width, const char16_t* placeholder) {
    auto field = std::make_shared<ui::TextField>(ui::MakeRect(0, 0, width, VLNAccessorySearchViewController::cRowHeight));
    field->setPlaceholder(searchText(placeholder));
    return field;
}

}  // namespace

VLNAccessorySearchViewController::~VLNAccessorySearchViewController() {
    // The observer blocks hold weak pointers, so they would do nothing after this point, but the
    // notification centre would keep them.
    for (auto& token : observers_) ns::NotificationCenter::defaultCenter().removeObserver(token);
}

std::shared_ptr<VLNAccessorySearchViewController> VLNAccessorySearchViewController::self() {
    // shared_from_this needs an object already owned by a shared pointer, so this can't be used in
    // the constructor.
    return std::static_pointer_cast<VLNAccessorySearchViewController>(shared_from_this());
}

std::shared_ptr<VLNAccessorySearchViewController> VLNAccessorySearchViewController::initWithNibName_bundle() {
    // The name has to be registered before the view is asked for, since the view is built from it.
    VLNAccessorySearchToolbarNib::registerNib();
    auto controller = std::make_shared<VLNAccessorySearchViewController>();
    auto view = controller->view();
    // The row is usable only if the first subview is the template toolbar; anything else gives
    // null instead of a half-built controller.
    if (!view || view->subviews().empty() || !std::dynamic_pointer_cast<ui::Toolbar>(view->subviews().front())) return nullptr;
    return controller;
}

void VLNAccessorySearchViewController::viewDidLoad() {
    VLNViewController::viewDidLoad();
    // A strong pointer in the block would keep the controller alive, and the destructor that
    // removes the observer would never run.
    std::weak_ptr<VLNAccessorySearchViewController> weak = self();
    observers_.push_back(ns::NotificationCenter::defaultCenter().addObserverForName_object_usingBlock(
        VLNThemeManagerDidChangeThemeNotification, {}, [weak](const ns::Notification& n) {
            if (auto me = weak.lock()) me->colorThemeDidChange(n);
        }));
    // The name must match the action string the toolbar's buttons were made with.
    registerAction(u"buttonAction:", &VLNAccessorySearchViewController::buttonAction);
    if (!pToolbarTemplate) return;
    const bool pad = UIDevice_NYXAdditions::isPadInterface();
    auto delegate = std::dynamic_pointer_cast<ui::TextFieldDelegate>(self());
    auto items = pToolbarTemplate->items();
    // The custom views take the items' places, with the items' tags and widths.
    auto replaceItem = [&](ns::Integer tag, const ui::ViewPtr& view) {
        // This works on the local list, and item refers to the slot itself, so the assignment puts
        // the new item exactly where the old one stood. The toolbar sees nothing of it until
        // setItems below.
        for (auto& item : items) {
            if (item->tag() != tag) continue;
            auto made = ui::BarButtonItem::initWithCustomView(view);
            made->setTag(tag);
            made->setWidth(view->frame().width());
            item = made;
        }
    };
    if (auto item = itemWithTag(items, cSearchFieldTag)) {
        // The base width for a bar 1024 wide, from which updateSearchBarForSize works. The file's
        // 300 stays 300 on a pad; elsewhere it doubles to 600, since the search field also gets
        // the replace field's share.
        pFieldWidthLandscape = item->width() * (pad ? 1 : 2);
        pSearchField = makeField(pFieldWidthLandscape, u"VLN_Search_LabelSearch");
        pSearchField->setDelegate(delegate);
        pSearchField->setTag(cSearchFieldTag);
        replaceItem(cSearchFieldTag, pSearchField);
    }
    if (auto item = itemWithTag(items, cReplaceFieldTag)) {
        if (pad) {
            pReplaceField = makeField(item->width(), u"VLN_Search_LabelReplace");
            pReplaceField->setDelegate(delegate);
            pReplaceField->setTag(cReplaceFieldTag);
            replaceItem(cReplaceFieldTag, pReplaceField);
        } else {
            // Without a pad there is no replace field: its item goes and pReplaceField stays null,
            // so later code has to test it.
            items.erase(std::remove(items.begin(), items.end(), item), items.end());
        }
    }
    if (auto item = itemWithTag(items, cSwitchTag)) {
        pCustomSwitch = std::make_shared<ui::Label>(ui::MakeRect(0, 0, item->width(), cRowHeight));
        pCustomSwitch->setNumberOfLines(2);
        pCustomSwitch->setTag(cSwitchTag);
        // The label serves as a button, so it has to accept touches.
        pCustomSwitch->setUserInteractionEnabled(true);
        replaceItem(cSwitchTag, pCustomSwitch);
    }
    pToolbarTemplate->setItems(items);
    pCaseSensitive = pEntireWord = false;
}

// Runs again at every theme change, so it must be repeatable: it sets colours afresh but leaves a
// typed pattern alone.
void VLNAccessorySearchViewController::setupSearchBarFor_withToolbar(const std::shared_ptr<VLNTextView>& textView,
                                                                     const std::shared_ptr<ui::Toolbar>& toolbar) {
    pTextView = textView;
    pToolbar = toolbar;
    auto theme = VLNThemeManager::sharedManager()->currentTheme();
    if (theme) {
        const auto appearance = static_cast<ui::KeyboardAppearance>(theme->pTextViewKeyboardApperance());
        // Either field may be null, the replace field whenever the row has only one.
        for (const auto& field : {pSearchField, pReplaceField})
            if (field) field->setKeyboardAppearance(appearance);
        if (pCustomSwitch) pCustomSwitch->setTextColor(theme->pToolbarBarFakeTintColor());
    }
    // The word at the caret is offered only if the field is empty and the user is working in the
    // text view.
    if (pSearchField && pSearchField->text().length() == 0 && pTextView && pTextView->isFirstResponder())
        setNearestWordToField(*pSearchField);
    updateButtons();
}

void VLNAccessorySearchViewController::colorThemeDidChange(const ns::Notification&) {
    // Before the first setup there is no toolbar to colour; setup itself reads the current theme,
    // so nothing is missed.
    if (pToolbar) setupSearchBarFor_withToolbar(pTextView, pToolbar);
}

void VLNAccessorySearchViewController::setNearestWordToField(ui::TextField& field) {
    if (!pTextView) return;
    const ns::Range selection = pTextView->selectedRange();
    if (selection.isNotFound()) return;
    const ns::String text = pTextView->text();
    const ns::Range word = NSString_NYXAdditions::nearestWordRangeAt(text, selection);
    // When no word is near, the field keeps what it had instead of being emptied.
    if (word.isNotFound() || word.length == 0) return;
    field.setText(text.substringWithRange(word));
}

void VLNAccessorySearchViewController::setCurrentToSearchField() {
    if (!pTextView || !pSearchField) return;
    const ns::Range selection = pTextView->selectedRange();
    if (selection.isNotFound()) return;
    // A selection is taken literally, blanks and line breaks included; only a bare caret falls
    // back to the nearest word.
    if (selection.length > 0) pSearchField->setText(pTextView->text().substringWithRange(selection));
    else setNearestWordToField(*pSearchField);
}

void VLNAccessorySearchViewController::setCurrentToReplaceField() {
    if (!pTextView) return;
    const ns::Range selection = pTextView->selectedRange();
    if (selection.isNotFound()) return;
    const ns::String text = pTextView->text();
    ns::Range taken = selection;
    if (selection.length == 0) {
        taken = NSString_NYXAdditions::nearestWordRangeAt(text, selection);
        if (taken.isNotFound() || taken.length == 0) return;
    }
    const ns::String value = text.substringWithRange(taken);
    // With one field the pasteboard is the replacement's home, the same place getReplaceString
    // reads it from, so this overwrites what the user had copied.
    if (isOneFieldVersion()) ui::Pasteboard::generalPasteboard()->setString(value);
    else pReplaceField->setText(value);
}

// ---- the switch label ----------------------------------------------------------------------------

void VLNAccessorySearchViewController::customSwitchAction() {
    // Off → case → words → both → off.
    if (!pCaseSensitive && !pEntireWord) pCaseSensitive = true;
    else if (pCaseSensitive && !pEntireWord) pCaseSensitive = false, pEntireWord = true;
    else if (!pCaseSensitive) pCaseSensitive = true;
    else pCaseSensitive = pEntireWord = false;
    // The label, its width and the spoken value are all derived from the two flags, so each change
    // of a flag needs this call.
    updateButtons();
}

void VLNAccessorySearchViewController::updateButtons() {
    if (!pCustomSwitch) return;
    const bool shortTitles = isOneFieldVersion();
    const ns::String caseTitle = searchText(shortTitles ? u"VLN_Search_SwitchCaseShort" : u"VLN_Search_SwitchCase");
    const ns::String wordTitle = searchText(shortTitles ? u"VLN_Search_SwitchWordsShort" : u"VLN_Search_SwitchWords");
    const ns::String label = ns::stringWithFormat(kSwitchFormat, pCaseSensitive ? kMarkOn : kMarkOff, caseTitle,
                                                  pEntireWord ? kMarkOn : kMarkOff, wordTitle);
    pCustomSwitch->setText(label);
    pCustomSwitch->setFont(ui::Font::systemFontOfSize(kSwitchFontSize));
    auto onOff = [](bool on) { return searchText(on ? u"VLN_Dialog_On" : u"VLN_Dialog_Off"); };
    // The spoken value uses the long titles and the words for on and off, even where the label
    // shows short titles and marks.
    pCustomSwitchAccessibilityValue = (ns::stringWithFormat("%@: %@. %@: %@", searchText(u"VLN_Search_SwitchCase"),
                                                              onOff(pCaseSensitive), searchText(u"VLN_Search_SwitchWords"),
                                                              onOff(pEntireWord)));
    // The wider of the two lines decides the width, up to the box.
    ns::Integer longest = 0;
    for (const auto& line : label.componentsSeparatedByString(u"\n")) longest = std::max(longest, line.length());
    // The width is estimated from the character count instead of being measured. A line has seven
    // characters besides its title, so a title of four gives 11 * 10 * 0.6 = 66 points.
    const double width = std::min(cSwitchMaxWidth, static_cast<double>(longest) * kSwitchFontSize * 0.6);
    pCustomSwitch->setFrame(ui::MakeRect(0, 0, width, cRowHeight));
    // The template is the source of the next layout and the other toolbar is the one on show, so
    // both must learn the new width. The latter is null until setup has run.
    for (const auto& toolbar : {pToolbarTemplate, pToolbar}) {
        if (!toolbar) continue;
        if (auto item = toolbar->itemWithTag(cSwitchTag)) {
            item->setWidth(width);
            toolbar->setNeedsLayout();
        }
    }
}

// ---- sizing --------------------------------------------------------------------------------------

void VLNAccessorySearchViewController::updateSearchBarForSize(const ui::Size& size) {
    if (!pToolbar || !pToolbarTemplate || !pSearchField) return;
    const double w = size.width;
    // Each sizing starts from the full template, so buttons dropped for a narrow bar return by
    // themselves when it widens.
    auto items = pToolbarTemplate->items();
    const bool oneField = isOneFieldVersion();
    // A bar narrower than 1024 takes the missing width from the fields: all of it from a single
    // field, half from each of two. On a pad at 768 that is 300 - 128 - 16.75 = 155.25, and the 30
    // added below make it 185.25.
    double field = pFieldWidthLandscape - (1024 - w) / (oneField ? 1 : 2) + (oneField ? -33.5 : -16.75);
    ns::Integer removed = 0;
    auto indexOf = [&](ns::Integer tag) -> std::optional<size_t> {
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i]->tag() == tag) return i;
        return std::nullopt;
    };
    if (oneField) {
        field += 13;
        if (w < 568) {
            for (const auto& hidden : pPortraitHideButtons) {
                // Between 414 and 568 the replace-all button stays and only the other two go;
                // below 414 all three are dropped. At 375 the field starts at 600 - 649 - 33.5 +
                // 13 = -69.5, gains 137 for three buttons and 30 at the end, and comes to 97.5.
                if (hidden->tag() == cReplaceAllTag && w >= 414) continue;
                auto at = std::find(items.begin(), items.end(), hidden);
                if (at == items.end()) continue;
                items.erase(at);
                ++removed;
            }
        }
    } else if (w < 600) {
        // Once the replace field is erased, p points at the button that followed it, the start of
        // the tail to cut off. The search field then stands alone and takes both halves, hence the
        // doubling.
        size_t p = indexOf(cReplaceFieldTag).value_or(items.size());
        if (p < items.size()) items.erase(items.begin() + static_cast<std::ptrdiff_t>(p));
        field *= 2;
        bool firstGone = false;
        if (w < 400) {
            if (auto first = indexOf(cFirstTag)) {
                // Below 400 the cut moves forward to the place of the first-hit button, so the
                // last-hit button goes with the tail too.
                p = *first;
                items.erase(items.begin() + static_cast<std::ptrdiff_t>(p));
                firstGone = true;
            }
        }
        field -= 38;
        const size_t c = items.size();
        if (p < c) items.erase(items.begin() + static_cast<std::ptrdiff_t>(p), items.end());
        // The tail is c - p items; the 1 adds the replace field and the last term the first-hit
        // button, both erased before c was read. In the full row below 400 that is 8 - 4 + 1 + 1 =
        // 6, and from 400 up 9 - 6 + 1 = 4.
        removed = static_cast<ns::Integer>(c) - static_cast<ns::Integer>(p) + 1 + (firstGone ? 1 : 0);
    }
    // Each removed item gives back 37 points and each gap between removed items 13, so three of
    // them free 111 + 26 = 137.
    if (removed > 0) field += 37.0 * static_cast<double>(removed) + 13.0 * static_cast<double>(removed - 1);
    // Every titled or pictured button is 40 points wide.
    for (const auto& item : items)
        if (!item->customView() && !item->isSpace() && (item->title() || item->imageName())) item->setWidth(40);
    field += 30;
    pToolbar->setItems_animated(items, removed > 0);
    // The items are set even when the width is unchanged, since the set of buttons may differ;
    // only the resizing is skipped.
    if (pSearchField->frame().width() == field) return;
    for (const auto& tag : {cSearchFieldTag, cReplaceFieldTag}) {
        auto item = itemWithTag(items, tag);
        auto view = tag == cSearchFieldTag ? pSearchField : pReplaceField;
        // A field dropped from this layout has no item, and with one field there is no replace
        // view at all; either way there is nothing to size.
        if (!item || !view) continue;
        item->setWidth(field);
        ui::Rect frame = view->frame();
        view->setFrame(ui::MakeRect(frame.minX(), frame.minY(), field, frame.height()));
    }
}

// ---- the fields' delegate ------------------------------------------------------------------------

bool VLNAccessorySearchViewController::textFieldShouldBeginEditing(ui::TextField&) {
    // The flag is raised before the focus moves and lowered once editing has begun, so the bar can
    // tell that the focus is on its way to this row.
    if (auto bar = pBar.lock()) bar->pNextResponderIsSearchBar = true;
    return true;
}

bool VLNAccessorySearchViewController::textFieldShouldEndEditing(ui::TextField&) { return true; }

void VLNAccessorySearchViewController::textFieldDidBeginEditing(ui::TextField&) {
    if (auto bar = pBar.lock()) bar->pNextResponderIsSearchBar = false;
    // The field now has the focus, so the text view is scrolled to keep its selection, the place
    // the search starts from, in view.
    if (pTextView) pTextView->scrollRangeToVisible(pTextView->selectedRange());
}

bool VLNAccessorySearchViewController::textFieldShouldReturn(ui::TextField& field) {
    ns::Log("searchBarSearchButtonClicked");
    if (&field == pSearchField.get()) {
        // Return in the search field steps to the next hit; in the other field it goes back to the
        // text.
        triggerSearch(nullptr);
    } else if (pTextView) {
        // The selection is read before the text view takes the focus and set again afterwards, so
        // it is kept whatever the change of focus does to it.
        const ns::Range selection = pTextView->selectedRange();
        pTextView->becomeFirstResponder();
        pTextView->setSelectedRange(selection);
    }
    return false;
}
