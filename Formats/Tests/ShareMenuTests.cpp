/*
 * Checks what the share menu shows for text and preview pages and what its rows do when tapped.
 * The tests present the menu through the shared fixture or make a bare controller where no screen
 * is needed; the controller then takes its page from host->current or a document set by hand. Rows
 * are looked up by translated title, and the menu dispatches by that title too, so labels are part
 * of its behaviour and not just decoration. Other tests cover actions that start when the menu
 * opens and the filling of the EPUB metadata editor.
 */
#include "Formats/Print/VLNExportMetaDataViewController.hpp"
#include "Formats/Tests/ShareTestSupport.hpp"

#include "Platform/UI/Pasteboard.hpp"

namespace {

// The expected look of one row. The label is a localisation key as well, and the row is found by
// its translation.
struct RowCase {
    const char16_t* label;
    const char16_t* subtitle;  // a localisation key
    bool enabled;
};

class ShareMenuTest : public ShareTest {
protected:
    // Looks each row up by its label, so neither the order of the rows nor an extra row is noticed
    // here. A missing row ends this helper but not the calling test, because a fatal assert
    // returns from the function it stands in.
    void expectRows(const std::vector<RowCase>& rows) {
        for (const auto& row : rows) {
            SCOPED_TRACE(ns::String(row.label).UTF8String());
            auto cell = rowTitled(row.label);
            ASSERT_TRUE(cell);
            EXPECT_EQ(cell->detailTextLabel()->text().value_or(u"").UTF8String(), text(row.subtitle));
            EXPECT_EQ(cell->textLabel()->isEnabled(), row.enabled);
            // A disabled row must show it in three ways: a disabled label, no selection style and
            // a half transparent image.
            EXPECT_EQ(cell->selectionStyle() != ui::TableViewCellSelectionStyle::None, row.enabled);
            EXPECT_DOUBLE_EQ(cell->imageAlpha(), row.enabled ? 1.0 : 0.5);
        }
    }
};

TEST_F(ShareMenuTest, TextPageOffersSavingAndCopyingWhileComposersAreNotReady) {
    presentMenu(open("Hello", "Letter.txt"));
    EXPECT_EQ(menu->title().UTF8String(), text(u"VLN_Share_Title"));
    expectRows({
        {u"VLN_Share_Save_Label", u"VLN_Share_Save_Detail", true},
        {u"VLN_Share_ExportFile_Label", u"VLN_Share_ExportFile_Detail", true},
        {u"VLN_Share_Copy_Label", u"VLN_Share_Copy_Detail", true},
        {u"VLN_Share_App_Label", u"VLN_Share_App_Detail", true},
        {u"VLN_Share_Print_Label", u"VLN_Share_Print_Detail", true},
        {u"VLN_Share_Email_Label", u"VLN_Share_Email_NotReady", false},
        {u"VLN_Share_Attachment_Label", u"VLN_Share_Email_NotReady", false},
        {u"VLN_Share_TextMessage_Label", u"VLN_Share_TextMessage_NotReady", false},
        {u"VLN_Share_MsgAttachment_Label", u"VLN_Share_MsgAttachment_NotReady", false},
        {u"VLN_Share_Tweet_Label", u"VLN_Share_Tweet_NotReady", false},
    });
    // Current systems have no Weibo sheets: the social section holds one row.
    EXPECT_EQ(menu->tableView()->numberOfRowsInSection(3), 1);
    // The header shows the translation in upper case, so the expected text is converted in the
    // same way.
    EXPECT_EQ(menu->tableView()->titleForHeaderInSection(0), ns::LocalizedString(u"VLN_Share_SectionTitleSave").uppercaseString());
}

// Entries that need text are turned off and say so in their subtitle. Attachment is a file entry:
// it is supported here, and is disabled for the same reason as on a text page, that mail is not
// ready.
TEST_F(ShareMenuTest, PreviewPageOffersOnlyFileEntriesWithTheirPreviewDetails) {
    presentMenuForPreview(previewPage("Scan.pdf", "%PDF-1.4\n%%EOF\n"));
    EXPECT_EQ(menu->title().UTF8String(), text(u"VLN_Share_TitlePreview"));
    expectRows({
        // A "-PV" translation wins; without one the normal detail shows.
        {u"VLN_Share_Save_Label", u"VLN_Share_Save_Detail-PV", true},
        {u"VLN_Share_App_Label", u"VLN_Share_App_Detail-PV", true},
        {u"VLN_Share_ExportFile_Label", u"VLN_Share_NotSupported", false},
        {u"VLN_Share_Copy_Label", u"VLN_Share_NotSupported", false},
        {u"VLN_Share_Email_Label", u"VLN_Share_NotSupported", false},
        {u"VLN_Share_TextMessage_Label", u"VLN_Share_NotSupported", false},
        {u"VLN_Share_Tweet_Label", u"VLN_Share_NotSupported", false},
        // Supported for a PDF.
        {u"VLN_Share_Print_Label", u"VLN_Share_Print_Detail", true},
        {u"VLN_Share_Attachment_Label", u"VLN_Share_Email_NotReady", false},
    });
    EXPECT_TRUE(menu->isSupportingPrintPreviewDocs());
}

TEST_F(ShareMenuTest, PrintSupportOnPreviewPagesFollowsTheExtension) {
    struct Case { const char* file; bool supported; };
    // The upper-case a.PDF shows that the extension is compared without regard to case. The
    // content is a single letter throughout, so the answer cannot come from the data.
    for (const Case& c : {Case{"a.PDF", true}, Case{"b.jpeg", true}, Case{"c.tif", true}, Case{"d.html", false}, Case{"e.epub", false}}) {
        SCOPED_TRACE(c.file);
        host->current = previewPage(c.file, "x");
        VLNShareViewController probe;
        EXPECT_EQ(probe.isSupportingPrintPreviewDocs(), c.supported);
    }
    // Without a current page there is no extension to judge, and the answer is no.
    host->current = nullptr;
    VLNShareViewController probe;
    EXPECT_FALSE(probe.isSupportingPrintPreviewDocs());
}

// Entries name their tests as strings, so a misspelt name would not fail to compile. Walking the
// four sections finds such a name.
TEST_F(ShareMenuTest, EntriesNameTheirTestsAndUnknownSectionsHaveNone) {
    VLNShareViewController probe;
    EXPECT_FALSE(probe.getEntriesForSection(4));
    EXPECT_FALSE(probe.getEntriesForSection(-1));
    for (ns::Integer section = 0; section < 4; ++section) {
        const auto entries = probe.getEntriesForSection(section);
        ASSERT_TRUE(entries);
        for (const auto& entry : *entries)
            for (const char16_t* key : {u"isActive", u"isSupported"}) {
                auto name = entry.find(key);
                // An entry may leave out either key, and then there is no test to look up.
                if (name == entry.end()) continue;
                // The result is an optional, so this asks whether a test of that name exists. A
                // test that answers false still passes.
                EXPECT_TRUE(probe.performTestNamed(name->second)) << name->second.UTF8String();
            }
    }
    EXPECT_EQ(probe.performTestNamed(u"isSupportingAllPreviewDocs"), std::optional<bool>(true));
    // An unknown name gives no answer, which is different from the answer false.
    EXPECT_EQ(probe.performTestNamed(u"noSuchTest"), std::nullopt);
}

TEST_F(ShareMenuTest, HeightsFollowTheHeadlineSize) {
    presentMenu(open("Hello"));
    auto table = menu->tableView();
    for (double headline : {17.0, 23.0}) {
        // The size changes under a table already shown, so the heights must be worked out when
        // asked and not kept. At 17 the row is (17 + 7) * 2 = 48, the header 39 and the last
        // footer 29; at 23 they are 60, 45 and 35.
        host->headline = headline;
        EXPECT_DOUBLE_EQ(table->heightForRowAtIndexPath({0, 0}), (headline + 7) * 2);
        EXPECT_DOUBLE_EQ(table->heightForHeaderInSection(1), headline + 22);
        EXPECT_DOUBLE_EQ(table->heightForFooterInSection(0), 1);
        EXPECT_DOUBLE_EQ(table->heightForFooterInSection(3), headline + 12);
    }
}

TEST_F(ShareMenuTest, DispatchGoesByTitleAndTheEarlierActionWinsForEqualTranslations) {
    // A translation that gives Export File the same text as Save As.
    const ns::String bundle = ns::Bundle::mainBundle()->bundlePath();
    const ns::String table = bundle.stringByAppendingPathComponent(u"en.lproj/Localizable.json");
    std::string json(ns::Data::dataWithContentsOfFile_error(table, nullptr)->asStringView());
    const std::string entry = "\"VLN_Share_ExportFile_Label\": \"" + text(u"VLN_Share_ExportFile_Label") + "\"";
    // The entry has to be there before it is replaced, because replacing at npos throws.
    ASSERT_NE(json.find(entry), std::string::npos);
    json.replace(json.find(entry), entry.size(), "\"VLN_Share_ExportFile_Label\": \"" + text(u"VLN_Share_Save_Label") + "\"");
    ASSERT_TRUE(ns::Data::fromString(json).writeToFile_options_error(table, ns::DataWritingAtomic, nullptr));
    // The bundle is set again after the write, and the next assert makes sure that the two labels
    // now read the same. Without that the tap would prove nothing about equal titles.
    ns::Bundle::setMainBundlePath(bundle);
    ASSERT_EQ(text(u"VLN_Share_ExportFile_Label"), text(u"VLN_Share_Save_Label"));

    presentMenu(open("Hello", "Letter.txt"));
    // The second row (Export File by position) shows the Save As text: Save As runs.
    ASSERT_TRUE(driver().tapRow(menu->tableView(), {0, 1}));
    settle();
    // Export File would have shown its format chooser as an alert. No alert, an open panel and a
    // cleared export flag together show that Save As ran.
    EXPECT_FALSE(driver().topAlert());
    ASSERT_EQ(panels->opened.size(), 1u);
    EXPECT_EQ(panels->opened[0].request.extension.UTF8String(), std::string("txt"));
    EXPECT_FALSE(menu->pSavingOperationIsExport);
    // A title that matches no entry is reported as false, and no action is run.
    EXPECT_FALSE(menu->performActionForTitle(u"No such entry"));
}

TEST_F(ShareMenuTest, DisabledRowsIgnoreTaps) {
    presentMenu(open("Hello"));
    // The result of the tap is not checked; what counts is that neither an alert nor a panel
    // follows.
    tapRowTitled(u"VLN_Share_Email_Label");
    EXPECT_FALSE(driver().topAlert());
    EXPECT_TRUE(panels->opened.empty());
}

// Nothing is selected beforehand, and the whole text is still copied. The menu closes by itself
// afterwards.
TEST_F(ShareMenuTest, CopyPutsTheWholeTextOnThePasteboardAndClosesTheMenu) {
    auto textPage = open("Hello world");
    presentMenu(textPage);
    ASSERT_TRUE(tapRowTitled(u"VLN_Share_Copy_Label"));
    EXPECT_EQ(ui::Pasteboard::generalPasteboard()->string(), std::optional<ns::String>(u"Hello world"));
    EXPECT_FALSE(presenter->presentedViewController());
}

TEST_F(ShareMenuTest, ExportFileOnOpenShowsTheChooserOnceOnly) {
    presentMenu(open("Hello"), VLNSharePresentViewExportFile);
    ASSERT_TRUE(driver().topAlert());
    EXPECT_EQ(driver().topAlert()->title.value_or(u"").UTF8String(), text(u"VLN_Share_ExportFile_FormatTitle"));
    // The request is cleared once it has been served. This is what keeps the chooser from coming
    // back when the menu appears again below.
    EXPECT_EQ(menu->pPresentViewOnOpen, static_cast<ns::UInteger>(VLNSharePresentViewNone));
    ASSERT_TRUE(tapAlertButtonTitled(u"VLN_Dialog_Cancel"));
    // A screen pushed and popped again brings the menu back without the chooser.
    navigation->pushViewController_animated(std::make_shared<ui::ViewController>(), false);
    navigation->popViewControllerAnimated(false);
    settle();
    EXPECT_FALSE(driver().topAlert());
}

// The same opening request as above but for Save As, which goes straight to the panel without a
// chooser.
TEST_F(ShareMenuTest, SaveAsOnOpenOpensThePanel) {
    presentMenu(open("Hello", "Letter.txt"), VLNSharePresentViewSaveAs);
    EXPECT_EQ(panels->opened.size(), 1u);
}

TEST_F(ShareMenuTest, MetaDataEditorKeepsTheStoredTitleOnlyForTheSameDocument) {
    struct Case { const char* storedSource; const char* expectedTitle; };
    // The stored record belongs to a document by its source file name. Letter.txt matches the open
    // one and keeps its title; Other.txt does not, so the title becomes the document's name
    // without its extension, "Letter".
    for (const Case& c : {Case{"Letter.txt", "Kept Title"}, Case{"Other.txt", "Letter"}}) {
        SCOPED_TRACE(c.storedSource);
        VLNExportMetaData stored;
        stored.setTitle(ns::String(u"Kept Title"));
        stored.setMetaValue_forKey(ns::Id(ns::String(c.storedSource)), cVLN_MetaDataKey_SourceFileName);
        stored.saveMetaDataToUserDefaultsWithKey(cVLN_ExportMetaDataUserDefaultsKey);
        auto textPage = open("Hello", "Letter.txt");
        VLNShareViewController share;
        // The menu is not presented here, so the document has to be set before the editor is
        // prepared.
        share.pDocument = textPage->pDocument;
        VLNExportMetaDataViewController editor;
        share.prepareExportMetaDataViewController(editor);
        EXPECT_EQ(editor.pMetaData->getTitle().UTF8String(), std::string(c.expectedTitle));
        // The record names the open document in both rounds, so the next export of this document
        // finds its own title.
        EXPECT_EQ(editor.pMetaData->getMetaValueForKey(cVLN_MetaDataKey_SourceFileName).stringValue(), std::optional<ns::String>(u"Letter.txt"));
        EXPECT_EQ(editor.title().UTF8String(), text(u"VLN_EPUBExport_Title"));
        // Fifteen options in three sections, in the order of their first use.
        ASSERT_EQ(editor.pMetaOptions.size(), 3u);
        EXPECT_EQ(editor.pMetaOptions[0].size() + editor.pMetaOptions[1].size() + editor.pMetaOptions[2].size(), 15u);
        EXPECT_EQ(editor.pMetaOptions[0][0].storageKey, cVLN_MetaDataKey_Title);
        // The stored record had no such value, so this is the default the editor fills in.
        EXPECT_EQ(editor.pMetaData->getMetaValueForKey(cVLN_MetaDataKey_AutoChapterSplit).stringValue(), std::optional<ns::String>(u"h1,h2,h3"));
    }
}

}  // namespace
