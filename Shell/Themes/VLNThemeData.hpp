// A screen's groups of views that the current theme colours, re-coloured on
// every theme change. A screen fills the groups it has (an empty group, or a
// missing tile view, is skipped); the current theme's applyThemeWithThemeData
// does the colouring.
//
// Example:
//   auto data = VLNThemeData::themeData();   // observes theme changes from now on
//   data->pLabels.push_back(titleLabel);
//   data->updateUsingCurrentTheme();
#pragma once

#include "Platform/Foundation/StyledText/AttributedString.hpp"
#include "Platform/Foundation/Values/Object.hpp"

#include <memory>
#include <vector>

namespace ns {
class Notification;
}
namespace ui {
class Control;
class DatePicker;
class ImageView;
class Label;
class TableView;
class TextField;
class TextView;
class Toolbar;
class View;
}  // namespace ui

class VLNThemeData : public ns::Object {
public:
    // A theme data that observes theme changes for as long as it lives.
    static std::shared_ptr<VLNThemeData> themeData();
    ~VLNThemeData() override;

    std::vector<std::shared_ptr<ui::TextView>> pTextViews;
    std::vector<std::shared_ptr<ui::TextField>> pTextFields;
    std::vector<std::shared_ptr<ui::View>> pTextViewsFooters;
    std::vector<std::shared_ptr<ui::View>> pBackgroundViews;
    std::vector<std::shared_ptr<ui::View>> pPageViewControllerBackgroundViews;
    std::vector<std::shared_ptr<ui::Label>> pLabels;
    std::vector<std::shared_ptr<ui::TableView>> pTableViews;
    std::vector<std::shared_ptr<ui::View>> pPrintViewControllerViews;
    std::vector<std::shared_ptr<ui::Toolbar>> pKeyboardAccessoryBackgroundToolbars;
    std::vector<std::shared_ptr<ui::View>> pKeyboardAccessoryWebViews;
    std::vector<std::shared_ptr<ui::View>> pKeyboardAccessoryBackgroundViews;
    std::shared_ptr<ui::ImageView> pBackgroundTileImageViewSnowball;
    std::shared_ptr<ui::ImageView> pBackgroundTileImageViewSepia;
    std::shared_ptr<ui::ImageView> pBackgroundTileImageViewNighthawk;
    // Left as the screen set it by every theme.
    std::shared_ptr<ui::ImageView> pBackgroundTileImageViewW2T;
    std::vector<std::shared_ptr<ui::Control>> pControls;
    std::vector<std::shared_ptr<ui::DatePicker>> pDatePickers;

    // The current theme colours every group; nothing before the first theme.
    void updateUsingCurrentTheme();
    // The title with the current theme's label colour as its foreground;
    // without such a colour, the plain text.
    static ns::AttributedString themedPickerViewRowWithTitle(const ns::String& title);

    void registerToNotificationCenter();
    void unregisterFromNotificationCenter();
    void onThemeDidChangeNotification(const ns::Notification& notification);
};

using VLNThemeDataPtr = std::shared_ptr<VLNThemeData>;
