// The root's side of the widget records: text pages only, "{0, 0}" without
// a saved selection, texts kept for placed widgets, and the placed widgets'
// choices read back from the widget system.
#include "Shell/Tests/RootFixture.hpp"

#include "Formats/Converters/VLNTextConverter.hpp"
#include "Platform/Services/WidgetCenter.hpp"
#include "Shell/AppGroup/VLNZeredezWidgetData.hpp"
#include "Shell/Services/WidgetKitHelper.hpp"

#include <algorithm>

namespace {

// Checks what the root controller writes for the widgets and what it learns from them. Tests open
// text files as pages, let the root update the shared widget data, and read documents and texts
// back from it. Placed widgets are simulated by handing configurations to the widget centre;
// collectWidgets then reads them asynchronously, so the queue has to run idle before the result is
// used.
class WidgetRecordsTest : public RootTest {
protected:
    void SetUp() override {
        RootTest::SetUp();
        data = VLNZeredezWidgetData::sharedInstance();  // the instance of this test's home
    }
    // Opens the file through the root's normal handling and returns the document of the page that
    // is current afterwards, which is why settle() has to come first.
    VLNDocumentPtr openLocal(const char* name, const std::string& bytes, ns::Integer mode = VLNOpenFileModeEditOriginalFile) {
        writeFile(name, bytes);
        root->handleOpenFile(localFile(name), ns::Data::fromString(bytes), mode, 0);
        settle();
        return root->currentPage()->pDocument();
    }
    // Builds a widget as the system would report it. Without an identifier it carries no
    // configuration at all; otherwise the chosen document is a dictionary nested inside the
    // intent's dictionary.
    static svc::WidgetInfo placedWidget(const std::optional<ns::String>& identifier, const ns::String& intentClass = cVLNZeredezIntentClassName) {
        if (!identifier) return {u"ZeredezWidget", u"systemSmall", std::nullopt};
        ns::Dictionary document{{cVLNZeredezIntentIdentifierKey, ns::Id(*identifier)}};
        return {u"ZeredezWidget", u"systemSmall",
                ns::Dictionary{{cVLNIntentClassKey, ns::Id(intentClass)}, {cVLNZeredezIntentChosenDocumentKey, ns::Id(document)}}};
    }
    // Joins name and selection into one string, such as "beta.txt {2, 3}", so that a single
    // comparison covers content and order.
    std::vector<std::string> names() {
        std::vector<std::string> out;
        for (const auto& document : data->getDocuments()) out.push_back(document.displayName.UTF8String() + " " + document.selection.UTF8String());
        return out;
    }
    std::shared_ptr<VLNZeredezWidgetData> data;
};

TEST_F(WidgetRecordsTest, TextPagesAreListedAndAPreviewIsLeftOut) {
    auto alpha = openLocal("alpha.txt", "Alpha text");
    // A read-only preview (as of a PDF file) between the two text pages.
    auto scan = root->createDocument();
    scan->setPSourceFileName(ns::String(u"scan.pdf"));
    // With a name and a path set, a missing one cannot be the reason why this page is left out.
    scan->setPRelativePath(ns::String(u"Auto-Backups/scan.pdf"));
    auto preview = std::make_shared<VLNTextConverter>();
    preview->setPreviewContent();
    scan->setPTextConverter(preview);
    root->createNewPage()->setPDocument(scan);
    auto beta = openLocal("beta.txt", "Beta text");
    beta->setPTextSelectedRange(ns::String(u"{2, 3}"));
    // Stops here if the path is missing, since it is dereferenced below as the key of the text
    // list.
    ASSERT_TRUE(alpha->pRelativePath());
    // Taken before the update, so that the last line can show that one update asks for exactly one
    // reload.
    const auto generation = svc::WidgetCenter::shared().reloadGeneration();

    root->updateZeredezWidgetData();
    EXPECT_EQ(names(), (std::vector<std::string>{"alpha.txt {0, 0}", "beta.txt {2, 3}"}));
    const ns::Dictionary texts = data->getTextList();
    EXPECT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts.objectForKey(*alpha->pRelativePath()), ns::Id(u"Alpha text"));
    EXPECT_EQ(svc::WidgetCenter::shared().reloadGeneration(), generation + 1);
}

TEST_F(WidgetRecordsTest, ClosedPageKeepsItsTextWhileAPlacedWidgetShowsIt) {
    auto alpha = openLocal("alpha.txt", "Alpha text");
    const ns::String identifier = alpha->pRelativePath().value_or(u"");
    // Stores the text while the page is still open; this is the copy that must survive the closing
    // below.
    root->updateZeredezWidgetData();

    // Of these three only the first counts: the second has no document chosen and the third
    // belongs to another intent class.
    svc::WidgetCenter::shared().setCurrentConfigurations({placedWidget(identifier), placedWidget(std::nullopt),
                                                          placedWidget(ns::String(u"other"), u"SomeOtherIntent")});
    root->collectWidgets();
    runUntilIdle();
    EXPECT_EQ(data->pUsedDocs(), (std::vector<ns::String>{identifier}));

    // Closing removes the document from the list, but its text must stay because the placed widget
    // still uses that identifier.
    root->finalizeDeletingPage_animated(VLNPage::fetchPageWithDocument_fromManagedObjectContext(alpha, context), false);
    settle();
    root->updateZeredezWidgetData();
    EXPECT_TRUE(names().empty());
    EXPECT_EQ(data->getTextList().objectForKey(identifier), ns::Id(u"Alpha text"));

    // With no widget placed, nothing holds the text any longer. It goes at the update after the
    // new answer has been collected, hence the order of the next lines.
    svc::WidgetCenter::shared().setCurrentConfigurations({});
    root->collectWidgets();
    runUntilIdle();
    root->updateZeredezWidgetData();
    EXPECT_TRUE(data->getTextList().empty());
}

TEST_F(WidgetRecordsTest, UnreadableWidgetRecordGivesNoDocuments) {
    // Puts a string where the widget configurations are kept, so reading the record must fail.
    ns::UserDefaults::suiteNamed(svc::cWidgetCenterSuiteName)->setObject_forKey(ns::Id(u"junk"), svc::cWidgetCenterConfigurationsKey);
    // The optional tells a completion that was not called from one called with an empty list.
    std::optional<std::vector<ns::String>> answer;
    WidgetKitHelper::getCurrentWidgetsWithCompletion([&](const std::vector<ns::String>& identifiers) { answer = identifiers; });
    runUntilIdle();
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->empty());
    const auto lines = log().lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "VLNW.WidgetKitHelper.getCurrentWidgets(): No result"), lines.end());
}

}  // namespace
