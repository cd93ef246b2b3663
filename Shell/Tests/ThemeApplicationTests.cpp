// What a theme puts on the screen: the appearance proxies and the storage
// library's appearance, a theme data's groups, tables, headers, footers,
// cells and their accessories, and the accessory popover's images.
#include "Platform/Graphics/ImageContext.hpp"
#include "Platform/UI/Appearance.hpp"
#include "Platform/UI/ImageView.hpp"
#include "Platform/UI/TableView.hpp"
#include "Platform/UI/Testing/UITest.hpp"
#include "Platform/UI/TextField.hpp"
#include "Platform/UI/TextView.hpp"
#include "Platform/UI/ValueControls.hpp"
#include "Shell/Themes/VLNBlueberryTheme.hpp"
#include "Shell/Themes/VLNDarkTheme.hpp"
#include "Shell/Themes/VLNDefaultTheme.hpp"
#include "Shell/Themes/VLNGreenParrotTheme.hpp"
#include "Shell/Themes/VLNSepiaTheme.hpp"
#include "Shell/Themes/VLNThemeData.hpp"
#include "Shell/Themes/VLNThemeManager.hpp"

#include <gtest/gtest.h>

namespace {

// Applies real themes to real views and compares each view with the colours the theme itself
// reports, so the tests do not repeat colour values. Most tests call a theme directly on a theme
// data, a table, a cell or the appearance proxies. Those about following a change or looking up by
// ID go through the shared manager, which must have its themes registered first. The proxies and
// the storage library's appearance are shared objects that each theme overwrites, so they are read
// straight after the theme is applied.
class ThemeApplication : public ui::testing::UITest {
protected:
    // A theme data holding one view of each kind.
    std::shared_ptr<VLNThemeData> fullThemeData() {
        // Every group gets exactly one view, so the tests can read index 0. The four background
        // tiles are single members and not lists.
        auto data = VLNThemeData::themeData();
        data->pTextViews = {std::make_shared<ui::TextView>()};
        data->pTextFields = {std::make_shared<ui::TextField>()};
        data->pTextViewsFooters = {std::make_shared<ui::View>()};
        data->pBackgroundViews = {std::make_shared<ui::View>()};
        data->pPageViewControllerBackgroundViews = {std::make_shared<ui::View>()};
        data->pLabels = {std::make_shared<ui::Label>()};
        // The style matters: a grouped table takes another background than a plain one.
        data->pTableViews = {std::make_shared<ui::TableView>(ui::Rect{}, ui::TableViewStyle::Grouped)};
        data->pPrintViewControllerViews = {std::make_shared<ui::View>()};
        data->pKeyboardAccessoryBackgroundToolbars = {std::make_shared<ui::Toolbar>()};
        data->pKeyboardAccessoryWebViews = {std::make_shared<ui::View>()};
        data->pKeyboardAccessoryBackgroundViews = {std::make_shared<ui::View>()};
        data->pBackgroundTileImageViewSnowball = std::make_shared<ui::ImageView>();
        data->pBackgroundTileImageViewSepia = std::make_shared<ui::ImageView>();
        data->pBackgroundTileImageViewNighthawk = std::make_shared<ui::ImageView>();
        data->pBackgroundTileImageViewW2T = std::make_shared<ui::ImageView>();
        data->pControls = {std::make_shared<ui::Switch>()};
        data->pDatePickers = {std::make_shared<ui::DatePicker>()};
        return data;
    }

