// The document choices the Intents extension offers from the app's list.
#include "Extensions/Intents/IntentHandler.hpp"
#include "Platform/Testing/PlatformTest.hpp"
#include "Shell/AppGroup/VLNAppGroup.hpp"
#include "Shell/AppGroup/VLNZeredezWidgetData.hpp"

namespace {

// Stores document lists in the app group's suite and checks the choices the Intents handler hands
// to its completion. The helper collect makes a new handler on each call, asks it for the options,
// captures what it prints and returns the collection it delivered. A test that needs a list has to
// store it before calling collect, because the suite is the only input the two share.
class IntentHandlerTest : public ns::testing::PlatformTest {
protected:
    VLNOpenDocumentsCollection collect(std::string* output = nullptr) {
        IntentHandler handler;
        VLNOpenDocumentsCollection result;
        int calls = 0;
        testing::internal::CaptureStdout();
        handler.handlerForIntent(VLNZeredezIntent())
            .provideChosenDocumentOptionsCollectionForZeredez_withCompletion(
                VLNZeredezIntent(), [&](const VLNOpenDocumentsCollection& collection, const ns::ErrorPtr& error) {
                    ++calls;
                    EXPECT_EQ(error, nullptr);
                    result = collection;
                });
        const std::string printed = testing::internal::GetCapturedStdout();
        if (output) *output = printed;
        // Without this count, a completion that never ran would leave the default collection and
        // could pass for an empty answer.
        EXPECT_EQ(calls, 1);
        return result;
    }
};

TEST_F(IntentHandlerTest, NoDocumentListOffersNothing) {
    std::string output;
    const auto collection = collect(&output);
    ASSERT_EQ(collection.size(), 1u);
    EXPECT_FALSE(collection[0].title);
    EXPECT_TRUE(collection[0].items.empty());
    EXPECT_NE(output.find("VLNW.IntentHandler.handler() at "), std::string::npos);
    EXPECT_NE(output.find("VLNW.IntentHandler.provideChosenDocumentOptionsCollection() at "), std::string::npos);
    EXPECT_NE(output.find("VLNW.VLNOpenDocuments.getDocuments() = 0\n"), std::string::npos);
    // A string where the list belongs gives the same empty section as no value.
    ns::UserDefaults::suiteNamed(VLNAppGroupSuiteName)->setObject_forKey(ns::Id(u"not a list"), VLNWidgetDocListKey);
    EXPECT_TRUE(collect()[0].items.empty());
}

TEST_F(IntentHandlerTest, MalformedEntriesAreSkippedAndTheOthersKeptInOrder) {
    auto list = [](std::initializer_list<ns::Id> items) { return ns::Id(ns::Array(items)); };
    ns::UserDefaults::suiteNamed(VLNAppGroupSuiteName)
        ->setObject_forKey(list({list({u"a.txt", u"A", u"{0, 0}"}), list({u"lonely.txt"}), ns::Id(u"no list"), list({u"c.txt", ns::Id(3)}),
                                 list({u"d.txt", u"D"}), list({u"a.txt", u"A again", u"{1, 1}", u"extra"})}),
                           VLNWidgetDocListKey);
    // Six entries go in and three come out. Dropped are the one-element list, the bare string and
    // the entry whose name is a number. Two elements suffice, a fourth does no harm, and the
    // repeated a.txt is kept twice.
    const auto items = collect()[0].items;
    const std::vector<VLNOpenDocuments> expected{VLNOpenDocuments(ns::String(u"a.txt"), u"A"), VLNOpenDocuments(ns::String(u"d.txt"), u"D"),
                                                 VLNOpenDocuments(ns::String(u"a.txt"), u"A again")};
    EXPECT_EQ(items, expected);
}

}  // namespace
