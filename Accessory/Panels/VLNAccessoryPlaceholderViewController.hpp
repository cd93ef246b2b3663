// A stand-in for the panels whose own classes come later (cursor, selection,
// style, magic, the character panels, statistics, speech, dictionary): the
// panel base with that panel's nib and usage name, whose nib holds three
// buttons (tags 1 to 3) that count their use and repeat while held.
#pragma once

#include "Accessory/Panels/VLNAccessoryChildViewController.hpp"

class VLNAccessoryPlaceholderViewController : public VLNAccessoryChildViewController {
public:
    static constexpr ns::Integer cFirstButtonTag = 1;
    static constexpr ns::Integer cButtonCount = 3;
    using VLNAccessoryChildViewController::VLNAccessoryChildViewController;
    ns::String className() const override { return u"VLNAccessoryPlaceholderViewController"; }
};

namespace VLNAccessoryPanelNibs {

// The panels' nib names, and their placeholder size.
inline const ns::String cCursorNib = u"VLNAccessoryCursorView";
inline const ns::String cCursorPlusNib = u"VLNAccessoryCursorView_Plus";
inline const ns::String cSelectionNib = u"VLNAccessorySelectionView";
inline const ns::String cMagicNib = u"VLNAccessoryMagicView";
inline const ns::String cStyleNib = u"VLNAccessoryStyleView";
inline const ns::String cEUCNib = u"VLNAccessoryEUCView";
inline const ns::String cBracketNib = u"VLNAccessoryBracketView";
inline const ns::String cSpecialCharsNib = u"VLNAccessorySpecialCharsView";
inline const ns::String cInfoNib = u"VLNAccessoryInfoView";
inline const ns::String cInfoPlusNib = u"VLNAccessoryInfoView_Plus";
inline const ns::String cSpeechNib = u"VLNAccessorySpeechView";
inline const ns::String cDictionaryNib = u"VLNAccessoryDictionaryView";
inline const ns::String cMoreNib = u"VLNAccessoryMoreView";
inline constexpr double cPlaceholderWidth = 320;
inline constexpr double cPlaceholderHeight = 180;
inline constexpr double cButtonSize = 44;

// Registers the builders of every panel nib; calling it again changes nothing.
void registerNibs();

}  // namespace VLNAccessoryPanelNibs
