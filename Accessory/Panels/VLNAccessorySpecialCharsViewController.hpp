// The special-characters panel: symbols, a no-break hyphen and a no-break
// space as buttons in rows; a tap puts the character in place of the
// selection and the panel stays open.
//
// Example:
//   bar->openSpecialCharsView();          // at the magic button
//   panel->buildCharTableWithWidth(320);  // phone: 4 per row, 12 rows, 528 high
#pragma once

#include "Accessory/Panels/VLNAccessoryCharacterPanel.hpp"

#include <vector>

class VLNAccessorySpecialCharsViewController : public VLNAccessoryCharacterPanel {
public:
    // The symbol strings, cut into user-perceived characters.
    static const std::vector<ns::String>& symbolStrings();
    static constexpr char16_t cNoBreakHyphen = 0x2011;
    static constexpr char16_t cNoBreakSpace = 0x00A0;

    VLNAccessorySpecialCharsViewController();
    ns::String className() const override { return u"VLNAccessorySpecialCharsViewController"; }

    // The entries as last built (fillers included), and the items per row.
    std::vector<ns::String> pEntries;
    ns::Integer pItemsPerRow = 0;

    // The 45 entries in display order: the symbols' characters, then the
    // localised names of the no-break hyphen and the no-break space.
    static std::vector<ns::String> entries();
    void addViewContent() override;
    void buildCharTableWithWidth(double width);
    // The sender is a bar button item (its title) or a button (its current title).
    void buttonActionSpecialChars(const ns::ObjectPtr& sender);
    // What a title inserts: the two names become their characters.
    static ns::String insertionForTitle(const ns::String& title);

    std::vector<std::string> panelJSONMembers() const override;
};
