// The accented-letters panel: the special letters of the activated
// dictionary languages as buttons with a shift key, and in front of them the
// diacritic spelling variants of the word at the caret. A letter goes in
// place of the selection, a variant in place of the word.
//
// Example:
//   panel->pShiftMode = false;
//   panel->buildCharTableWithWidth(375);   // only German active, a phone: ↑ ß ä ö ü
#pragma once

#include "Accessory/Panels/VLNAccessoryCharacterPanel.hpp"

#include <functional>
#include <vector>

class VLNAccessoryEUCViewController : public VLNAccessoryCharacterPanel {
public:
    static constexpr double cWidthLimit = 768;
    // Entries this long or longer are shown shortened to cShownLength characters and "…".
    static constexpr ns::Integer cLongEntry = 13;
    static constexpr ns::Integer cShownLength = 11;
    static const ns::String& shiftUpKey();
    static const ns::String& shiftDownKey();

    // One language's letters: its id prefix, lower-case and upper-case row.
    struct LetterTable {
        const char16_t* prefix;
        const char16_t* lower;
        const char16_t* upper;
    };
    static const std::vector<LetterTable>& letterTables();

    VLNAccessoryEUCViewController();
    ns::String className() const override { return u"VLNAccessoryEUCViewController"; }

    std::vector<ns::String> pCharTable;
    bool pShiftMode = false;
    ns::Integer pButtonsPerRow = 0;
    // The diacritic variants of a word; the dictionary's by default.
    std::function<std::vector<ns::String>(const ns::String& word)> pVariantSource;

    void willOpen() override { updateROI(); }
    void viewDidAppear(bool animated) override;
    void textViewDidChangeSelection(VLNTextView& textView) override;
    void willClose() override { clearViewContent(); }
    double getWidthLimitFor(double width) override;

    // The letters of the shown tables (every table when only English or
    // nothing is activated), each once, sorted by canonical decomposition.
    static std::vector<ns::String> lettersFor(const std::function<bool(const ns::String&)>& hasActiveLanguage,
                                              bool allEnglish, bool shift);
    // The entries: sorted variants, then the letters with the shift key
    // (first on a phone, last on a tablet).
    static std::vector<ns::String> entriesFor(std::vector<ns::String> variants, std::vector<ns::String> letters,
                                              bool shift, bool phone);
    // A button's title for an entry.
    static ns::String titleForEntry(const ns::String& entry);

    void addViewContent() override;
    void clearViewContent();
    void buildCharTableWithWidth(double width);
    void buttonActionEUC(const ns::ObjectPtr& sender);

    std::vector<std::string> panelJSONMembers() const override;
};
