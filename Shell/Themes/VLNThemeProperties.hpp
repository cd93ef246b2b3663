// The 52 properties of a theme record in their declaration order, written
// once: the record's fields and accessors, its property list (read by the
// host and the tests) and nothing else are made from this table.
// Each row: X(kind, Name); the field is pName, the setter setPName.
// Kinds: Flag (bool), Color (ui::ColorPtr, nil = platform default),
// Integer (a platform enumeration), String (an image name).
#pragma once

#define VLN_THEME_PROPERTIES(X)                       \
    X(Flag, BackgroundTileImageTileVisibleSnowball)   \
    X(Flag, BackgroundTileImageTileVisibleSepia)      \
    X(Flag, BackgroundTileImageTileVisibleNighthawk)  \
    X(Color, TextViewTextColor)                       \
    X(Color, TextViewTextHighlightColor)              \
    X(Color, TextViewBackgroundColor)                 \
    X(Integer, TextViewKeyboardApperance)             \
    X(Color, LabelTextColor)                          \
    X(Integer, NavigationBarStyle)                    \
    X(Color, NavigationBarBarTintColor)               \
    X(Color, NavigationBarTintColor)                  \
    X(Color, NavigationBarBackgroundColor)            \
    X(Color, NavigationBarTitleTextColor)             \
    X(Integer, ToolbarStyle)                          \
    X(Flag, ToolbarTranslucent)                       \
    X(Color, ToolbarBarTintColor)                     \
    X(Color, ToolbarTintColor)                        \
    X(Color, ToolbarBarFakeTintColor)                 \
    X(Color, MainBackgroundViewColor)                 \
    X(Color, PageViewControllerBackgroundColor)       \
    X(Color, TableViewBackgroundColor)                \
    X(Color, TableViewPlainBackgroundColor)           \
    X(Color, TableViewSeparatorColor)                 \
    X(Color, TableViewSectionHeaderTextColor)         \
    X(Color, TableViewSectionFooterTextColor)         \
    X(Color, TableViewCellTextColor)                  \
    X(Color, TableViewCellTextHighlitedColor)         \
    X(Color, TableViewCellTextSelectedColor)          \
    X(Color, TableViewCellDetailTextColor)            \
    X(Color, TableViewCellDetailTextHighlitedColor)   \
    X(Color, TableViewCellBackgroundColor)            \
    X(Color, TableViewCellTintColor)                  \
    X(Color, TableViewCellSelectedColor)              \
    X(Color, PopoveBackgroundViewBackgroundColor)     \
    X(String, PopoveBackgroundViewArrowImageName)     \
    X(Color, PopoverBackgroundViewArrowTintColor)     \
    X(Integer, StatusBarStyle)                        \
    X(Color, SegmentedControlTintColor)               \
    X(Color, StepperTintColor)                        \
    X(Color, SwitchOnTintColor)                       \
    X(Color, KeyboardAccessoryPopoverBackgroundColor) \
    X(Color, KeyboardAccessoryPopoverTintColor)       \
    X(Color, BarButtonItemEnabledTintColor)           \
    X(Color, BarButtonItemDisabledTintColor)          \
    X(Color, PrintViewBackgroundColor)                \
    X(Color, PrintViewTintColor)                      \
    X(Color, ScrollbarLightOutlineColor)              \
    X(Color, ScrollbarDarkOutlineColor)               \
    X(Color, ScrollbarFillColor)                      \
    X(Color, ScrollbarThumbFillColor)                 \
    X(Color, OverviewControllerBackgroundColor)       \
    X(Color, ControlTintColor)
