// The five built-in themes' 52 values against their value tables, written in
// the tables' own notation, read through the record's public property list.
#include "Platform/UI/Appearance.hpp"
#include "Platform/UI/Testing/UITest.hpp"
#include "Shell/Themes/VLNBlueberryTheme.hpp"
#include "Shell/Themes/VLNDarkTheme.hpp"
#include "Shell/Themes/VLNDefaultTheme.hpp"
#include "Shell/Themes/VLNGreenParrotTheme.hpp"
#include "Shell/Themes/VLNSepiaTheme.hpp"
#include "Shell/Themes/VLNThemeDescription.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

namespace {

// Compares the values of five theme records with a table of short text entries, one row per
// property and one column per theme. The main test walks each record's property list in step with
// the rows, turns the stored value into text or the entry into a colour, and compares the two, so
// the row order and the theme order both carry meaning. The remaining tests look at what the table
// cannot show: the default theme under an older system version, its use of the text view proxy,
// and a record with nothing set.
class ThemeValues : public ui::testing::UITest {};

// Columns by theme ID: Default, Dark, Sepia, Blueberry, GreenParrot.
// Notation: YES/NO, integers, "po_arrow", nil; "rgb r g b" (of 255), "rgba r g b a",
// "rgbf r g b" (fractions), "white w" (of 255), "whitea w a", "whitef w a" (fractions),
// "#rrggbb", a trailing "aX" replaces the alpha; named platform colours; "=n" the
// same object as property n.
struct Row {
    // Must equal the property's own name letter for letter, unusual spellings included, because it
    // is compared as a string before the value is looked at.
    const char* name;
    // Each row needs five entries. A shorter initialiser would still compile and leave null
    // pointers at the end, and the test builds a std::string from each entry, which a null pointer
    // does not allow.
    const char* values[5];
};

// Rows follow the order of the record's property list, and an entry such as "=10" counts in that
// order starting at 1. Row 10 is pNavigationBarBarTintColor and row 21 is
// pTableViewBackgroundColor, so adding or moving a property above them means renumbering the "=10"
// and "=21" entries as well as moving the row.
const Row kRows[] = {
    {"pBackgroundTileImageTileVisibleSnowball", {"YES", "NO", "NO", "NO", "NO"}},
    {"pBackgroundTileImageTileVisibleSepia", {"NO", "NO", "YES", "NO", "NO"}},
    {"pBackgroundTileImageTileVisibleNighthawk", {"NO", "YES", "NO", "YES", "YES"}},
    {"pTextViewTextColor", {"nil", "lightText", "rgb 76 47 46", "white 235", "white 10"}},
    {"pTextViewTextHighlightColor", {"darkText", "darkText", "rgb 194 171 146", "rgb 29 45 68", "#29562a"}},
    {"pTextViewBackgroundColor", {"rgbf 0.98 0.98 0.97", "rgb 70 70 72", "rgb 223 218 196", "rgb 71 88 113", "#b9deb9"}},
    {"pTextViewKeyboardApperance", {"0", "1", "1", "1", "1"}},
    {"pLabelTextColor", {"darkText", "lightText", "darkText", "white 235", "white 10"}},
    {"pNavigationBarStyle", {"0", "1", "1", "1", "1"}},
    {"pNavigationBarBarTintColor", {"whiteColor", "white 50", "rgbf 0.3 0.21 0.15", "rgb 49 64 84", "#29562a"}},
    {"pNavigationBarTintColor", {"nil", "nil", "whiteColor", "white 235", "white 240"}},
    {"pNavigationBarBackgroundColor", {"whiteColor", "=10", "=10", "=10", "=10"}},
    {"pNavigationBarTitleTextColor", {"darkText", "whiteColor", "whiteColor", "white 235", "white 240"}},
    {"pToolbarStyle", {"0", "1", "1", "1", "1"}},
    {"pToolbarTranslucent", {"NO", "NO", "NO", "NO", "NO"}},
    {"pToolbarBarTintColor", {"white 248", "white 39", "rgbf 0.3 0.21 0.15", "rgb 29 45 68", "#29562a"}},
    {"pToolbarTintColor", {"rgb 0 122 255", "rgb 0 122 255", "whiteColor", "white 235", "white 240"}},
    {"pToolbarBarFakeTintColor", {"rgb 0 122 255", "rgb 0 122 255", "whiteColor", "rgb 101 166 236", "white 240"}},
    {"pMainBackgroundViewColor", {"whitef 0.98 1.0", "white 58", "rgbf 0.4 0.31 0.25", "rgb 49 64 84", "#428a43"}},
    {"pPageViewControllerBackgroundColor", {"whitef 0.88 1.0", "white 58", "rgb 195 190 168", "rgb 49 64 84", "#428a43"}},
    {"pTableViewBackgroundColor", {"whitef 0.92 1.0", "white 60", "rgb 214 191 166", "rgb 49 64 84", "#428a43"}},
    {"pTableViewPlainBackgroundColor", {"whiteColor", "white 80", "rgb 235 215 192", "rgb 71 88 113", "#b9deb9"}},
    {"pTableViewSeparatorColor", {"nil", "=21", "=21", "=21", "=21"}},
    {"pTableViewSectionHeaderTextColor", {"rgb 109 109 114", "lightText", "rgb 109 109 114", "white 235", "white 10"}},
    {"pTableViewSectionFooterTextColor", {"rgb 109 109 114", "lightText", "rgb 109 109 114", "white 235", "white 10"}},
    {"pTableViewCellTextColor", {"darkText", "lightText", "rgbf 0.247 0.165 0.094", "white 235", "white 10"}},
    {"pTableViewCellTextHighlitedColor", {"darkText", "darkText", "darkText", "rgb 29 45 68", "#29562a"}},
    {"pTableViewCellTextSelectedColor",
     {"rgbf 0.318 0.400 0.569", "rgb 0 122 255", "rgbf 0.318 0.400 0.569", "rgb 101 166 236", "white 240"}},
    {"pTableViewCellDetailTextColor", {"darkText", "lightText", "rgb 90 70 40", "white 235", "white 10"}},
    {"pTableViewCellDetailTextHighlitedColor", {"rgb 122 122 127", "darkText", "rgb 112 112 117", "rgb 29 45 68", "#29562a"}},
    {"pTableViewCellBackgroundColor", {"whiteColor", "white 80", "rgb 235 215 192", "rgb 71 88 113", "#b9deb9"}},
    {"pTableViewCellTintColor", {"nil", "nil", "rgbf 0.25 0.16 0.1", "rgb 101 166 236", "white 10"}},
    {"pTableViewCellSelectedColor", {"whitef 0.85 0.85", "whitef 0.9 0.9", "whitef 0.85 0.85", "white 235 a0.85", "whitef 0.85 0.85"}},
    {"pPopoveBackgroundViewBackgroundColor", {"rgb 239 239 244", "darkGray", "rgb 214 191 166", "rgb 71 88 113", "#b9deb9"}},
    {"pPopoveBackgroundViewArrowImageName", {"po_arrow", "po_arrow", "po_arrow", "po_arrow", "po_arrow"}},
    {"pPopoverBackgroundViewArrowTintColor", {"rgb 239 239 244", "white 60", "rgb 214 191 166", "rgb 71 88 113", "#b9deb9"}},
    {"pStatusBarStyle", {"3", "1", "1", "1", "1"}},
    {"pSegmentedControlTintColor", {"nil", "nil", "nil", "rgb 101 166 236", "nil"}},
    {"pStepperTintColor", {"nil", "nil", "nil", "rgb 101 166 236", "nil"}},
    {"pSwitchOnTintColor", {"nil", "rgb 0 122 255", "rgb 110 85 70", "rgb 101 166 236", "#428a43"}},
    {"pKeyboardAccessoryPopoverBackgroundColor", {"nil", "white 50", "rgb 214 191 166", "rgb 49 64 84", "#428a43"}},
    {"pKeyboardAccessoryPopoverTintColor", {"nil", "nil", "rgb 90 56 35", "rgb 101 166 236", "white 240"}},
    {"pBarButtonItemEnabledTintColor", {"nil", "nil", "nil", "nil", "nil"}},
    {"pBarButtonItemDisabledTintColor", {"blackColor", "whiteColor", "nil", "nil", "nil"}},
    {"pPrintViewBackgroundColor", {"whiteColor", "white 60", "rgb 214 191 166", "rgb 49 64 84", "#b9deb9"}},
    {"pPrintViewTintColor", {"nil", "nil", "rgb 90 56 35", "rgb 101 166 236", "white 10"}},
    {"pScrollbarLightOutlineColor", {"whitef 1.0 0.7", "whitef 1.0 0.7", "whitef 1.0 0.7", "whitef 0.9 0.6", "whitef 0.9 0.6"}},
    {"pScrollbarDarkOutlineColor", {"rgb 145 145 145", "darkGray", "darkGray", "rgb 49 64 84", "#428a43"}},
    {"pScrollbarFillColor", {"whitea 220 128", "whitea 170 128", "rgba 214 191 166 80", "rgb 49 64 84 a0.3", "#428a43 a0.3"}},
    {"pScrollbarThumbFillColor", {"rgb 145 145 145", "darkGray", "rgbf 0.3 0.21 0.15", "rgb 49 64 84", "#428a43"}},
    {"pOverviewControllerBackgroundColor", {"whiteColor", "white 80", "rgb 223 218 196", "rgb 71 88 113", "#b9deb9"}},
    {"pControlTintColor", {"nil", "nil", "rgb 90 56 35", "rgb 101 166 236", "white 240"}},
};

// Looks up the entries that are a single word. Words it does not know, among them "nil", "rgb" and
// the hex forms, give null, which lets expectedColor call it first for each entry and then
// overwrite the result when the word introduces numbers.
ui::ColorPtr namedColor(const std::string& name) {
    if (name == "lightText") return ui::Color::lightTextColor();
    if (name == "darkText") return ui::Color::darkTextColor();
    if (name == "darkGray") return ui::Color::darkGrayColor();
    if (name == "whiteColor") return ui::Color::whiteColor();
    if (name == "blackColor") return ui::Color::blackColor();
    // Null here has two meanings for the caller: the entry "nil", or a word that still has to be
    // read as a numeric form.
    return nullptr;
}

// The colour a table entry names, as components; nil for "nil".
ui::ColorPtr expectedColor(const std::string& notation) {
    // The stream splits the entry at spaces, so the first word selects the form and the numbers
    // after it are read in order, with an optional alpha word left for the end.
    std::istringstream in(notation);
    std::string kind;
    in >> kind;
    // This is already the final colour for a named entry. For "nil" or a misspelt word no branch
    // below matches and it stays null.
    ui::ColorPtr color = namedColor(kind);
    // Doubles make the divisions by 255 below fractional; with integers each value under 255 would
    // become 0.
    double a = 0, b = 0, c = 0, d = 0;
    if (kind == "rgb") {
        in >> a >> b >> c;
        // "rgb 0 122 255" becomes 0, about 0.478 and 1, fully opaque unless an alpha word follows.
        color = ui::Color::colorWithRed_green_blue_alpha(a / 255, b / 255, c / 255, 1);
    } else if (kind == "rgba") {
        in >> a >> b >> c >> d;
        // The fourth number is on the 255 scale too: in "rgba 214 191 166 80" the alpha is 80 /
        // 255, about 0.314, not 80 percent.
        color = ui::Color::colorWithRed_green_blue_alpha(a / 255, b / 255, c / 255, d / 255);
    } else if (kind == "rgbf") {
        in >> a >> b >> c;
        // The numbers are fractions already and go in undivided; writing a 0 to 255 value under
        // this word would give a colour far out of range.
        color = ui::Color::colorWithRed_green_blue_alpha(a, b, c, 1);
    } else if (kind == "white") {
        in >> a;
        // "white 235" is a grey of 235 / 255, about 0.922, with alpha 1.
        color = ui::Color::colorWithWhite_alpha(a / 255, 1);
    } else if (kind == "whitea") {
        in >> a >> b;
        // Both numbers are divided: "whitea 220 128" is a grey of about 0.863 with an alpha of
        // about 0.502.
        color = ui::Color::colorWithWhite_alpha(a / 255, b / 255);
    } else if (kind == "whitef") {
        in >> a >> b;
        // Neither number is divided, so "whitef 0.9 0.6" is a grey of 0.9 with an alpha of 0.6.
        color = ui::Color::colorWithWhite_alpha(a, b);
    } else if (kind.size() == 7 && kind[0] == '#') {
        // Skips the '#' and reads the six digits as one base 16 number; stoul throws if the first
        // of them is not a hex digit.
        auto hex = std::stoul(kind.substr(1), nullptr, 16);
        // Shifting by 16 and 8 bits and masking with 0xFF takes out one byte per component. For
        // "#29562a" these are 0x29 = 41, 0x56 = 86 and 0x2a = 42, each then divided by 255.0,
        // because the bytes are integers and an integer division would drop the fraction.
        color = ui::Color::colorWithRed_green_blue_alpha(((hex >> 16) & 0xFF) / 255.0, ((hex >> 8) & 0xFF) / 255.0,
                                                         (hex & 0xFF) / 255.0, 1);
    }
    // Still empty when the entry has no further word. The extraction below then fails, and the
    // short circuit keeps alpha[0] from being looked at.
    std::string alpha;
    // Replaces the alpha set above and keeps the other components: "#428a43 a0.3" is first made
    // opaque and then given alpha 0.3, and "white 235 a0.85" goes the same way. The null test
    // comes first because "nil" has no colour to change.
    if (color && in >> alpha && alpha[0] == 'a') color = color->colorWithAlphaComponent(std::stod(alpha.substr(1)));
    return color;
}

// Compares what the colours look like, not which objects they are or how they were made, by
// reading both as red, green, blue and alpha.
bool sameComponents(const ui::Color& actual, const ui::Color& expected) {
    double r1 = 0, g1 = 0, b1 = 0, a1 = 0, r2 = 0, g2 = 0, b2 = 0, a2 = 0;
    // A colour that cannot give its components counts as different, so the zeros in the variables
    // are not mistaken for a match of two blacks.
    if (!actual.getRed_green_blue_alpha(&r1, &g1, &b1, &a1) || !expected.getRed_green_blue_alpha(&r2, &g2, &b2, &a2)) return false;
    // The tolerance absorbs rounding between different ways of computing a fraction. It is far
    // below one step of 1 / 255, about 0.0039, so a value that is off by a single step still
    // fails.
    auto near = [](double x, double y) { return std::fabs(x - y) < 1e-6; };
    return near(r1, r2) && near(g1, g2) && near(b1, b2) && near(a1, a2);
}

// The order has to be that of the theme IDs, since the index in this vector serves both as the
// table column and as the ID passed to themeName.
std::vector<VLNThemePtr> builtInThemes() {
    return {VLNDefaultTheme::theme(), VLNDarkTheme::theme(), VLNSepiaTheme::theme(), VLNBlueberryTheme::theme(),
            VLNGreenParrotTheme::theme()};
}

TEST_F(ThemeValues, EveryPropertyOfEveryThemeMatchesItsTable) {
    auto themes = builtInThemes();
    // Together with the size check inside the loop this keeps kRows[row] in range, as the inner
    // loop runs over the record's properties and not over the rows.
    ASSERT_EQ(std::size(kRows), 52u);
    for (std::size_t column = 0; column < themes.size(); ++column) {
        auto properties = themes[column]->properties();
        ASSERT_EQ(properties.size(), 52u);
        for (std::size_t row = 0; row < properties.size(); ++row) {
            const auto& property = properties[row];
            std::string expected = kRows[row].values[column];
            // Adds theme, property and expected entry to each failure below, as the comparisons
            // sit in nested loops and would not tell which cell they belong to.
            SCOPED_TRACE(VLNThemeDescription::themeName(static_cast<ns::Integer>(column)) + " " + property.name + " = " + expected);
            // Stops the whole test at the first name out of place, because from there on each
            // value would be compared with the wrong row.
            ASSERT_STREQ(property.name, kRows[row].name) << "declaration order";
            // The type held in the property picks the comparison, not the form of the entry. A
            // flag checked against "1" or a number checked against "YES" therefore fails as
            // unequal text.
            if (auto* flag = std::get_if<bool>(&property.value)) {
                EXPECT_EQ(*flag ? "YES" : "NO", expected);
            } else if (auto* number = std::get_if<ns::Integer>(&property.value)) {
                EXPECT_EQ(std::to_string(*number), expected);
            } else if (auto* text = std::get_if<std::optional<ns::String>>(&property.value)) {
                // An absent string is written as "nil", the same word the table uses for a missing
                // colour.
                EXPECT_EQ(*text ? text->value().UTF8String() : "nil", expected);
            } else {
                // Colours are what is left after the three types above; std::get throws if a
                // further type is ever added to the value without a branch of its own.
                const auto& color = std::get<ui::ColorPtr>(property.value);
                if (expected[0] == '=') {
                    // Entries count from 1 and the vector from 0, so "=21" reads properties[20] of
                    // the same theme.
                    auto other = properties[std::stoul(expected.substr(1)) - 1].value;
                    // Compares the pointers: a second colour with equal components would fail
                    // here.
                    EXPECT_EQ(color, std::get<ui::ColorPtr>(other)) << "the same colour object";
                    // Two null pointers are equal as well, so without this line a theme that sets
                    // neither property would pass.
                    EXPECT_NE(color, nullptr);
                } else if (expected == "nil") {
                    EXPECT_EQ(color, nullptr);
                } else {
                    auto wanted = expectedColor(expected);
                    // Catches a mistake in the table itself, such as a misspelt colour name,
                    // before the pointer is used below.
                    ASSERT_NE(wanted, nullptr) << "unreadable table entry";
                    ASSERT_NE(color, nullptr);
                    EXPECT_TRUE(sameComponents(*color, *wanted)) << VLNThemeDescription::colorText(color);
                }
            }
        }
    }
}

TEST_F(ThemeValues, DefaultThemeFollowsThePlatformOnSystemsBefore13) {
    // The profile goes in before the theme is made, since the test is about what the record takes
    // up under that system version.
    auto profile = ui::DeviceProfile::phone();
    profile.systemVersion = u"12.4";
    useProfile(profile);
    auto theme = VLNDefaultTheme::theme();
    // The proxies and new tables hold nothing here, so the platform's defaults stay.
    EXPECT_EQ(theme->pNavigationBarBarTintColor(), nullptr);
    // The table above expects a grey of 0.92 for this property and white for the two other
    // colours, so null shows that the old system version leads to a different result.
    EXPECT_EQ(theme->pTableViewBackgroundColor(), nullptr);
    EXPECT_EQ(theme->pTableViewPlainBackgroundColor(), nullptr);
    EXPECT_EQ(theme->pStatusBarStyle(), VLNStatusBarStyleDefault);
}

TEST_F(ThemeValues, DefaultThemeTakesTheTextColourTheProxyHoldsWhenMade) {
    // Keeps the pointer so that the last line can check for this very object, not just for some
    // blue.
    auto blue = ui::Color::blueColor();
    // Set before the theme is made. In the table the same property of the default theme is "nil",
    // which is the result when the proxy holds no colour.
    ui::Appearance::shared().textView.textColor = blue;
    EXPECT_EQ(VLNDefaultTheme::theme()->pTextViewTextColor(), blue);
}

TEST_F(ThemeValues, BareRecordHoldsNothing) {
    // Runs through the property list, so a newly added property is covered without a change here:
    // flags must read "NO", integers "0", and strings and colours "nil".
    for (const auto& property : VLNTheme::theme()->properties()) {
        SCOPED_TRACE(property.name);
        EXPECT_EQ(VLNThemeDescription::valueText(property.value), std::holds_alternative<bool>(property.value) ? "NO"
                                                                  : std::holds_alternative<ns::Integer>(property.value) ? "0"
                                                                                                                    : "nil");
    }
}

}  // namespace
