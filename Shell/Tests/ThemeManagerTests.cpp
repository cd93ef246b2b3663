// Switching themes: the registry, the change notification, existing views
// picking up the new proxies, themed tables, the popover arrow and the
// themed screen base.
#include "Platform/Foundation/Runtime/NotificationCenter.hpp"
#include "Platform/Foundation/Services/MissingTexts.hpp"
#include "Platform/UI/Appearance.hpp"
#include "Platform/UI/ImageView.hpp"
#include "Platform/UI/Testing/UITest.hpp"
#include "Platform/UI/TextView.hpp"
#include "Platform/UI/Window.hpp"
#include "Shell/Themes/VLNBlueberryTheme.hpp"
#include "Shell/Themes/VLNDarkTheme.hpp"
#include "Shell/Themes/VLNDefaultTheme.hpp"
#include "Shell/Themes/VLNGreenParrotTheme.hpp"
#include "Shell/Themes/VLNPopoverBackgroundView.hpp"
#include "Shell/Themes/VLNSepiaTheme.hpp"
#include "Shell/Themes/VLNTableViewController.hpp"
#include "Shell/Themes/VLNThemeEditorServices.hpp"
#include "Shell/Themes/VLNThemeManager.hpp"
#include "Shell/Themes/VLNViewController.hpp"

#include <gtest/gtest.h>

#include <numbers>

namespace {

// Checks what a switch in the shared theme manager does to the rest of the interface.
// useThemeWithID() looks the ID up in the registry, makes that record current, refreshes the
// appearance proxies and posts the change notification; views, tables, popovers and screens are
// then compared with the colours of currentTheme(). SetUp registers five themes but applies none,
// so a test that needs a current theme switches first. The notification counter also counts
// switches made as preparation, so a test may have to reset it.
class ThemeManagerTests : public ui::testing::UITest {
protected:
    void SetUp() override {
        ui::testing::UITest::SetUp();
        manager = VLNThemeManager::sharedManager();
        // Observed before the themes are registered, so a registration that posted would show up
        // in the count. SwitchingToTheSameIDTwiceReappliesAndPostsTwice relies on there being
        // none.
        token = ns::NotificationCenter::defaultCenter().addObserverForName_object_usingBlock(
            VLNThemeManagerDidChangeThemeNotification, {}, [this](const ns::Notification&) { ++notifications; });
        manager->registerTheme_withID(VLNDefaultTheme::theme(), VLNThemeIDDefault);
        manager->registerTheme_withID(VLNDarkTheme::theme(), VLNThemeIDDark);
        manager->registerTheme_withID(VLNSepiaTheme::theme(), VLNThemeIDSepia);
        manager->registerTheme_withID(VLNBlueberryTheme::theme(), VLNThemeIDBlueberry);
        manager->registerTheme_withID(VLNGreenParrotTheme::theme(), VLNThemeIDGreenParrot);
    }
    void TearDown() override {
        // The block holds a bare this, so it must leave the centre before the fixture is
        // destroyed; a later post would otherwise write to a dead counter.
        ns::NotificationCenter::defaultCenter().removeObserver(token);
        ui::testing::UITest::TearDown();
    }

