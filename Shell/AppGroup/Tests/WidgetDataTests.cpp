// The widget records: the keys both sides use, typed reads of what another
// process left, and the carry-over of texts that placed widgets still show.
#include "Platform/Testing/PlatformTest.hpp"
#include "Shell/AppGroup/VLNAppGroup.hpp"
#include "Shell/AppGroup/VLNZeredezWidgetData.hpp"

namespace {

// Checks the widget records as the app writes them and as a reader finds them: the stored keys,
// the handling of values of the wrong type, and which texts outlast their document. A document
// record is an array of three strings, identifier, name and selection, which entry() builds and
// getDocuments() turns into named fields. The text list is keyed by the same identifier. The base
// set-up must run before the shared instance is fetched.
class WidgetDataTest : public ns::testing::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        data = VLNZeredezWidgetData::sharedInstance();  // the instance of this test's home
    }
    static ns::Id entry(const char16_t* identifier, const char16_t* name, const char16_t* selection) {
        return ns::Id(ns::Array{ns::Id(identifier), ns::Id(name), ns::Id(selection)});
    }
    std::shared_ptr<VLNZeredezWidgetData> data;
};

TEST_F(WidgetDataTest, ReaderFindsWhatTheWriterStoredUnderTheGroupKeys) {
    data->setDocList_AndTextList(ns::Array{entry(u"Auto-Backups/A.txt", u"A.txt", u"{3, 2}")}, ns::Dictionary{{u"Auto-Backups/A.txt", ns::Id(u"alpha")}});
    // A reader in another process opens the suite by its name and reads the spelled-out keys.
    auto suite = ns::UserDefaults::suiteNamed(u"group.org.velmora.pindle.VLN.ShareExtension");
    // The keys are literals on purpose: with the constants, a changed key would go unnoticed,
    // because writer and test would change together.
    ASSERT_TRUE(suite->objectForKey(u"group.org.velmora.pindle.VLN.ZeredezWidgetData.docList").array());
    ASSERT_TRUE(suite->objectForKey(u"group.org.velmora.pindle.VLN.ZeredezWidgetData.textList").dictionary());
    const auto documents = data->getDocuments();
    ASSERT_EQ(documents.size(), 1u);
    EXPECT_EQ(documents[0].identifier, u"Auto-Backups/A.txt");
    EXPECT_EQ(documents[0].displayName, u"A.txt");
    EXPECT_EQ(documents[0].selection, u"{3, 2}");
    EXPECT_EQ(data->getTextList().objectForKey(u"Auto-Backups/A.txt"), ns::Id(u"alpha"));
}

TEST_F(WidgetDataTest, ValuesOfTheWrongTypeReadAsEmptyAndShortEntriesAreSkipped) {
    // Writing to the suite directly goes around the setter, which takes only an array and a
    // dictionary and so could not leave these values behind.
    auto suite = data->pUserDefaults();
    suite->setObject_forKey(ns::Id(u"not a list"), VLNWidgetDocListKey);
    suite->setObject_forKey(ns::Id(ns::Array{}), VLNWidgetTextListKey);
    EXPECT_TRUE(data->getDocList().empty());
    EXPECT_TRUE(data->getTextList().empty());

    // Four entries go in: one with two elements, one with a number as its name, one that is no
    // array, and a complete one. Only the last may come out.
    suite->setObject_forKey(ns::Id(ns::Array{ns::Id(ns::Array{ns::Id(u"only"), ns::Id(u"two")}),
                                             ns::Id(ns::Array{ns::Id(u"id"), ns::Id(7), ns::Id(u"{0, 0}")}), ns::Id(u"text"),
                                             entry(u"Auto-Backups/B.txt", u"B.txt", u"{0, 0}")}),
                            VLNWidgetDocListKey);
    const auto documents = data->getDocuments();
    ASSERT_EQ(documents.size(), 1u);
    EXPECT_EQ(documents[0].displayName, u"B.txt");
}

TEST_F(WidgetDataTest, TextOfAClosedDocumentStaysOnlyWhileAPlacedWidgetShowsIt) {
    data->setDocList_AndTextList(ns::Array{}, ns::Dictionary{{u"shown", ns::Id(u"kept text")}, {u"gone", ns::Id(u"old")}});
    // Marks only "shown" as displayed by a widget; "gone" is stored but not marked, so the next
    // write should tell them apart.
    data->setUsedDocs({u"shown"});
    // Neither old text is passed in this time, so "shown" can be in the result only by being
    // carried over from the stored list.
    data->setDocList_AndTextList(ns::Array{}, ns::Dictionary{{u"open", ns::Id(u"new")}});
    const ns::Dictionary texts = data->getTextList();
    EXPECT_EQ(texts.objectForKey(u"open"), ns::Id(u"new"));
    EXPECT_EQ(texts.objectForKey(u"shown"), ns::Id(u"kept text"));
    EXPECT_TRUE(texts.objectForKey(u"gone").isNil());

    // With no document marked as used, a write of empty lists must leave no text behind.
    data->setUsedDocs({});
    data->setDocList_AndTextList(ns::Array{}, ns::Dictionary{});
    EXPECT_TRUE(data->getTextList().empty());
}

}  // namespace
