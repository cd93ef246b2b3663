/*
 * Drives a metadata list screen and the detail screens it pushes, then checks what the rows show
 * and what reaches user defaults. The fixture presents the list inside a navigation controller; a
 * test declares options, opens one by tapping its row, edits it and goes back. Edits are held by
 * the detail screen, and closing it writes the record. Checks therefore load a fresh record from
 * the same storage key instead of trusting the one in memory. Starting values go into the list's
 * record before an option is declared, because declaring also applies the option's default.
 */
#include "Formats/Print/VLNExportMetaDataDetailViewController.hpp"
#include "Formats/Print/VLNExportMetaDataSteps.hpp"
#include "Formats/Tests/ShareTestSupport.hpp"

#include "Platform/Foundation/Text/DateFormatter.hpp"
#include "Platform/Foundation/Text/Locale.hpp"
#include "Platform/Graphics/Image.hpp"
#include "Platform/Graphics/ImageContext.hpp"
#include "Platform/UI/StepScript.hpp"

namespace {

// The list saves under this key and stored() loads from it; if the two differed, stored() would
// read an empty record.
const ns::String kKey = u"TestMetaDataKey";

class MetaDataEditorTest : public ShareTest {
protected:
    void SetUp() override {
        ShareTest::SetUp();
        list = std::make_shared<VLNExportMetaDataViewController>();
        list->cleanup();
        list->setPUserDefaultsStorageKey(kKey);
        navigation = ui::NavigationController::initWithRootViewController(list);
        presenter->presentViewController_animated_completion(navigation, false, nullptr);
        settle();
    }

    // Adds one option to the end of its section. Choice lists take two comma lists: `choices`
    // holds the values to store and `placeholder` the matching texts, such as "h1, h2 ,h3" with
    // "L1,L2,L3". The last argument, the check run on Return, is passed as null, which the Return
    // test depends on.
    VLNExportMetaDataOption declare(const ns::String& key, ns::UInteger type, bool optional = false,
                                    std::optional<ns::String> defaultValue = std::nullopt, std::optional<ns::String> choices = std::nullopt,
                                    const ns::String& placeholder = u"", const ns::String& section = u"SectionA") {
        // The row is labelled with its storage key in words ("MetaData Date"), a text of its own.
        return list->addMetaOptionWithLabelLocalizeKey_andDescriptionLocalizeKey_andPlaceholderLocalizeKey_andSectionLocalizeKey_andDefaultValue_andValue_andIsOptional_andStorageKey_andType_andShouldReturnBlock(
            key.stringByReplacingOccurrencesOfString_withString(u"_", u" "), u"Desc", placeholder, section, defaultValue, choices, optional,
            key, type, nullptr);
    }
    // Opens the detail screen of the option in row `row` of the first section.
    std::shared_ptr<VLNExportMetaDataDetailViewController> openDetail(ns::Integer row, ns::Integer section = 0) {
        // Options may have been declared since the table last loaded, and their rows must exist
        // before one can be tapped.
        list->tableView()->reloadData();
        EXPECT_TRUE(driver().tapRow(list->tableView(), {section, row}));
        settle();
        // When the tap pushes nothing the list itself is still on top, the cast fails and the
        // result is null, so callers assert it before using the screen.
        return std::dynamic_pointer_cast<VLNExportMetaDataDetailViewController>(navigation->topViewController());
    }
    // Leaving the detail screen is the step that saves, so stored() is read after this call. The
    // pop isn't animated, and settle() follows it before the next tap.
    void goBack() {
        navigation->popViewControllerAnimated(false);
        settle();
    }
    // Loads a new record on each call, so it shows what was really saved and not values that are
    // still only in list->pMetaData.
    VLNExportMetaData stored() {
        VLNExportMetaData record;
        record.loadMetaDataFromUserDefaultsWithKey(kKey);
        return record;
    }
    std::string rowText(ns::Integer row, ns::Integer section = 0) {
        list->tableView()->reloadData();
        auto cell = std::dynamic_pointer_cast<VLNExportMetaDataTableViewCell>(list->tableView()->displayRowAtIndexPath({section, row}));
        return cell ? cell->pValue->text().value_or(u"").UTF8String() : "<none>";
    }
    // Writes a blank square PNG into the sandbox and returns its path. Calling it again with the
    // same name overwrites the file, so only the picture's size tells one call from the next.
    std::string picture(const std::string& name, double size) {
        ui::GraphicsBeginImageContext({size, size});
        auto image = ui::GraphicsGetImageFromCurrentImageContext();
        ui::GraphicsEndImageContext();
        const ns::String path = ns::String(sandboxHome()).stringByAppendingPathComponent(ns::String(name));
        EXPECT_TRUE(image && image->pngData()->writeToFile_options_error(path, ns::DataWritingAtomic, nullptr));
        return path.UTF8String();
    }

