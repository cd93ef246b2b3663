// The storage browser's appearance record as the facade knows it: the
// colours, keyboard appearance, spinner style and icon styles the app's
// themes set (icon styles: 0 and 1 plain icons, 2 white icons). The record
// only stores the values; the library's screens read them when they draw.
#pragma once

#include "Platform/Foundation/Values/Object.hpp"
#include "Platform/Foundation/Values/Types.hpp"
#include "Platform/Text/Color.hpp"

class DXApperance final : public ns::Object {
public:
    ui::ColorPtr pTableViewBackgroundColor;
    ui::ColorPtr pTableViewPlainBackgroundColor;
    ui::ColorPtr pTableViewSeparatorColor;
    ui::ColorPtr pTableViewSectionHeaderTextColor;
    ui::ColorPtr pTableViewSectionFooterTextColor;
    ui::ColorPtr pTableViewCellTextColor;
    ui::ColorPtr pTableViewCellSelectedTextColor;
    ui::ColorPtr pTableViewCellBackgroundColor;
    ui::ColorPtr pTableViewHeaderViewTextColor;
    ui::ColorPtr pTableViewHeaderViewBackgroundColor;
    ui::ColorPtr pTableViewCellTintColor;
    ui::ColorPtr pTableViewCellSelectedColor;
    ui::ColorPtr pBottomToolbarLabelTextColor;
    ui::ColorPtr pToolbarTintColor;
    ns::Integer pKeyboardApperance = 0;
    ns::Integer pFolderTitleViewActivityIndicatorViewStyle = 0;
    ns::Integer pFileIconStyle = 0;
    ns::Integer pFileIconHighlitedStyle = 0;
    ns::Integer pFolderIconStyle = 0;
    ns::Integer pFolderIconHighlitedStyle = 0;
};