    std::shared_ptr<VLNThemeManager> manager;
    int notifications = 0;
    ns::ObjectPtr token;
};

TEST_F(ThemeManagerTests, UnregisteredIDsAreRefusedWithoutAnyChange) {
    ASSERT_TRUE(manager->useThemeWithID(VLNThemeIDSepia));
    // The switch to Sepia has already posted once, so counting starts again here.
    notifications = 0;
    log().clear();
    // The registered IDs run from 0 to 4, which puts 5 and -1 just outside either end.
    for (ns::Integer themeID : {5, -1}) {
        SCOPED_TRACE(themeID);
        EXPECT_FALSE(manager->useThemeWithID(themeID));
        EXPECT_EQ(manager->pCurrentThemeID(), VLNThemeIDSepia);
    }
    EXPECT_EQ(notifications, 0);
    EXPECT_EQ(log().lines(), (std::vector<std::string>{"Could not find theme with ID '5'", "Could not find theme with ID '-1'"}));
}

// Registering a theme, even under ID 0, does not make it current. Callers must allow for a null
// theme and an empty ID until the first successful switch.
TEST_F(ThemeManagerTests, NoCurrentThemeBeforeTheFirstSwitch) {
    EXPECT_EQ(manager->currentTheme(), nullptr);
    EXPECT_FALSE(manager->pCurrentThemeID().has_value());
}

TEST_F(ThemeManagerTests, SwitchingToTheSameIDTwiceReappliesAndPostsTwice) {
    EXPECT_TRUE(manager->useThemeWithID(VLNThemeIDDark));
    // Wipes one value the first switch had set. Only a second full application brings Black back;
    // a shortcut for the current ID would leave it empty. Skipping an unchanged choice is left to
    // the app delegate, which compares before it switches.
    ui::Appearance::shared().toolbar.barStyle.reset();
    EXPECT_TRUE(manager->useThemeWithID(VLNThemeIDDark));
    EXPECT_EQ(notifications, 2);
    EXPECT_EQ(ui::Appearance::shared().toolbar.barStyle, ui::BarStyle::Black) << "applied again";
    EXPECT_EQ(manager->currentTheme(), manager->pRegisteredThemes().at(VLNThemeIDDark));
}

// The lookup goes by the record itself, not by the kind of theme: once another Sepia theme takes
// the ID, the old one is no longer found. The answer 0 is also the default theme's ID, so 0 alone
// does not tell a caller which of the two it has.
TEST_F(ThemeManagerTests, ReplacedAndUnknownRecordsHaveIDZero) {
    // Holding the shared pointer keeps the old record alive after the registry lets go of it, so
    // the raw pointer passed below stays valid.
    auto first = manager->pRegisteredThemes().at(VLNThemeIDSepia);
    EXPECT_EQ(manager->getThemeID(first.get()), VLNThemeIDSepia);
    manager->registerTheme_withID(VLNSepiaTheme::theme(), VLNThemeIDSepia);
    EXPECT_EQ(manager->getThemeID(first.get()), 0);
    EXPECT_EQ(manager->getThemeID(VLNGreenParrotTheme::theme().get()), 0) << "never registered";
}

TEST_F(ThemeManagerTests, ExistingViewsPickUpTheNewProxiesAndBlueberryToDarkResetsTheCaret) {
    auto text = std::make_shared<ui::TextView>();
    auto toolbar = std::make_shared<ui::Toolbar>();
    auto container = std::make_shared<ui::View>();
    // The toolbar sits one level down, so a refresh that reached only the window's direct subviews
    // would miss it.
    container->addSubview(toolbar);
    // The window may already hold views, so positions are counted from here: text lands at this
    // index and container right after it.
    auto before = window().subviews().size();
    window().addSubview(text);
    window().addSubview(container);

    ASSERT_TRUE(manager->useThemeWithID(VLNThemeIDBlueberry));
    auto blueberry = manager->currentTheme();
    ASSERT_NE(text->ownTintColor(), nullptr);
    EXPECT_TRUE(text->ownTintColor()->isEqual(*ui::Color::redColor()));
    EXPECT_EQ(text->textColor(), blueberry->pTextViewTextColor());
    EXPECT_EQ(toolbar->barTintColor(), blueberry->pToolbarBarTintColor()) << "deep views too";

    ASSERT_TRUE(manager->useThemeWithID(VLNThemeIDDark));
    // Blueberry gave the caret its own red tint and Dark gives it none. The old tint has to be
    // taken off, or the red would stay in the dark theme.
    EXPECT_EQ(text->ownTintColor(), nullptr) << "the platform's caret colour again";
    EXPECT_EQ(text->backgroundColor(), manager->currentTheme()->pTextViewBackgroundColor());
    ASSERT_EQ(window().subviews().size(), before + 2);
    EXPECT_EQ(window().subviews()[before], text) << "the order of the window's views stays";
}

TEST_F(ThemeManagerTests, HiddenTableIsRecolouredWhenShownAgain) {
    manager->useThemeWithID(VLNThemeIDDefault);
    auto controller = std::make_shared<VLNTableViewController>(ui::TableViewStyle::Grouped);
    showRoot(controller);
    auto table = controller->tableView();
    EXPECT_EQ(table->backgroundColor(), manager->currentTheme()->pTableViewBackgroundColor());
    ASSERT_NE(controller->pNotificationObserver(), nullptr);

    manager->useThemeWithID(VLNThemeIDSepia);
    EXPECT_EQ(table->backgroundColor(), manager->currentTheme()->pTableViewBackgroundColor()) << "visible: at once";

    // The first argument says whether the view is appearing, so false hides the table. The
    // controller gives up its observer on the way, and later switches no longer reach it.
    controller->beginAppearanceTransition(false, false);
    controller->endAppearanceTransition();
    EXPECT_EQ(controller->pNotificationObserver(), nullptr);
    int reloads = table->reloadCount();
    manager->useThemeWithID(VLNThemeIDDark);
    EXPECT_EQ(table->reloadCount(), reloads) << "hidden: not before it is shown";
    // The current theme is Dark by now, so the expected old colour is fetched from the registry
    // under Sepia's ID.
    EXPECT_EQ(table->backgroundColor(), manager->pRegisteredThemes().at(VLNThemeIDSepia)->pTableViewBackgroundColor());

    // No notification was received while hidden, so showing the table must itself bring in the
    // current theme, or Sepia's colour would stay.
    controller->beginAppearanceTransition(true, false);
    controller->endAppearanceTransition();
    EXPECT_EQ(table->backgroundColor(), manager->currentTheme()->pTableViewBackgroundColor());
}

TEST_F(ThemeManagerTests, TableControllerColoursHeadersFootersAndCellsAsTheyAreShown) {
    manager->useThemeWithID(VLNThemeIDGreenParrot);
    auto controller = std::make_shared<VLNTableViewController>();
    auto table = controller->tableView();
    ui::TableViewHeaderFooterView header, footer;
    ui::TableViewCell cell;
    // Colouring happens when a part is displayed, not when it is made, so a bare header, footer
    // and cell are enough and the controller need not be in a window.
    table->displayHeaderView_forSection(header, 0);
    table->displayFooterView_forSection(footer, 0);
    table->displayCell_forRow(cell, 0);
    auto theme = manager->currentTheme();
    EXPECT_EQ(header.textLabel()->textColor(), theme->pTableViewSectionHeaderTextColor());
    EXPECT_EQ(footer.textLabel()->textColor(), theme->pTableViewSectionFooterTextColor());
    EXPECT_EQ(cell.backgroundColor(), theme->pTableViewCellBackgroundColor());
}

TEST_F(ThemeManagerTests, PopoverArrowIsRotatedAndPlacedByDirection) {
    manager->useThemeWithID(VLNThemeIDSepia);
    const double W = 300, H = 200, B = 30, A = 15, O = 10;
    struct Case {
        ns::UInteger direction;
        double x, y, rotation;
    };
    // The offset moves the arrow along x for Up and Down and along y for Left and Right. Here x =
    // 10 + 150 - 15 = 145 for the first pair and y = 100 - 15 + 10 = 95 for the second. Down lies
    // at y = 200 - 15 = 185 and Right at x = 300 - 15 = 285. The values 3 and 16 match none of the
    // four directions, so the arrow stays at the origin without a turn.
    const Case cases[] = {
        {VLNPopoverArrowDirectionUp, O + W / 2 - B / 2, 0, std::numbers::pi},
        {VLNPopoverArrowDirectionDown, O + W / 2 - B / 2, H - A, 0},
        {VLNPopoverArrowDirectionLeft, 0, H / 2 - B / 2 + O, std::numbers::pi / 2},
        {VLNPopoverArrowDirectionRight, W - A, H / 2 - B / 2 + O, -std::numbers::pi / 2},
        {3, 0, 0, 0},
        {16, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.direction);
        auto popover = VLNPopoverBackgroundView::initWithFrame({{0, 0}, {W, H}});
        popover->setArrowDirection(c.direction);
        popover->setArrowOffset(O);
        // The frame is worked out during layout, so it is read only afterwards. It stays 30 by 15
        // for sideways arrows too, because the turn is reported apart from the frame.
        popover->layoutIfNeeded();
        auto arrow = popover->pArrowImageView()->frame();
        EXPECT_DOUBLE_EQ(arrow.origin.x, c.x);
        EXPECT_DOUBLE_EQ(arrow.origin.y, c.y);
        EXPECT_EQ(arrow.size, (ui::Size{B, A}));
        EXPECT_DOUBLE_EQ(popover->arrowRotation(), c.rotation);
    }
}

TEST_F(ThemeManagerTests, PopoverArrowIsRebuiltInTheNewThemeKeepingItsDirection) {
    manager->useThemeWithID(VLNThemeIDSepia);
    auto popover = VLNPopoverBackgroundView::initWithFrame({{0, 0}, {300, 200}});
    popover->setArrowDirection(VLNPopoverArrowDirectionLeft);
    auto before = popover->pArrowImageView();
    EXPECT_EQ(before->imageName(), ns::String(u"po_arrow"));
    EXPECT_EQ(before->imageTintColor(), manager->currentTheme()->pPopoverBackgroundViewArrowTintColor());

    manager->useThemeWithID(VLNThemeIDBlueberry);
    auto after = popover->pArrowImageView();
    // A switch builds a new image view instead of tinting the old one, so a pointer from
    // pArrowImageView() must not be kept across it. The old view has to leave the popover, or two
    // arrows would show.
    EXPECT_NE(after, before);
    EXPECT_EQ(before->superview(), nullptr);
    EXPECT_EQ(after->superview(), popover);
    EXPECT_EQ(after->imageTintColor(), manager->currentTheme()->pPopoverBackgroundViewArrowTintColor());
    // The direction lives on in the popover, and the new arrow takes both its turn and its edge
    // from it.
    EXPECT_DOUBLE_EQ(popover->arrowRotation(), std::numbers::pi / 2);
    popover->layoutIfNeeded();
    EXPECT_DOUBLE_EQ(after->frame().origin.x, 0) << "still on the left edge";
}

// Records the order of the load steps.
class RecordingViewController : public VLNViewController {
public:
    // The base class applies the theme inside its own viewDidLoad(), so the colour is read only
    // after that call; read earlier, it would not show the theme's work.
    void viewDidLoad() override {
        VLNViewController::viewDidLoad();
        labelColourAtLoad = themedLabel ? themedLabel->textColor() : nullptr;
    }
    std::shared_ptr<ui::Label> themedLabel;
    ui::ColorPtr labelColourAtLoad;
};

TEST_F(ThemeManagerTests, ThemedScreenAppliesTheThemeThenTheTextsAndFollowsTheStatusBarStyle) {
    manager->useThemeWithID(VLNThemeIDDefault);
    auto screen = std::make_shared<RecordingViewController>();
    screen->themedLabel = std::make_shared<ui::Label>();
    screen->pThemeData = VLNThemeData::themeData();
    // The same label is given to the theme data and to the localizer, so both steps can be seen on
    // one object. All this must be in place before view() is called, since that call loads the
    // screen.
    screen->pThemeData->pLabels = {screen->themedLabel};
    screen->pLocalizer = std::make_shared<NYXNibLocalizer>();
    screen->pLocalizer->pLabels = {screen->themedLabel};
    // The label's own text serves as the translation key. With no entry for it, the text stays and
    // the key is recorded as missing from the Localizable table.
    screen->themedLabel->setText(ns::String(u"VLN_Untranslated_Key"));
    screen->view();
    EXPECT_EQ(screen->labelColourAtLoad, manager->currentTheme()->pLabelTextColor());
    EXPECT_EQ(screen->themedLabel->text(), ns::String(u"VLN_Untranslated_Key")) << "a key without translation stays";
    EXPECT_EQ(ns::takeMissingTexts(), (std::vector<ns::MissingText>{{u"Localizable", u"VLN_Untranslated_Key"}}));
    EXPECT_EQ(screen->preferredStatusBarStyle(), VLNStatusBarStyleDarkContent);
    manager->useThemeWithID(VLNThemeIDSepia);
    EXPECT_EQ(screen->preferredStatusBarStyle(), VLNStatusBarStyleLightContent) << "read again, no new screen";
}

TEST_F(ThemeManagerTests, EditorTextColourIsTheCurrentThemes) {
    VLNThemeEditorServices services;
    // The services object is made before any switch and still gives Sepia's colour later, so it
    // asks for the current theme at each call instead of keeping one.
    EXPECT_EQ(services.pTextViewTextColor(), nullptr) << "no theme yet";
    manager->useThemeWithID(VLNThemeIDSepia);
    EXPECT_EQ(services.pTextViewTextColor(), manager->currentTheme()->pTextViewTextColor());
}

// Neither theme data nor a localizer is set, and this fixture gives the application no delegate.
// Loading must get past each absent object, and the delegate and managed object context come back
// null, so screens have to check them before use.
TEST_F(ThemeManagerTests, ScreenWithoutItsObjectsOrDelegateStillLoads) {
    auto screen = std::make_shared<VLNViewController>();
    EXPECT_NE(screen->view(), nullptr);
    EXPECT_EQ(screen->pAppDelegate(), nullptr);
    EXPECT_EQ(screen->pManagedObjectContext(), nullptr);
    EXPECT_EQ(screen->preferredStatusBarStyle(), VLNStatusBarStyleDefault) << "no theme yet";
}

}  // namespace
