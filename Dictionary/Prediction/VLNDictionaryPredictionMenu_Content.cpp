// What the prediction menu offers for a finished lookup: the word list of
// the cursor position, the special buttons, the width budget, the order and
// the menu items.
#include "Dictionary/Prediction/VLNDictionaryPredictionMenu.hpp"

#include "Dictionary/Facade/VLNDictionary.hpp"
#include "Dictionary/Operation/VLNDictionaryOperation.hpp"

#include "Editor/TextView/VLNTextView.hpp"
#include "Platform/Foundation/Services/Bundle.hpp"
#include "Platform/Foundation/Text/Collator.hpp"
#include "Platform/Foundation/Undo/UndoManager.hpp"
#include "Platform/Foundation/Values/Format.hpp"
#include "Platform/UI/Device.hpp"
#include "Toolkit/Text/NSString+NYXAdditions_Strings.hpp"


#include <algorithm>
#include <memory>

namespace {

// An entry without a word reads as the empty string. That string is static because the function
// returns a reference, which has to outlive the call.
const ns::String& wordOf(const VLNDictionaryEntryPtr& entry) {
    static const ns::String empty;
    return entry->pWord() ? *entry->pWord() : empty;
}

void removeEqualWord(VLNDictionaryEntries& list, const ns::String& word) {
    std::erase_if(list, [&](const VLNDictionaryEntryPtr& other) { return other->isWord(word); });
}

// Moves a copy of the entry to the end, after taking out an entry of the same word.
void moveToEnd(VLNDictionaryEntries& list, const VLNDictionaryEntryPtr& entry) {
    // The entry must not be an element of this same list: it arrives by reference, and the erase
    // could shift or destroy what that reference names before the push. The callers pass elements
    // of other lists.
    removeEqualWord(list, wordOf(entry));
    list.push_back(entry);
}

bool sameCapitalisation(const ns::String& a, const ns::String& b) {
    return NSString_NYXAdditions::isCapitalized(a) == NSString_NYXAdditions::isCapitalized(b);
}

// Completions and synonyms that begin with the searched word, an over-long
// one shortened to a display form ending in "…"; among entries of the same
// display form the shorter full word stays.
void addOnWordEntries(VLNDictionaryEntries& list, const VLNDictionaryOperation& operation, const ns::String& s) {
    const ns::Integer n = s.length();
    auto completions = operation.pCompletions();
    // The length limit is n + extra, and the completions are counted before the synonyms join
    // them. For a search of 4 letters, 4 or more completions give 4 + 8 = 12 characters, while 3
    // or fewer give 4 + 12 = 16.
    const ns::Integer extra = completions.size() > 3 ? 2 * n : 3 * n;
    auto synonyms = operation.list(VLNDictionaryList::Synonyms);
    completions.insert(completions.end(), synonyms.begin(), synonyms.end());
    for (const auto& original : completions) {
        const ns::String& word = wordOf(original);
        if (!word.hasPrefix(s)) continue;
        // Entries of a finished lookup are shared with its cache: a shortened
        // display form goes on a copy. The lookup's own display forms (grouped
        // "house⁺", "…eeper") stay, so the button reads as the panel's row does.
        auto entry = original->copy();
        if (word.length() > n + extra) {
            // One character less than the limit leaves room for the "…", so the shortened form is
            // exactly n + extra long. With "ho" and more than 3 completions the limit is 6, and
            // "housekeeper" becomes "house…".
            const ns::String display = ns::stringWithFormat("%@…", word.substringToIndex(n + extra - 1));
            entry->setPDisplay(display);
            auto same = std::find_if(list.begin(), list.end(),
                                     [&](const VLNDictionaryEntryPtr& other) { return other->getDisplayWord() == display; });
            if (same != list.end()) {
                // On equal length the entry already listed wins. If "housekeeper" holds "house…"
                // and "household" comes next, 9 is less than 11, so the old entry goes and
                // "household" is added at the end.
                if (wordOf(*same).length() <= word.length()) continue;
                list.erase(same);
            }
        }
        moveToEnd(list, entry);
    }
}

}  // namespace