    // Also the navigation root, so a test can show that no detail screen is open by comparing
    // topViewController() with it.
    std::shared_ptr<VLNExportMetaDataViewController> list;
};

TEST_F(MetaDataEditorTest, SectionsAppearInTheOrderOfTheirFirstOption) {
    declare(u"k1", VLNExportMetaDataOptionTypeText, false, std::nullopt, std::nullopt, u"", u"A");
    declare(u"k2", VLNExportMetaDataOptionTypeText, false, std::nullopt, std::nullopt, u"", u"B");
    declare(u"k3", VLNExportMetaDataOptionTypeText, false, std::nullopt, std::nullopt, u"", u"A");
    // Declared as A, B, A: k3 joins the existing section A at index 1 and opens no third section,
    // which leaves A with k1 and k3, and B with k2.
    ASSERT_EQ(list->pMetaOptions.size(), 2u);
    EXPECT_EQ(list->pMetaOptions[0].size(), 2u);
    EXPECT_EQ(list->pMetaOptions[0][1].storageKey, ns::String(u"k3"));
    EXPECT_EQ(list->pMetaOptions[1][0].storageKey, ns::String(u"k2"));
    EXPECT_EQ(list->getSectionWithSectionLocalizeKey(u"B"), std::optional<std::size_t>(1));
    // Looking up an unknown section reports nothing; it doesn't create the section.
    EXPECT_EQ(list->getSectionWithSectionLocalizeKey(u"C"), std::nullopt);
}

TEST_F(MetaDataEditorTest, DefaultsFillOnlyKeysWithoutAString) {
    // An empty string counts as a value. The default d1 must not replace it, whereas the key
    // "missing" has no entry at all and takes d3.
    list->pMetaData->setMetaValue_forKey(ns::Id(ns::String()), u"empty");
    list->pMetaData->setMetaValue_forKey(ns::Id(ns::String(u"mine")), u"set");
    declare(u"empty", VLNExportMetaDataOptionTypeText, false, ns::String(u"d1"));
    declare(u"set", VLNExportMetaDataOptionTypeText, false, ns::String(u"d2"));
    declare(u"missing", VLNExportMetaDataOptionTypeText, false, ns::String(u"d3"));
    EXPECT_EQ(list->pMetaData->getMetaValueForKey(u"empty").stringValue(), std::optional<ns::String>(u""));
    EXPECT_EQ(list->pMetaData->getMetaValueForKey(u"set").stringValue(), std::optional<ns::String>(u"mine"));
    EXPECT_EQ(list->pMetaData->getMetaValueForKey(u"missing").stringValue(), std::optional<ns::String>(u"d3"));
}

TEST_F(MetaDataEditorTest, RowsShowOffDimmedNotSetAndDays) {
    list->pMetaData->setMetaValue_forKey(ns::Id(ns::String(u"/no/such/cover.png")), u"cover");
    list->pMetaData->setDate(ns::DateFormatter::storageFormatterWithFormat(u"yyyy-MM-dd").dateFromString(u"2021-03-04"));
    // The date option is optional, and an optional option that isn't enabled reads Off, as row 0
    // does. Enabling it lets row 3 show the date.
    list->pMetaData->setEnabledForKey_andEnabled(cVLN_MetaDataKey_Date, true);
    declare(u"optional", VLNExportMetaDataOptionTypeText, true, ns::String(u"x"));
    // A required choice list with nothing chosen. Its row also reads Off, but undimmed; the
    // dimming is what marks an optional option that is switched off.
    declare(u"split", VLNExportMetaDataOptionTypeMultipleChoice, false, ns::String(u""), ns::String(u"h1,h2"));
    declare(u"cover", VLNExportMetaDataOptionTypeImage, false);
    declare(cVLN_MetaDataKey_Date, VLNExportMetaDataOptionTypeDate, true);
    EXPECT_EQ(rowText(0), text(u"VLN_Dialog_Off"));
    EXPECT_EQ(list->rowValueForOption(list->pMetaOptions[0][0]).dimmed, true);
    EXPECT_EQ(rowText(1), text(u"VLN_Dialog_Off"));
    EXPECT_FALSE(list->rowValueForOption(list->pMetaOptions[0][1]).dimmed);
    // The cover's file is gone: the option is reset.
    EXPECT_EQ(list->pMetaData->getMetaValueForKey(u"cover").stringValue(), std::optional<ns::String>(u""));
    EXPECT_EQ(rowText(2), text(u"VLN_expmeta_Lbl_ImageIsNotSet"));
    EXPECT_EQ(rowText(3), "2021-03-04");
}

TEST_F(MetaDataEditorTest, TypingIntoAnOptionalFieldEnablesItAndClosingSavesIt) {
    declare(u"creator", VLNExportMetaDataOptionTypeText, true);
    auto detail = openDetail(0);
    ASSERT_TRUE(detail);
    // The option is optional and was never enabled, so the switch starts off. Typing is what must
    // turn it on; the test doesn't touch the switch before that.
    EXPECT_FALSE(detail->pEnableSwitch->isOn());
    ASSERT_TRUE(driver().typeText(detail->pTextField, u"Ada"));
    EXPECT_TRUE(detail->pEnableSwitch->isOn());
    goBack();
    EXPECT_EQ(rowText(0), "Ada");
    EXPECT_EQ(stored().getMetaValueForKey(u"creator").stringValue(), std::optional<ns::String>(u"Ada"));
    EXPECT_TRUE(stored().isValueForKeyEnabled(u"creator"));

    // Switching it off again stores the state and lets go of the keyboard.
    detail = openDetail(0);
    ASSERT_TRUE(driver().tap(detail->pEnableSwitch));
    EXPECT_FALSE(detail->pTextField->isFirstResponder());
    goBack();
    EXPECT_FALSE(stored().isValueForKeyEnabled(u"creator"));
    EXPECT_EQ(rowText(0), text(u"VLN_Dialog_Off"));
}

TEST_F(MetaDataEditorTest, ReturnInAFieldWithoutACheckClosesAndSaves) {
    declare(u"title", VLNExportMetaDataOptionTypeText);
    auto detail = openDetail(0);
    ASSERT_TRUE(driver().typeText(detail->pTextField, u"Book"));
    // Return is handed straight to the field's delegate method. With no check attached to the
    // option it closes the screen itself, which is why no goBack() follows.
    detail->textFieldShouldReturn(*detail->pTextField);
    settle();
    EXPECT_EQ(navigation->topViewController(), list);
    EXPECT_EQ(stored().getMetaValueForKey(u"title").stringValue(), std::optional<ns::String>(u"Book"));
}

TEST_F(MetaDataEditorTest, ChoiceListsFollowTheirCommaRules) {
    struct Case {
        const char* name;
        ns::UInteger type;
        const char16_t* start;
        std::vector<std::pair<int, bool>> steps;  // row (0 h1, 1 h2, 2 h3) and on/off for switches
        const char16_t* result;
    };
    // Switch lists join values with commas and append a value that is switched on again: "h1,h3"
    // plus h2 gives "h1,h3,h2", not the order of the choices. Checkmark lists keep a comma after
    // each value, so "" becomes "h1," and then "h1,h2,"; tapping h1 again leaves "h2,". A single
    // choice is replaced by another row, h2 to h3, and cleared by a second tap on its own row.
    const Case cases[] = {
        {"SwitchOffMiddle", VLNExportMetaDataOptionTypeMultipleChoice, u"h1,h2,h3", {{1, false}}, u"h1,h3"},
        {"SwitchAllOff", VLNExportMetaDataOptionTypeMultipleChoice, u"h1,h2,h3", {{0, false}, {1, false}, {2, false}}, u""},
        {"SwitchBackOn", VLNExportMetaDataOptionTypeMultipleChoice, u"h1,h3", {{1, true}}, u"h1,h3,h2"},
        {"SwitchOffAbsent", VLNExportMetaDataOptionTypeMultipleChoice, u"h1", {{2, false}}, u"h1"},
        {"CheckTwo", VLNExportMetaDataOptionTypeCheckmarkChoices, u"", {{0, true}, {1, true}}, u"h1,h2,"},
        {"CheckFirstAgain", VLNExportMetaDataOptionTypeCheckmarkChoices, u"h1,h2,", {{0, true}}, u"h2,"},
        {"SingleMoves", VLNExportMetaDataOptionTypeSingleChoice, u"h2", {{2, true}}, u"h3"},
        {"SingleAgainClears", VLNExportMetaDataOptionTypeSingleChoice, u"h3", {{2, true}}, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ns::String key = ns::String(c.name);
        list->pMetaData->setMetaValue_forKey(ns::Id(ns::String(c.start)), key);
        // The blanks around h2 are deliberate. The expected results contain a bare "h2", so values
        // have to be trimmed before they are compared or stored.
        declare(key, c.type, false, std::nullopt, ns::String(u"h1, h2 ,h3"), u"L1,L2,L3");
        // The options of earlier cases stay in the section, so the one just declared is the last
        // row: row 0 in the first case, row 2 in the third.
        auto detail = openDetail(static_cast<ns::Integer>(list->pMetaOptions[0].size()) - 1);
        ASSERT_TRUE(detail);
        auto table = detail->pTableForSingleOrMultiSelect;
        ASSERT_EQ(table->numberOfRowsInSection(0), 3);
        for (auto [row, on] : c.steps) {
            if (c.type == VLNExportMetaDataOptionTypeMultipleChoice) {
                auto cell = std::dynamic_pointer_cast<VLNExportMetaDataMultiSwitchCell>(table->displayRowAtIndexPath({0, row}));
                ASSERT_TRUE(cell);
                // A tap flips the switch, so it is first set to the opposite of the wanted state.
                // For SwitchOffAbsent the unset h3 is put on and then tapped off, and the value
                // must stay "h1".
                cell->pSwitch->setOn(!on);
                cell->pSwitch->performTap();
            } else {
                // Here the tap itself toggles the row and the step's `on` isn't consulted: in
                // CheckFirstAgain the tap removes h1 although the step says true.
                ASSERT_TRUE(driver().tapRow(table, {0, row}));
            }
        }
        EXPECT_EQ(detail->pNewValue, ns::String(c.result));
        if (c.type == VLNExportMetaDataOptionTypeSingleChoice) {
            int checked = 0;
            for (ns::Integer row = 0; row < 3; ++row)
                checked += table->displayRowAtIndexPath({0, row})->accessoryType() == ui::TableViewCellAccessoryType::Checkmark;
            // A single choice shows one checkmark, or none once it is cleared. A mark left on the
            // old row after moving from h2 to h3 would count two.
            EXPECT_EQ(checked, ns::String(c.result).isEmpty() ? 0 : 1);
        }
        goBack();
        EXPECT_EQ(stored().getMetaValueForKey(key).stringValue(), std::optional<ns::String>(ns::String(c.result)));
    }
}

TEST_F(MetaDataEditorTest, ADateOptionOpenedWithoutADateTakesTodayAndIsEnabled) {
    declare(cVLN_MetaDataKey_Date, VLNExportMetaDataOptionTypeDate, true);
    // The screen is opened and left untouched, so both the date and the enabled state must come
    // from opening it.
    ASSERT_TRUE(openDetail(0));
    goBack();
    auto date = stored().getDate();
    ASSERT_TRUE(date);
    const auto day = ns::DateFormatter::storageFormatterWithFormat(u"yyyy-MM-dd");
    // Compared as formatted days, because the stored moment and now() differ in their time of day.
    EXPECT_EQ(day.stringFromDate(*date), day.stringFromDate(ns::Date::now()));
    EXPECT_TRUE(stored().isValueForKeyEnabled(cVLN_MetaDataKey_Date));
}

TEST_F(MetaDataEditorTest, LanguageRowsStoreTheCodeAndTheListShowsItsName) {
    // Names such as "German" and "French" depend on the current locale, so it is pinned here and
    // put back at the end for the tests that follow.
    ns::Locale::setCurrentLocaleIdentifier(ns::String(u"en_US"));
    list->pMetaData->setLanguage(ns::String(u"de"));
    declare(cVLN_MetaDataKey_Language, VLNExportMetaDataOptionTypeLanguage);
    auto detail = openDetail(0);
    ASSERT_TRUE(detail);
    const ns::Integer selected = detail->pLanguagePicker->selectedRowInComponent(0);
    // Guards the cast below: a negative row turned into std::size_t would index far outside
    // pLanguages.
    ASSERT_GE(selected, 0);
    EXPECT_EQ(detail->pLanguages[static_cast<std::size_t>(selected)], ns::String(u"de"));
    EXPECT_EQ(detail->pLanguagePicker->titleForRow_forComponent(selected, 0), std::optional<ns::String>(u"German"));

    const auto french = std::find(detail->pLanguages.begin(), detail->pLanguages.end(), ns::String(u"fr"));
    ASSERT_NE(french, detail->pLanguages.end());
    // Picker rows and pLanguages share their order, so the distance from the beginning of the
    // vector is the row to select.
    ASSERT_TRUE(detail->pLanguagePicker->performSelectRow_inComponent(french - detail->pLanguages.begin(), 0));
    goBack();
    EXPECT_EQ(stored().getLanguage(), ns::String(u"fr"));
    EXPECT_EQ(rowText(0), "French");
    ns::Locale::setCurrentLocaleIdentifier(std::nullopt);
}

TEST_F(MetaDataEditorTest, AnEmptyLanguageOpensAtTheFirstRow) {
    declare(cVLN_MetaDataKey_Language, VLNExportMetaDataOptionTypeLanguage);
    auto detail = openDetail(0);
    EXPECT_EQ(detail->pLanguagePicker->selectedRowInComponent(0), 0);
}

TEST_F(MetaDataEditorTest, CoverPicturesReplaceOneFileAndClearingDeletesItAtOnce) {
    declare(cVLN_MetaDataKey_CoverImage, VLNExportMetaDataOptionTypeImage, true);
    // The cover is stored under one fixed name, whatever the picked file was called. Picking p.png
    // twice must therefore leave this path in the record both times.
    const ns::String expected = ns::Sandbox::documentsPath().stringByAppendingPathComponent(u"MetaData-CoverImage/EPUBCoverImage.png");
    VLNExportMetaDataSteps::registerStepVerbs();
    ui::testing::StepSession session(driver());
    // The size tells the pictures apart. If the second pick didn't replace the file, its width
    // would still read 8 instead of 16.
    for (double size : {8.0, 16.0}) {
        SCOPED_TRACE(size);
        auto detail = openDetail(0);
        ASSERT_TRUE(detail);
        ns::ErrorPtr error;
        auto script = ui::testing::StepScript::read("tap pick-image\npick-image " + picture("p.png", size) + "\n", &error);
        ASSERT_TRUE(script && script->runInSession(session, &error)) << (error ? error->localizedDescription().UTF8String() : "");
        EXPECT_TRUE(detail->pEnableSwitch->isOn());
        goBack();
        EXPECT_EQ(stored().getMetaValueForKey(cVLN_MetaDataKey_CoverImage).stringValue(), std::optional<ns::String>(expected));
        auto written = ui::Image::imageWithContentsOfFile(expected);
        ASSERT_TRUE(written);
        EXPECT_DOUBLE_EQ(written->size().width, size);
        EXPECT_EQ(rowText(0), text(u"VLN_expmeta_Lbl_ImageIsSet"));
    }
    auto detail = openDetail(0);
    ASSERT_TRUE(driver().tap(detail->pClearImageButton));
    // Checked before goBack(): the file goes with the tap on the clear button and doesn't wait for
    // the record to be saved.
    EXPECT_FALSE(ns::FileManager::defaultManager().fileExistsAtPath(expected));
    goBack();
    // The row reads "not set" and not Off, so clearing the picture leaves the optional option
    // enabled.
    EXPECT_EQ(rowText(0), text(u"VLN_expmeta_Lbl_ImageIsNotSet"));
}

TEST_F(MetaDataEditorTest, AFileThatIsNoPictureIsRefusedAsCover) {
    declare(cVLN_MetaDataKey_CoverImage, VLNExportMetaDataOptionTypeImage, true);
    // The name ends in .png while the content is text, so the refusal has to come from the
    // content.
    const std::string notAPicture = std::string(sandboxHome()) + "/cover.png";
    ASSERT_TRUE(ns::Data::fromString("not a picture").writeToFile_options_error(ns::String(notAPicture), 0, nullptr));
    VLNExportMetaDataSteps::registerStepVerbs();
    ui::testing::StepSession session(driver());
    auto detail = openDetail(0);
    ns::ErrorPtr error;
    auto script = ui::testing::StepScript::read("tap pick-image\npick-image " + notAPicture + "\n", &error);
    // The script is expected to succeed: refusing the file is the screen's answer, not a failed
    // step.
    ASSERT_TRUE(script && script->runInSession(session, &error));
    EXPECT_FALSE(detail->pImageView->image());
    goBack();
    // A refused file must not switch the option on either, so the row still reads Off.
    EXPECT_EQ(rowText(0), text(u"VLN_Dialog_Off"));
}

TEST_F(MetaDataEditorTest, ScriptsDriveTheListAndItsDetailScreens) {
    declare(u"title", VLNExportMetaDataOptionTypeText, false, std::nullopt, std::nullopt, u"", u"A");
    declare(cVLN_MetaDataKey_Date, VLNExportMetaDataOptionTypeDate, true, std::nullopt, std::nullopt, u"", u"A");
    declare(u"about", VLNExportMetaDataOptionTypeLongText, true, std::nullopt, std::nullopt, u"", u"A");
    // The script finds its rows by their labels, so the declared options have to be in the table
    // before it runs.
    list->tableView()->reloadData();
    VLNExportMetaDataSteps::registerStepVerbs();
    ui::testing::StepSession session(driver());
    ns::ErrorPtr error;
    // Each Back waits for the pop to finish before the list takes taps again.
    auto script = ui::testing::StepScript::read("tap-row title\ntype-field value My Book\ntap-item Back\nwait 1\n"
                                                "tap-row MetaData Date\npick-date 2020-02-29\ntap-item Back\nwait 1\n"
                                                "tap-row about\ntype-view Line one\\nLine two\ntap-item Back\nwait 1\n",
                                                &error);
    ASSERT_TRUE(script) << error->localizedDescription().UTF8String();
    ASSERT_TRUE(script->runInSession(session, &error)) << error->localizedDescription().UTF8String();
    EXPECT_EQ(stored().getMetaValueForKey(u"title").stringValue(), std::optional<ns::String>(u"My Book"));
    EXPECT_EQ(rowText(1), "2020-02-29");
    // The script text contains a backslash followed by n, and the step turns that into a real line
    // break. A real one inside the script would have ended the line there.
    EXPECT_EQ(stored().getMetaValueForKey(u"about").stringValue(), std::optional<ns::String>(u"Line one\nLine two"));
    EXPECT_TRUE(stored().isValueForKeyEnabled(u"about"));
}

TEST_F(MetaDataEditorTest, AnOptionOfAnUnknownKindIsListedButOpensNothing) {
    declare(u"odd", 8);
    list->tableView()->reloadData();
    // The tap must succeed, so the row is there and reacts; the list staying on top afterwards
    // shows that no screen was pushed for the kind.
    ASSERT_TRUE(driver().tapRow(list->tableView(), {0, 0}));
    settle();
    EXPECT_EQ(navigation->topViewController(), list);
}

TEST_F(MetaDataEditorTest, TheExportButtonHandsTheRecordOver) {
    VLNExportMetaDataPtr handed;
    list->pOnExportCompletionBlock = [&handed](const VLNExportMetaDataPtr& record, VLNExportMetaDataViewController&) { handed = record; };
    ASSERT_TRUE(list->pExportButton->performTap());
    // Compares pointers: the block receives the list's own record, not an equal copy.
    EXPECT_EQ(handed, list->pMetaData);
}

}  // namespace
