// The record of one colour theme: 52 properties (colours, bar and keyboard
// styles, tile flags and the popover arrow's image name) and the operations
// that put them on screen: once per switch on the appearance proxies and the
// storage library's appearance (configureApperance), on the views a screen
// lists in its theme data (applyThemeWithThemeData), and on single tables,
// cells, headers, footers, accessory toolbars and popover images on request.
// A bare record has every colour nil (the platform's default), every style 0
// and every flag NO; the built-in themes set their values when made.
//
// Example:
//   auto sepia = VLNSepiaTheme::theme();
//   sepia->configureApperance();            // proxies and storage library
//   sepia->applyThemeForTableView(*table);  // one table now
#pragma once

#include "Dockra/Core/DXApperance.hpp"
#include "Platform/Foundation/Values/Object.hpp"
#include "Platform/Foundation/Values/String.hpp"
#include "Platform/Foundation/Values/Types.hpp"
#include "Platform/Text/Color.hpp"
#include "Shell/Themes/VLNThemeProperties.hpp"

#include <memory>
#include <optional>
#include <variant>
#include <vector>

class VLNThemeData;
namespace ui {
class Image;
class TableView;
class TableViewCell;
class Toolbar;
class View;
}  // namespace ui

// The values the theme properties hold: keyboard appearance 0 default,
// 1 dark; bar style 0 default, 1 black; status bar 0 default, 1 light
// content, 3 dark content.
enum : ns::Integer { VLNStatusBarStyleDefault = 0, VLNStatusBarStyleLightContent = 1, VLNStatusBarStyleDarkContent = 3 };

// The container images of the accessory bar's panel popover.
struct VLNPopoverContainerViewProperties {
    std::shared_ptr<ui::Image> upArrowImage;
    std::shared_ptr<ui::Image> downArrowImage;
    std::shared_ptr<ui::Image> leftArrowImage;
    std::shared_ptr<ui::Image> rightArrowImage;
    std::shared_ptr<ui::Image> backgroundImage;
};

class VLNTheme : public ns::Object {
public:
    using Flag = bool;
    using Color = ui::ColorPtr;
    using Integer = ns::Integer;
    using String = std::optional<ns::String>;

    VLNTheme() = default;
    // A new record of this class; each built-in theme has its own.
    static std::shared_ptr<VLNTheme> theme() { return std::make_shared<VLNTheme>(); }

#define VLN_THEME_ACCESSORS(kind, Name)                    \
    const kind& p##Name() const { return p##Name##_; }     \
    void setP##Name(kind value) { p##Name##_ = std::move(value); }
    VLN_THEME_PROPERTIES(VLN_THEME_ACCESSORS)
#undef VLN_THEME_ACCESSORS

    // One property as the host and the tests read it, in declaration order.
    using PropertyValue = std::variant<Flag, Color, Integer, String>;
    struct Property {
        const char* name;
        PropertyValue value;
    };
    std::vector<Property> properties() const;

    // ---- once per switch
    // The appearance proxies, then configureDockraApperance (a subclass's override runs).
    virtual void configureApperance();
    // The table colours into the storage library's appearance object.
    virtual void configureDockraApperance();

    // The storage library's appearance record: the shared library's, or,
    // before the library starts, a record of its own that keeps the values.
    static std::shared_ptr<DXApperance> dockraApperance();

    // ---- a screen's theme data: the fourteen groups in order
    void applyThemeWithThemeData(const VLNThemeData& data);
    void applyThemeForTextViewsWithThemeData(const VLNThemeData& data);
    void applyThemeForTextFieldsWithThemeData(const VLNThemeData& data);
    void applyThemeForTextViewsFootersWithThemeData(const VLNThemeData& data);
    void applyThemeForPageViewControllersWithData(const VLNThemeData& data);
    void applyThemeForPageViewControllerBackgroundViewsWithThemeData(const VLNThemeData& data);
    void applyThemeForLabelsWithData(const VLNThemeData& data);
    void applyThemeForTableViewsWithThemeData(const VLNThemeData& data);
    void applyThemeForPrintViewControllerViewsWithThemeData(const VLNThemeData& data);
    void applyThemeForKeyboardAccessoryBackgroundToolbarsWithThemeData(const VLNThemeData& data);
    void applyThemeForKeyboardAccessoryWebViewsWithThemeData(const VLNThemeData& data);
    void applyThemeForKeyboardAccessoryBackgroundViewsWithThemeData(const VLNThemeData& data);
    void applyThemeForBackgroundTileImageViewsWithThemeData(const VLNThemeData& data);
    void applyThemeForControlsWithThemeData(const VLNThemeData& data);
    void applyThemeForDatePickersWithThemeData(const VLNThemeData& data);

    // ---- single elements
    // Grouped and inset-grouped tables take the grouped background, plain ones
    // the plain background; then the separators, a reload and a redraw.
    void applyThemeForTableView(ui::TableView& tableView);
    // Only platform header-footer views: text colour, background view cleared.
    void applyThemeForTableView_sectionHeaderView(ui::TableView* tableView, ui::View& view);
    void applyThemeForTableView_sectionFooterView(ui::TableView* tableView, ui::View& view);
    void applyThemeForTableView_cellView(ui::TableView* tableView, ui::TableViewCell& cell);
    void applyThemeForKeyboardAccessoryBackgroundToolbar(ui::Toolbar& toolbar);
    // Each image tinted with the accessory popover background; nothing without that colour.
    void applyThemeForPopoverContainerViewProperties(VLNPopoverContainerViewProperties& properties);

protected:
    // What each built-in theme sets on the storage library after the base
    // step: keyboard, spinner and icon styles, and the bottom toolbar's label
    // colour when not nil.
    struct DockraStyles {
        ns::Integer keyboardApperance = 0;
        ns::Integer activityIndicatorViewStyle = 0;
        ns::Integer fileIconStyle = 0;
        ns::Integer fileIconHighlitedStyle = 0;
        ns::Integer folderIconStyle = 0;
        ns::Integer folderIconHighlitedStyle = 0;
        ui::ColorPtr bottomToolbarLabelTextColor;
    };
    void setDockraIconStyles(const DockraStyles& styles);
    // The dark and blueberry themes' styles: dark keyboard, white spinner,
    // white icons that turn plain when highlighted, light label text.
    static DockraStyles darkDockraStyles();

private:
#define VLN_THEME_FIELD(kind, Name) kind p##Name##_{};
    VLN_THEME_PROPERTIES(VLN_THEME_FIELD)
#undef VLN_THEME_FIELD
};

using VLNThemePtr = std::shared_ptr<VLNTheme>;