// On a word, the list starts with words that continue the search, and the rating decides what
// fills it up when they are few. At the next-word position it holds adjacents instead. At other
// positions it stays empty, and the menu shows just the special buttons.
VLNDictionaryEntries VLNDictionaryPredictionMenu::wordListForOperation(VLNDictionaryOperation& operation) const {
    VLNDictionaryEntries list;
    auto search = operation.pSearch();
    const ns::String s = search && search->pWord() ? *search->pWord() : ns::String();
    if (isRelativePositionOnWord(pCursorPosition)) {
        addOnWordEntries(list, operation, s);
        const auto rating = operation.pRating();
        if (rating == VLNDictionaryRating::Unknown || (rating == VLNDictionaryRating::Unclear && list.size() <= 3)) {
            const auto suggestions = operation.pSuggestions();
            for (const auto& suggestion : suggestions) {
                // This first pass takes suggestions capitalised like the search and stops once the
                // list holds 6. If 3 or fewer are there afterwards, the second pass takes every
                // suggestion whatever its capitalisation, with no upper bound. It goes through
                // moveToEnd so that those the first pass added don't appear twice.
                if (list.size() > 5) break;
                if (sameCapitalisation(wordOf(suggestion), s)) list.push_back(suggestion);
            }
            if (list.size() <= 3)
                for (const auto& suggestion : suggestions) moveToEnd(list, suggestion);
        } else if (rating == VLNDictionaryRating::Known && list.size() <= 3) {
            // A known word needs no correction, so synonyms fill the short list, including those
            // that don't begin with the search.
            for (const auto& synonym : operation.list(VLNDictionaryList::Synonyms)) {
                if (list.size() >= 6) break;
                if (sameCapitalisation(wordOf(synonym), s)) list.push_back(synonym);
            }
        }
    } else if (pCursorPosition == VLNPredictionCursorPositionNextWord) {
        for (const auto& adjacent : operation.list(VLNDictionaryList::Adjacents))
            if (!pCorrectedRightWord || !adjacent->isWord(pCorrectedRightWord)) list.push_back(adjacent);
    }
    return list;
}

// With every button present the order is ↺, Aa, ←, …, Off. The insert positions rely on the order
// of the steps: ← goes to index 1 while "Aa" is still first, so adding ↺ earlier would put ←
// before "Aa".
VLNDictionaryEntries VLNDictionaryPredictionMenu::specialList() {
    auto special = [](const ns::String& title) { return VLNDictionaryEntry::entryWithWord(title, VLNDictionaryEntrySource::Special); };
    VLNDictionaryEntries list{special(u"Aa"), special(ns::LocalizedString(u"VLN_Dialog_Off"))};
    if (pCursorPosition == VLNPredictionCursorPositionWordStart) list.insert(list.begin() + 1, special(u"←"));
    if (bar().hasMoreButton()) list.insert(list.end() - 1, special(u"…"));
    auto view = pTextView.lock();
    if ((pButtonUsagePosition == pCurrentWordRange.location || pButtonUsagePosition == cNotFoundAfterBlank) && view &&
        view->undoManager()->canUndo()) {
        list.insert(list.begin(), special(u"↺"));
        // Ties the undo button to the start of the current word. The condition above then holds
        // again for this word, and fails at another location until pButtonUsagePosition changes.
        pButtonUsagePosition = pCurrentWordRange.location;
    }
    return list;
}

// Widths above 768 count as 768. A phone 390 wide gets 2 * 390 - 70 - 120 = 590, one 600 wide gets
// 600 - 70 = 530. A frame of 95 or less yields zero or a negative budget, which applyWidthBudget
// handles by keeping no words.
double VLNDictionaryPredictionMenu::widthBudgetForFrameWidth(double width) {
    const double w = std::min(width, 768.0);
    const bool pad = ui::Device::userInterfaceIdiom() == ui::UserInterfaceIdiom::Pad;
    const bool twoRows = pad ? w < 400 : w < 500;
    // A narrow screen pages the callout bar, so two widths fit less the arrows and the ends.
    return twoRows ? 2 * w - 70 - 120 : w - 70;
}

