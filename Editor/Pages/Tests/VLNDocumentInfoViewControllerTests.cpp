// The info panel: its values for a linked document and for a copy, the byte
// count rule, the share button and the path label's wrapping width.
#include "Editor/Pages/Tests/PreviewFixture.hpp"

#include "Platform/Foundation/Text/DateFormatter.hpp"
#include "Platform/UI/Button.hpp"

namespace {

// Builds the info panel straight from a stored page's document, with no preview page around it.
// The labels are weak pointers into the panel's view, so a test has to hold the panel for as long
// as it reads them.
class InfoPanelTest : public PreviewTest {
protected:
    // The document is set before view() is called, and the tests read the labels as soon as this
    // returns. Nothing here refreshes a panel whose document changes later.
    std::shared_ptr<VLNDocumentInfoViewController> panelFor(const VLNPagePtr& stored) {
        auto panel = std::make_shared<VLNDocumentInfoViewController>();
        panel->pDocument = stored->pDocument();
        panel->view();
        return panel;
    }
    // The label must still be alive, since the locked pointer is used unchecked. A label without
    // text reads as an empty string.
    static std::string text(const std::weak_ptr<ui::Label>& label) { return label.lock()->text().value_or(u"").UTF8String(); }
};

TEST_F(InfoPanelTest, ACopyShowsItsTitleAndDashes) {
    auto panel = panelFor(previewPage("copy.bin", std::string(2048, 'x'), false));
    EXPECT_EQ(text(panel->pTitleLabel), "copy.bin");
    EXPECT_EQ(text(panel->pStorageNameLabel), "");
    EXPECT_EQ(panel->pPathLabel.lock()->text().value_or(u""), ns::String(""));
    EXPECT_EQ(text(panel->pCreationDateLabel), "-");
    EXPECT_EQ(text(panel->pModificationDateLabel), "-");
    EXPECT_EQ(text(panel->pSizeLabel), "-");
    EXPECT_FALSE(panel->pStorageImageName);
}

TEST_F(InfoPanelTest, ALinkedFileShowsItsStorageDatesAndSize) {
    auto stored = previewPage("folder/data.bin", std::string(2048, 'x'), true);
    auto panel = panelFor(stored);
    EXPECT_EQ(text(panel->pSizeLabel), "2 KB");
    EXPECT_EQ(text(panel->pStorageNameLabel), DXDockra::sharedKit()->nameForStorageType(DXStorageTypeLocal).value_or(u"").UTF8String());
    // Without this the comparison above would also pass if both names were empty.
    EXPECT_FALSE(text(panel->pStorageNameLabel).empty());
    // The two fallbacks differ, so a label without text and a document without a path do not
    // compare as equal.
    EXPECT_EQ(panel->pPathLabel.lock()->text().value_or(u""), stored->pDocument()->pDXPath().value_or(u"?"));
    const auto modified = stored->pDocument()->pModificationDate();
    ASSERT_TRUE(modified);
    EXPECT_EQ(text(panel->pModificationDateLabel), VLNDocumentInfoViewController::stringForDate(*modified).UTF8String());
    EXPECT_NE(text(panel->pModificationDateLabel), "-");
    // Calls the action directly; the next test reaches it through a tap on the button.
    panel->onShareButtonTap();
    EXPECT_EQ(current->shareMenus, 1);
}

TEST_F(InfoPanelTest, TheShareButtonComesWithTheViewAndOpensTheShareMenu) {
    auto panel = panelFor(previewPage("movie.bin", "x", true));
    auto button = panel->pShareButton.lock();
    ASSERT_TRUE(button);
    EXPECT_EQ(button->superview(), panel->view());
    EXPECT_EQ(button->titleForState(ui::ControlStateNormal), ns::LocalizedString(u"VLN_Share_TitlePreview"));
    EXPECT_EQ(button->accessibilityLabel(), ns::LocalizedString(u"VLN_Share_TitlePreview"));
    button->performTap();
    EXPECT_EQ(current->shareMenus, 1);
}

TEST_F(InfoPanelTest, SizesFollowTheBinaryByteCountRule) {
    // The unit changes at powers of 1024, so 1000 is still counted in bytes. KB are rounded to
    // whole numbers: 1535 / 1024 is just under 1.5 and gives 1, 1536 / 1024 is exactly 1.5 and
    // gives 2. 1048575 is one byte short of a megabyte and already reads 1 MB, not 1024 KB. From
    // MB on a decimal is kept: 1572864 / 1048576 = 1.5.
    const std::pair<ns::UInteger, const char*> cases[] = {
        {0, "Zero KB"},          {1, "1 byte"},          {1000, "1000 bytes"},       {1024, "1 KB"},
        {1535, "1 KB"},          {1536, "2 KB"},         {2048, "2 KB"},             {1048575, "1 MB"},
        {1572864, "1.5 MB"},     {1073741824, "1 GB"},   {1610612736, "1.5 GB"},
    };
    for (const auto& [bytes, expected] : cases)
        EXPECT_EQ(VLNDocumentInfoViewController::stringForFileSize(bytes).UTF8String(), expected) << bytes;
}

TEST_F(InfoPanelTest, DatesUseTheMediumStyleAndThePathLabelFollowsTheWidth) {
    // This is 22:13:20 UTC on 14 November 2023; a time zone two hours ahead of UTC is already on
    // the 15th.
    const ns::Date date = ns::Date::dateWithTimeIntervalSince1970(1700000000);
    EXPECT_EQ(VLNDocumentInfoViewController::stringForDate(date).UTF8String(), "Nov 14, 2023");
    auto panel = panelFor(previewPage("a.bin", "x", false));
    const double width = ui::Screen::mainScreen().bounds().size.width;
    EXPECT_EQ(panel->pPathLabel.lock()->pPreferredMaxLayoutWidth, width - 30);
    // The screen itself keeps its size here, so the label has to take its width from the size
    // passed in: 568 - 30 = 538.
    panel->viewWillTransitionToSize(ui::Size{568, 320});
    EXPECT_EQ(panel->pPathLabel.lock()->pPreferredMaxLayoutWidth, 538);
}

}  // namespace