    // Registers the five themes under their IDs.
    static void registerThemes() {
        // The manager finds themes by ID only, so a test has to call this before it switches
        // themes. The IDs run from 0 to 4.
        auto manager = VLNThemeManager::sharedManager();
        manager->registerTheme_withID(VLNDefaultTheme::theme(), VLNThemeIDDefault);
        manager->registerTheme_withID(VLNDarkTheme::theme(), VLNThemeIDDark);
        manager->registerTheme_withID(VLNSepiaTheme::theme(), VLNThemeIDSepia);
        manager->registerTheme_withID(VLNBlueberryTheme::theme(), VLNThemeIDBlueberry);
        manager->registerTheme_withID(VLNGreenParrotTheme::theme(), VLNThemeIDGreenParrot);
    }
};

TEST_F(ThemeApplication, EveryGroupOfTheThemeDataTakesItsValues) {
    auto data = fullThemeData();
    // Hidden beforehand, so that a theme which showed this tile along with its own would be
    // noticed.
    data->pBackgroundTileImageViewW2T->setHidden(true);
    auto theme = VLNSepiaTheme::theme();
    theme->applyThemeWithThemeData(*data);

    EXPECT_EQ(data->pTextViews[0]->keyboardAppearance(), ui::KeyboardAppearance::Dark);
    EXPECT_EQ(data->pTextViews[0]->backgroundColor(), theme->pTextViewBackgroundColor());
    EXPECT_EQ(data->pTextFields[0]->keyboardAppearance(), ui::KeyboardAppearance::Dark);
    // Compared by value, because this white is a fixed colour and not one that the theme reports.
    EXPECT_TRUE(data->pTextFields[0]->backgroundColor()->isEqual(*ui::Color::whiteColor())) << "white in every theme";
    EXPECT_EQ(data->pTextViewsFooters[0]->backgroundColor(), theme->pTextViewBackgroundColor());
    EXPECT_EQ(data->pBackgroundViews[0]->backgroundColor(), theme->pMainBackgroundViewColor());
    EXPECT_EQ(data->pPageViewControllerBackgroundViews[0]->backgroundColor(), theme->pPageViewControllerBackgroundColor());
    EXPECT_EQ(data->pLabels[0]->textColor(), theme->pLabelTextColor());
    EXPECT_EQ(data->pTableViews[0]->backgroundColor(), theme->pTableViewBackgroundColor()) << "grouped";
    EXPECT_EQ(data->pTableViews[0]->separatorColor(), theme->pTableViewSeparatorColor());
    // Rows that are already on screen take the new colours through a reload; one is enough for
    // each application.
    EXPECT_EQ(data->pTableViews[0]->reloadCount(), 1);
    EXPECT_EQ(data->pPrintViewControllerViews[0]->backgroundColor(), theme->pPrintViewBackgroundColor());
    EXPECT_EQ(data->pPrintViewControllerViews[0]->ownTintColor(), theme->pPrintViewTintColor());
    auto toolbar = data->pKeyboardAccessoryBackgroundToolbars[0];
    EXPECT_EQ(toolbar->barTintColor(), theme->pKeyboardAccessoryPopoverBackgroundColor());
    EXPECT_EQ(toolbar->ownTintColor(), theme->pKeyboardAccessoryPopoverTintColor());
    // A translucent bar would let the content behind it mix with the bar colour.
    EXPECT_FALSE(toolbar->isTranslucent());
    EXPECT_EQ(data->pKeyboardAccessoryWebViews[0]->backgroundColor(), theme->pKeyboardAccessoryPopoverBackgroundColor());
    // A view that is not opaque lets its background show through where it draws nothing.
    EXPECT_FALSE(data->pKeyboardAccessoryWebViews[0]->isOpaque());
    EXPECT_EQ(data->pKeyboardAccessoryBackgroundViews[0]->backgroundColor(), theme->pKeyboardAccessoryPopoverBackgroundColor());
    EXPECT_EQ(data->pKeyboardAccessoryBackgroundViews[0]->ownTintColor(), theme->pKeyboardAccessoryPopoverTintColor());
    EXPECT_TRUE(data->pBackgroundTileImageViewSnowball->isHidden());
    EXPECT_FALSE(data->pBackgroundTileImageViewSepia->isHidden()) << "only the theme's own tile shows";
    EXPECT_TRUE(data->pBackgroundTileImageViewNighthawk->isHidden());
    EXPECT_TRUE(data->pBackgroundTileImageViewW2T->isHidden()) << "the fourth tile keeps its state";
    EXPECT_EQ(data->pControls[0]->ownTintColor(), theme->pControlTintColor());
    EXPECT_EQ(data->pDatePickers[0]->textColor(), theme->pLabelTextColor());
    // Date pickers have no colours of their own: the text takes the label colour and the
    // background that of the print view.
    EXPECT_EQ(data->pDatePickers[0]->backgroundColor(), theme->pPrintViewBackgroundColor());
}

TEST_F(ThemeApplication, NilColoursPutViewsBackOnThePlatformDefault) {
    auto data = fullThemeData();
    // Sepia goes first so that the views have already been themed; a dark theme that skipped its
    // nil tints would leave the earlier values behind.
    VLNSepiaTheme::theme()->applyThemeWithThemeData(*data);
    VLNDarkTheme::theme()->applyThemeWithThemeData(*data);
    // A null tint has to be written like any other colour, as it stands for the platform's
    // default.
    EXPECT_EQ(data->pControls[0]->ownTintColor(), nullptr);
    EXPECT_EQ(data->pPrintViewControllerViews[0]->ownTintColor(), nullptr);
    EXPECT_EQ(data->pKeyboardAccessoryBackgroundToolbars[0]->ownTintColor(), nullptr);
}

TEST_F(ThemeApplication, ThemeDataFollowsEveryThemeChangeUntilReleased) {
    registerThemes();
    // This theme data is never handed to a theme by the test; what changes below arrives through
    // the manager.
    auto data = fullThemeData();
    ASSERT_TRUE(VLNThemeManager::sharedManager()->useThemeWithID(VLNThemeIDGreenParrot));
    // Green parrot shows this tile, which gives the next switch something to hide again.
    EXPECT_FALSE(data->pBackgroundTileImageViewNighthawk->isHidden());
    ASSERT_TRUE(VLNThemeManager::sharedManager()->useThemeWithID(VLNThemeIDDefault));
    EXPECT_FALSE(data->pBackgroundTileImageViewSnowball->isHidden());
    // Each change has to hide the tile of the theme before as well as show its own.
    EXPECT_TRUE(data->pBackgroundTileImageViewNighthawk->isHidden());
    std::weak_ptr<VLNThemeData> weak = data;
    data.reset();
    // The test held the only owning pointer, so the manager must not keep a theme data alive
    // merely because it follows the changes.
    EXPECT_TRUE(weak.expired());
    EXPECT_TRUE(VLNThemeManager::sharedManager()->useThemeWithID(VLNThemeIDSepia)) << "a released theme data is not called";
}

TEST_F(ThemeApplication, PickerRowsTakeTheLabelColourWhenThereIsOne) {
    // Relies on no theme being in use when a test begins. The row is then plain text without
    // attributes, and the picker draws it in its own colour.
    EXPECT_TRUE(VLNThemeData::themedPickerViewRowWithTitle(u"Row").attributesAtIndex_effectiveRange(0, nullptr).empty())
        << "no theme yet";
    registerThemes();
    VLNThemeManager::sharedManager()->useThemeWithID(VLNThemeIDSepia);
    auto row = VLNThemeData::themedPickerViewRowWithTitle(u"Row");
    EXPECT_EQ(row.string(), u"Row");
    auto color = row.attribute_atIndex_effectiveRange(ns::ForegroundColorAttributeName, 0, nullptr);
    // The attribute holds a general value, so the theme's colour is wrapped in the same way before
    // the two are compared.
    EXPECT_TRUE(color.isEqual(ns::Id(VLNThemeManager::sharedManager()->currentTheme()->pLabelTextColor())));
}

TEST_F(ThemeApplication, PlainAndGroupedTablesTakeTheirOwnBackgrounds) {
    auto theme = VLNSepiaTheme::theme();
    // Inset grouped tables count as grouped; only the plain style has a background of its own.
    for (auto style : {ui::TableViewStyle::Plain, ui::TableViewStyle::Grouped, ui::TableViewStyle::InsetGrouped}) {
        ui::TableView table({}, style);
        theme->applyThemeForTableView(table);
        EXPECT_EQ(table.backgroundColor(), style == ui::TableViewStyle::Plain ? theme->pTableViewPlainBackgroundColor()
                                                                              : theme->pTableViewBackgroundColor());
        EXPECT_EQ(table.separatorColor(), theme->pTableViewSeparatorColor());
        // The table is new for every style, so the count starts at 0 each time and one application
        // brings it to 1.
        EXPECT_EQ(table.reloadCount(), 1);
    }
}

TEST_F(ThemeApplication, OnlyHeaderFooterViewsAreColoured) {
    auto theme = VLNDarkTheme::theme();
    ui::TableViewHeaderFooterView header;
    auto background = std::make_shared<ui::View>();
    // Starts out red so that the clearing can be seen; a view without a colour would pass without
    // any work by the theme.
    background->setBackgroundColor(ui::Color::redColor());
    header.setBackgroundView(background);
    // The table is passed as null, since the colours come from the theme and the header alone.
    theme->applyThemeForTableView_sectionHeaderView(nullptr, header);
    EXPECT_EQ(header.textLabel()->textColor(), theme->pTableViewSectionHeaderTextColor());
    EXPECT_EQ(background->backgroundColor(), nullptr) << "the background view is cleared";

    ui::TableViewHeaderFooterView footer;
    theme->applyThemeForTableView_sectionFooterView(nullptr, footer);
    EXPECT_EQ(footer.textLabel()->textColor(), theme->pTableViewSectionFooterTextColor());

    ui::View plain;
    auto red = ui::Color::redColor();
    plain.setBackgroundColor(red);
    // A theme may be handed any view as a header; one of another type has no text label to colour
    // and has to come back untouched.
    theme->applyThemeForTableView_sectionHeaderView(nullptr, plain);
    EXPECT_EQ(plain.backgroundColor(), red) << "not a header-footer view: unchanged";
}

TEST_F(ThemeApplication, CellsTakeTextColoursBackgroundTintAndSelectedBackground) {
    auto theme = VLNBlueberryTheme::theme();
    ui::TableViewCell cell;
    // The cell is new and has no accessory, which leaves only its colours and the selected
    // background to check.
    theme->applyThemeForTableView_cellView(nullptr, cell);
    EXPECT_EQ(cell.textLabel()->textColor(), theme->pTableViewCellTextColor());
    EXPECT_EQ(cell.textLabel()->highlightedTextColor(), theme->pTableViewCellTextHighlitedColor());
    EXPECT_EQ(cell.detailTextLabel()->textColor(), theme->pTableViewCellDetailTextColor());
    EXPECT_EQ(cell.detailTextLabel()->highlightedTextColor(), theme->pTableViewCellDetailTextHighlitedColor());
    EXPECT_EQ(cell.backgroundColor(), theme->pTableViewCellBackgroundColor());
    EXPECT_EQ(cell.ownTintColor(), theme->pTableViewCellTintColor());
    // The theme has to supply this view, as a new cell has none. Without it the selection colour
    // would have nowhere to go.
    ASSERT_NE(cell.selectedBackgroundView(), nullptr);
    EXPECT_EQ(cell.selectedBackgroundView()->backgroundColor(), theme->pTableViewCellSelectedColor());
}

TEST_F(ThemeApplication, DisclosureIndicatorIsTintedDarkGreyOnlyUnderSepiaAndGreenParrot) {
    registerThemes();
    auto manager = VLNThemeManager::sharedManager();
    // Covers every ID that registerThemes filled; at() throws if one of them is missing.
    for (ns::Integer themeID = 0; themeID <= 4; ++themeID) {
        SCOPED_TRACE(themeID);
        ui::TableViewCell cell;
        cell.setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
        // Taken from the registry and applied directly, so no theme change is needed and the
        // current theme plays no part.
        manager->pRegisteredThemes().at(themeID)->applyThemeForTableView_cellView(nullptr, cell);
        // The platform's own indicator is replaced by an image view, because the theme chooses
        // both the picture and its tint.
        auto accessory = std::dynamic_pointer_cast<ui::ImageView>(cell.accessoryView());
        ASSERT_NE(accessory, nullptr);
        EXPECT_EQ(accessory->imageName(), ns::String(u"FM_folder_Acc"));
        bool tinted = themeID == VLNThemeIDSepia || themeID == VLNThemeIDGreenParrot;
        if (tinted) {
            ASSERT_NE(accessory->imageTintColor(), nullptr);
            EXPECT_TRUE(accessory->imageTintColor()->isEqual(*ui::Color::darkGrayColor()));
        } else {
            // Without a tint the picture keeps the colours it was drawn with.
            EXPECT_EQ(accessory->imageTintColor(), nullptr);
        }
    }
}

// Adds nothing to the image view but a type of its own. The theme removes plain image views only,
// and a test that also accepted subclasses would take this one away.
class CustomAccessory : public ui::ImageView {};

TEST_F(ThemeApplication, OtherAccessoriesLoseOnlyAPlainImageView) {
    auto theme = VLNSepiaTheme::theme();
    ui::TableViewCell cell;
    cell.setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
    // Gives the cell the disclosure image that the next application has to remove.
    theme->applyThemeForTableView_cellView(nullptr, cell);
    cell.setAccessoryType(ui::TableViewCellAccessoryType::Checkmark);
    // Changing the accessory type does not clear the view set earlier, and a custom view would
    // hide the checkmark, so the theme must take its image away.
    theme->applyThemeForTableView_cellView(nullptr, cell);
    EXPECT_EQ(cell.accessoryView(), nullptr) << "the earlier theme's disclosure image goes";

    auto custom = std::make_shared<CustomAccessory>();
    cell.setAccessoryView(custom);
    theme->applyThemeForTableView_cellView(nullptr, cell);
    EXPECT_EQ(cell.accessoryView(), custom) << "a subclass of the image view stays";
    // An accessory that is no image view at all cannot come from a theme and must be kept too.
    auto button = std::make_shared<ui::Switch>();
    cell.setAccessoryView(button);
    theme->applyThemeForTableView_cellView(nullptr, cell);
    EXPECT_EQ(cell.accessoryView(), button);
}

TEST_F(ThemeApplication, CellsBefore13GetColoursOnly) {
    auto profile = ui::DeviceProfile::phone();
    profile.systemVersion = u"12.4";
    // The version has to be in place before the theme is applied, since it decides how much of the
    // cell is changed.
    useProfile(profile);
    ui::TableViewCell cell;
    cell.setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
    auto theme = VLNSepiaTheme::theme();
    theme->applyThemeForTableView_cellView(nullptr, cell);
    // The colours are still set on 12.4; the accessory picture and the selected background belong
    // to version 13 and later.
    EXPECT_EQ(cell.backgroundColor(), theme->pTableViewCellBackgroundColor());
    EXPECT_EQ(cell.accessoryView(), nullptr);
    EXPECT_EQ(cell.selectedBackgroundView(), nullptr);
}

TEST_F(ThemeApplication, ConfigureApperanceSetsTheProxiesAndTheStorageLibrary) {
    auto theme = VLNSepiaTheme::theme();
    theme->configureApperance();
    const auto& appearance = ui::Appearance::shared();
    // The proxy value is an optional around a pointer. Holding null means that the theme asked for
    // the platform's colour, which differs from never having been set.
    ASSERT_TRUE(appearance.textView.tintColor.has_value());
    EXPECT_EQ(*appearance.textView.tintColor, nullptr) << "the platform's caret colour";
    EXPECT_EQ(*appearance.textView.textColor, theme->pTextViewTextColor());
    EXPECT_EQ(*appearance.textView.backgroundColor, theme->pTextViewBackgroundColor());
    auto& bar = ui::Appearance::shared().navigationBar();
    EXPECT_EQ(bar.barStyle(), ui::BarStyle::Black);
    EXPECT_EQ(bar.barTintColor(), theme->pNavigationBarBarTintColor());
    EXPECT_EQ(bar.tintColor(), theme->pNavigationBarTintColor());
    EXPECT_EQ(bar.titleTextColor(), theme->pNavigationBarTitleTextColor());
    // Written as null in the same way, so that the selected segment returns to the platform's
    // look.
    EXPECT_EQ(*appearance.segmentedControl.selectedSegmentTintColor, nullptr);
    EXPECT_EQ(*appearance.switchControl.onTintColor, theme->pSwitchOnTintColor());
    EXPECT_EQ(*appearance.toolbar.barStyle, ui::BarStyle::Black);
    EXPECT_EQ(*appearance.toolbar.translucent, false);
    EXPECT_EQ(*appearance.toolbar.barTintColor, theme->pToolbarBarTintColor());

    // The library's appearance is filled by the same call as the proxies, so no further step is
    // needed before reading it.
    auto library = VLNTheme::dockraApperance();
    EXPECT_EQ(library->pTableViewBackgroundColor, theme->pTableViewBackgroundColor());
    // The library's names differ from the theme's: its selected text takes the colour the theme
    // uses for highlighted text.
    EXPECT_EQ(library->pTableViewCellSelectedTextColor, theme->pTableViewCellTextHighlitedColor());
    // The library's header views share the background of plain tables, although a theme has a
    // separate one for grouped tables.
    EXPECT_EQ(library->pTableViewHeaderViewBackgroundColor, theme->pTableViewPlainBackgroundColor());
    EXPECT_TRUE(library->pBottomToolbarLabelTextColor->isEqual(*ui::Color::lightTextColor()));
    // The library takes its styles as plain integers. These three match the sepia row of the table
    // in the next test.
    EXPECT_EQ(library->pKeyboardApperance, 1);
    EXPECT_EQ(library->pFolderTitleViewActivityIndicatorViewStyle, 2);
    EXPECT_EQ(library->pFileIconHighlitedStyle, 2);
}

TEST_F(ThemeApplication, StorageLibraryStylesOfEachTheme) {
    struct Case {
        VLNThemePtr theme;
        // The order here is the order of the numbers in each row: for the default theme the
        // keyboard is 0, the spinner 2, the file icon 1 and its highlighted form 2.
        ns::Integer keyboard, spinner, file, fileHighlited, folder, folderHighlited;
        bool lightLabel;
    };
    const Case cases[] = {
        {VLNDefaultTheme::theme(), 0, 2, 1, 2, 1, 2, false}, {VLNDarkTheme::theme(), 1, 1, 2, 1, 2, 1, true},
        {VLNSepiaTheme::theme(), 1, 2, 1, 2, 1, 2, true},    {VLNBlueberryTheme::theme(), 1, 1, 2, 1, 2, 1, true},
        {VLNGreenParrotTheme::theme(), 1, 2, 1, 1, 2, 1, true},
    };
    for (const auto& c : cases) {
        // Fills the library's appearance alone, without the proxies. All cases write to one shared
        // object, so each must set every value again.
        c.theme->configureDockraApperance();
        auto library = VLNTheme::dockraApperance();
        EXPECT_EQ(library->pKeyboardApperance, c.keyboard);
        EXPECT_EQ(library->pFolderTitleViewActivityIndicatorViewStyle, c.spinner);
        // Green parrot is the only row whose file icon keeps its style when highlighted, 1 and 1,
        // while its folder icon changes from 2 to 1.
        EXPECT_EQ(library->pFileIconStyle, c.file);
        EXPECT_EQ(library->pFileIconHighlitedStyle, c.fileHighlited);
        EXPECT_EQ(library->pFolderIconStyle, c.folder);
        EXPECT_EQ(library->pFolderIconHighlitedStyle, c.folderHighlited);
        // Only the default theme has the dark label; the other four use the light one.
        EXPECT_TRUE(library->pBottomToolbarLabelTextColor->isEqual(*(c.lightLabel ? ui::Color::lightTextColor()
                                                                                  : ui::Color::darkGrayColor())));
    }
}

TEST_F(ThemeApplication, RedCaretOfGreenParrotAndBlueberryOnly) {
    // Red and plain themes take turns at the start, so a red caret left over from the theme before
    // would be caught.
    for (auto [theme, red] : std::vector<std::pair<VLNThemePtr, bool>>{{VLNGreenParrotTheme::theme(), true},
                                                                       {VLNDefaultTheme::theme(), false},
                                                                       {VLNBlueberryTheme::theme(), true},
                                                                       {VLNDarkTheme::theme(), false},
                                                                       {VLNSepiaTheme::theme(), false}}) {
        theme->configureApperance();
        // Turns a proxy that was never set into null, so both cases read as the platform's caret.
        auto tint = ui::Appearance::shared().textView.tintColor.value_or(nullptr);
        EXPECT_EQ(tint != nullptr && tint->isEqual(*ui::Color::redColor()), red);
        // Rules out a third possibility: a theme without the red caret must leave no other colour
        // there.
        EXPECT_TRUE(red || tint == nullptr);
    }
}

TEST_F(ThemeApplication, PopoverImagesAreTintedOnlyWithAnAccessoryBackground) {
    // Each call makes a new blank image of 2 by 2 points. The image has to be fetched before the
    // context is ended, as it is read from the current context.
    auto image = [] {
        ui::GraphicsBeginImageContext({2, 2});
        auto made = ui::GraphicsGetImageFromCurrentImageContext();
        ui::GraphicsEndImageContext();
        return made;
    };
    VLNPopoverContainerViewProperties properties{image(), image(), image(), image(), image()};
    // Kept so that a replaced image can be told from the original by its pointer.
    auto before = properties.upArrowImage;
    // The default theme has no accessory background colour, and without one there is nothing to
    // tint with.
    VLNDefaultTheme::theme()->applyThemeForPopoverContainerViewProperties(properties);
    EXPECT_EQ(properties.upArrowImage, before) << "no accessory background colour: unchanged";
    VLNSepiaTheme::theme()->applyThemeForPopoverContainerViewProperties(properties);
    for (const auto& tinted : {properties.upArrowImage, properties.downArrowImage, properties.leftArrowImage,
                               properties.rightArrowImage, properties.backgroundImage}) {
        ASSERT_NE(tinted, nullptr);
        // Tinting makes a new image instead of changing the old one, so the pointer must differ
        // from the one kept above.
        EXPECT_NE(tinted, before);
    }
}

}  // namespace