void VLNDictionaryPredictionMenu::applyWidthBudget(VLNDictionaryEntries& words, const VLNDictionaryEntries& specials,
                                                   double frameWidth) const {
    // Shortest first, so the cut at the end drops the longest words. The stable sort keeps words
    // of one length in the order wordListForOperation gave them.
    std::stable_sort(words.begin(), words.end(), [](const VLNDictionaryEntryPtr& a, const VLNDictionaryEntryPtr& b) {
        return wordOf(a).length() < wordOf(b).length();
    });
    double budget = widthBudgetForFrameWidth(frameWidth);
    const auto k = static_cast<ns::Integer>(specials.size());
    // The special buttons are never dropped, so they use up the budget before the words do.
    VLNDictionaryEntries combined = specials;
    combined.insert(combined.end(), words.begin(), words.end());
    ns::Integer m = 0;
    if (budget > 0) {
        for (const auto& entry : combined) {
            budget -= measurer_(wordOf(entry)) + cButtonPadding;
            ++m;
            if (budget <= 0) break;
        }
    }
    // m counts the buttons up to the one that used up the budget, and that one is kept. With 3
    // specials and the budget gone at the third word, m goes from 6 to 5 and keep is 5 - 3 + 1 =
    // 3. If the first word used it up, m stays 4 and keep is 2, so two words remain even then. If
    // the last special did, one word remains.
    if (budget <= 0 && m > k + 1) --m;
    if (budget > 0) return;
    const ns::Integer keep = std::max<ns::Integer>(0, m - k + 1);
    // Shrinks only: a larger size would append null entries, which wordOf would dereference.
    if (static_cast<std::size_t>(keep) < words.size()) words.resize(static_cast<std::size_t>(keep));
}

void VLNDictionaryPredictionMenu::sortByWord(VLNDictionaryEntries& entries) {
    // Primary strength: neither case nor accents order the words.
    const ns::Collator collator(VLNDictionary::getInstance()->getCurrentLanguage(), ns::CollatorStrength::Primary);
    // Words that compare equal, such as "Haus" and "haus", keep their incoming order.
    std::stable_sort(entries.begin(), entries.end(), [&](const VLNDictionaryEntryPtr& a, const VLNDictionaryEntryPtr& b) {
        return collator.localizedCaseInsensitiveCompare(wordOf(a), wordOf(b)) == ns::OrderedAscending;
    });
}

std::vector<ui::MenuItemPtr> VLNDictionaryPredictionMenu::convertDictionaryEntries_withCallback(
    const VLNDictionaryEntries& entries, VLNDictionaryPredictionMenuItem::Callback callback,
    std::vector<ui::MenuItemPtr> items) const {
    for (const auto& entry : entries) {
        // The number in the action is the item's index in the whole menu. Passing the words' items
        // on to the call for the specials continues the count: after 4 words the first special
        // gets 4, where a fresh vector would repeat 0.
        const ns::String action = ns::stringWithFormat(cActionFormat, ns::stringWithFormat("%d", static_cast<int>(items.size())));
        items.push_back(std::make_shared<VLNDictionaryPredictionMenuItem>(entry->getDisplayWord(), action, callback, wordOf(entry)));
    }
    return items;
}

void VLNDictionaryPredictionMenu::showContentForOperation(VLNDictionaryOperation& operation) {
    auto view = pTextView.lock();
    if (!view) return;
    VLNDictionaryEntries words = wordListForOperation(operation);
    const auto callback = pCursorPosition == VLNPredictionCursorPositionNextWord
                              ? &VLNDictionaryPredictionMenu::menuCallbackAppendAdjacent
                              : &VLNDictionaryPredictionMenu::menuCallbackReplaceWord;
    // The specials are built before the cut because their widths count against the budget. Sorting
    // by word has to follow the cut, since applyWidthBudget reorders the words by length.
    const VLNDictionaryEntries specials = specialList();
    if (words.size() >= 2) applyWidthBudget(words, specials, view->frame().size.width);
    std::vector<ui::MenuItemPtr> items;
    if (!words.empty()) {
        sortByWord(words);
        items = convertDictionaryEntries_withCallback(words, callback, std::move(items));
    }
    items = convertDictionaryEntries_withCallback(specials, &VLNDictionaryPredictionMenu::menuCallbackSpecialButton,
                                                  std::move(items));
    showPredictionMenuWithItems(items);
}
