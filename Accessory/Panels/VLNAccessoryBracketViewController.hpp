// The bracket panel: quotation marks and bracket pairs ordered by the
// activated dictionary languages and the device's region; a tap wraps the
// selection, or the sentence at the caret, in the pair, or puts the empty
// pair at the caret with the caret between its parts.
//
// Example:
//   auto pairs = VLNAccessoryBracketViewController::pairTexts(
//       [&](const ns::String& part) { return activeIds.containsString(part); }, u"de_CH");
//   // "...", '...', „...“, «...», (...), …
#pragma once

#include "Accessory/Panels/VLNAccessoryCharacterPanel.hpp"

#include <functional>
#include <vector>

class VLNAccessoryBracketViewController : public VLNAccessoryCharacterPanel {
public:
    static constexpr double cWidthLimit = 420;
    // The filler of the last row: four no-break spaces.
    static const ns::String& spacer();

    VLNAccessoryBracketViewController();
    ns::String className() const override { return u"VLNAccessoryBracketViewController"; }

    // The entries as last built (spacers included), and the cells per row.
    std::vector<ns::String> pEntries;
    ns::Integer pCellsPerRow = 0;

    void willOpen() override { updateROI(); }
    void textViewDidChangeSelection(VLNTextView&) override { updateROI(); }
    double getWidthLimitFor(double width) override;
    // The selection, or the sentence around the word nearest the caret.
    bool updateROI() override;

    // The pairs for the activated languages (`active` answers whether an
    // activated id contains a text) and the locale identifier.
    static std::vector<ns::String> pairTexts(const std::function<bool(const ns::String&)>& active,
                                             const ns::String& localeIdentifier);
    // The VoiceOver key of a pair text; empty for the spacer.
    static ns::String voiceOverKey(const ns::String& pair);
    // The opening and closing parts of a pair text.
    static std::pair<ns::String, ns::String> partsOfPair(const ns::String& pair);

    void addViewContent() override;
    void buildBracketTable(double width);
    void buttonActionBracket(const ns::ObjectPtr& sender);
    // Wraps the target range in the pair's parts.
    void wrapWithPair(const ns::String& pair);

    std::vector<std::string> panelJSONMembers() const override;
};
