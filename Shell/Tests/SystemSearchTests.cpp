// System search over the real searchable index and the root screen: ids
// and attributes of document items, the thumbnail's geometry, what a PIN
// keeps out of the index, the Spotlight switch, and the routing of
// continued activities (search results, the app description, widgets).
#include "RootFixture.hpp"
#include "ShellTestSupport.hpp"

#include "Editor/Store/VLNRemoteDocument.hpp"
#include "Platform/Graphics/ImageContext.hpp"
#include "Platform/Graphics/GraphicsContext.hpp"
#include "Platform/Services/SearchableIndex/SearchableIndex.hpp"
#include "Shell/Services/VLNSystemSearchController.hpp"
#include "Toolkit/Alerts/NYXAlertView.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Runs the search controller against the real index, while a recording screen takes the place of
// the one that would scroll or open a browser. Tests store documents, let the controller index
// them, then read the index directly or hand the controller an activity as the system would. The
// controller, the lock and the index are shared by the whole process, so each test sets them up
// afresh and puts the lock and the availability switch back. Only the page request test swaps in
// the real screen, to follow its retries.
const ns::String cSpotlightKey = u"VLN_Settings_Spotlight";

// Records what routing asks of the screen instead of showing it.
struct RecordingScreen : VLNSystemSearchScreen {
    // The base gets an empty argument in place of a root, because the three overrides only record
    // and never reach for one.
    RecordingScreen() : VLNSystemSearchScreen({}) {}
    void dismissPresentedAndScrollToPage(const VLNPagePtr& page) override { pages.push_back(page); }
    void dismissPresentedAndShowOverview() override { ++overviews; }
    void dismissPresentedAndShowWebBrowser(const ns::URLPtr& url) override { urls.push_back(url); }
    std::vector<VLNPagePtr> pages;
    std::vector<ns::URLPtr> urls;
    int overviews = 0;
};

// The scale of 1.0 makes one point one pixel, so a side of 90 gives an image of 90 by 90 pixels.
ns::Data solidPNG(double side, const ui::ColorPtr& color) {
    auto image = ui::GraphicsImageWithActions({side, side}, true, 1.0, [&](ui::GraphicsContext& context) {
        context.setFillColor(*color);
        context.fillRect({{0, 0}, {side, side}});
    });
    return *image->pngData();
}

class SystemSearchTest : public RootTest {
protected:
    void SetUp() override {
        RootTest::SetUp();
        // The base fixture has to run before this, as the resources are copied into the main
        // bundle it leaves in place.
        const ns::String bundle = ns::Bundle::mainBundle()->bundlePath();
        auto& files = ns::FileManager::defaultManager();
        files.copyItemAtPath_toPath_error(EDITOR_RESOURCES_DIR "/../../Shell/Resources/en.lproj/SystemSearch.json",
                                          bundle.stringByAppendingPathComponent("en.lproj/SystemSearch.json"), nullptr);
        files.copyItemAtPath_toPath_error(EDITOR_RESOURCES_DIR "/../../Shell/Resources/BasicAppIcon180.png",
                                          bundle.stringByAppendingPathComponent("BasicAppIcon180.png"), nullptr);
        // The fake starts with activated as false, so a test has no PIN unless it sets the flag
        // itself.
        lock = std::make_shared<shell::testing::FakeLock>();
        VLNShellServices::setLock(lock);
        setSetting(cSpotlightKey, ns::Id(true));
        search = VLNSystemSearchController::getInstance();
        screen = std::make_shared<RecordingScreen>();
        // The test keeps its own pointer to the same recorder, which lets it read what the
        // controller asked for.
        search->setPScreen(screen);
    }
    void TearDown() override {
        VLNShellServices::setLock(nullptr);
        // Availability is a static switch that one test turns off; without this line the tests
        // after it would run with indexing unavailable.
        svc::SearchableIndex::setIndexingAvailable(true);
        search.reset();
        RootTest::TearDown();
    }
    // Gives the identifiers of at most 20 hits, in the order the index returns them.
    static std::vector<std::string> hits(const char16_t* query) {
        ns::ErrorPtr error;
        std::vector<std::string> out;
        for (const auto& hit : svc::SearchableIndex::defaultSearchableIndex().search(query, 20, &error))
            out.push_back(hit.uniqueIdentifier.UTF8String());
        return out;
    }
    static std::optional<svc::SearchableItem> item(const ns::String& id) {
        return svc::SearchableIndex::defaultSearchableIndex().itemWithIdentifier(id, nullptr);
    }
    // Filters by domain so that the item describing the app itself does not count as a document.
    static std::vector<svc::SearchableItem> localItems() {
        std::vector<svc::SearchableItem> out;
        for (auto& each : svc::SearchableIndex::defaultSearchableIndex().allItems(nullptr))
            if (each.domainIdentifier == cVLNSystemSearchLocalDomain) out.push_back(each);
        return out;
    }
    // Builds the activity that arrives when the user taps a search hit. The identifier is a
    // general value, so that tests can also pass a number or nothing.
    static ui::UserActivityPtr searchResult(const ns::Id& identifier) {
        auto activity = std::make_shared<ui::UserActivity>(ui::cSearchableItemActionType);
        ns::Dictionary info;
        info.setObject_forKey(identifier, ui::cSearchableItemActivityIdentifier);
        activity->setUserInfo(info);
        return activity;
    }

    std::shared_ptr<shell::testing::FakeLock> lock;
    std::shared_ptr<VLNSystemSearchController> search;
    std::shared_ptr<RecordingScreen> screen;
};

TEST_F(SystemSearchTest, LocalAndLinkedDocumentsGetTheirIdsAndDescriptions) {
    auto unsaved = storedPage("Tea and cake")->pDocument();
    unsaved->setPName(ns::String(u"Cafe\u0301 notes"));  // decomposed: stored precomposed
    auto linked = storedPage("Linked words", "letters/a.txt")->pDocument();
    // The name was set as e followed by U+0301 and the id carries the single character U+00E9, so
    // both spellings of a name lead to one id.
    EXPECT_EQ(search->uniqueIDForVLNDocument(unsaved), ns::String(u"org.velmora.pindle.local.Caf\u00e9 notes"));
    const ns::String shortName = *DXDockra::sharedKit()->shortNameForStorageType(DXStorageTypeLocal);
    // A linked document is identified by its storage and path instead of its name: the storage's
    // short name, two slashes, then letters/a.txt.
    EXPECT_EQ(search->uniqueIDForVLNDocument(linked),
              ns::String::stringWithFormat("org.velmora.pindle.local.%@//letters/a.txt", shortName));
    EXPECT_EQ(search->contentDescriptionForVLNDocument(unsaved), u"Text document (unsaved)");
    EXPECT_EQ(search->contentDescriptionForVLNDocument(linked), ns::String::stringWithFormat("Text document on %@", shortName));

    // The checks above needed no index entry; from here on the item has to exist.
    search->refreshIndexWithDocument(linked);
    auto indexed = item(search->uniqueIDForVLNDocument(linked));
    ASSERT_TRUE(indexed);
    EXPECT_EQ(indexed->attributeSet.title, linked->pDisplayName());
    EXPECT_EQ(indexed->attributeSet.textContent, ns::String(u"Linked words"));
    EXPECT_EQ(indexed->attributeSet.creator, ns::String(u"Velmora Pindle"));
    EXPECT_EQ(search->usedIDForVLNDocument(linked), search->uniqueIDForVLNDocument(linked));
}

TEST_F(SystemSearchTest, TheSizeIsTheLengthInMegaCharactersWithAFloor) {
    // 500 divided by 1048576 is about 0.00048, which is below the floor of 0.001. The expected
    // value is that floor as a 32-bit float widened to double, hence the odd digits.
    EXPECT_EQ(VLNSystemSearchController::fileSizeForSearchableItemAttributeSet(500), 0.0010000000474974513);
    // 2097152 is 2 times 1048576, well above the floor, so the plain quotient comes back.
    EXPECT_EQ(VLNSystemSearchController::fileSizeForSearchableItemAttributeSet(2097152), 2.0);
}

TEST_F(SystemSearchTest, TheIconSitsInTheLowerRightCornerOfTheThumbnail) {
    // Two plain colours make the geometry readable from single pixels: red is the thumbnail, blue
    // is the icon.
    auto merged = search->mergeThumbnailPNG_withIcon(solidPNG(90, ui::Color::redColor()), solidPNG(30, ui::Color::blueColor()));
    ASSERT_TRUE(merged);
    auto image = ui::Image::imageWithData(*merged);
    ASSERT_TRUE(image);
    // The thumbnail came in with 90 pixels a side and leaves with 180, so the positions below are
    // in pixels of the result.
    EXPECT_EQ(image->pixelWidth(), 180);
    // The icon covers 110.71 to 175.0 on both axes (its edge pixels are blended).
    const std::vector<std::tuple<int, int, bool>> samples{
        {109, 109, false}, {112, 112, true}, {173, 173, true}, {176, 176, false}, {173, 100, false}, {100, 173, false}, {0, 0, false}};
    // The samples sit just outside and inside each edge: 109 and 112 around 110.71, 173 and 176
    // around 175. The pairs of 173 and 100 lie within the icon's range on one axis only and must
    // stay red.
    for (const auto& [x, y, blue] : samples) {
        const ui::Pixel pixel = image->pixelAt(x, y);
        EXPECT_EQ(pixel.blue > 200 && pixel.red < 50, blue) << x << "," << y;
        // The second check is needed for the red samples, since a blended pixel is not clearly
        // blue either and would pass the first.
        EXPECT_EQ(pixel.red > 200 && pixel.blue < 50, !blue) << x << "," << y;
    }
    // Bytes that are no image leave the thumbnail as it was.
    EXPECT_EQ(search->mergeThumbnailPNG_withIcon(ns::Data::fromString("png?"), solidPNG(30, ui::Color::blueColor())),
              ns::Data::fromString("png?"));
}

TEST_F(SystemSearchTest, WithAPinTheIndexHoldsTheTitleAndIconButNoText) {
    // The PIN has to be on before the document is indexed, because its text is withheld when the
    // item is made.
    lock->activated = true;
    auto linked = storedPage("Secret plans for Tuesday", "Diary.txt")->pDocument();
    search->refreshIndexWithDocument(linked);
    // The word stands only in the text, so a hit would show that the content had reached the
    // index.
    EXPECT_TRUE(hits(u"Tuesday").empty());
    // The title still holds the file name Diary.txt, which is enough to find the document.
    EXPECT_EQ(hits(u"Diary").size(), 1u);
    auto indexed = item(search->uniqueIDForVLNDocument(linked));
    ASSERT_TRUE(indexed);
    EXPECT_FALSE(indexed->attributeSet.textContent);
    EXPECT_FALSE(indexed->attributeSet.contentDescription);
    // The app icon with the storage's icon over its lower right corner.
    ASSERT_TRUE(indexed->attributeSet.thumbnailData);
    auto thumbnail = ui::Image::imageWithData(*indexed->attributeSet.thumbnailData);
    ASSERT_TRUE(thumbnail);
    auto icon = ui::Image::imageNamed(u"BasicAppIcon180");
    ASSERT_TRUE(icon);
    // The pixel at 20, 20 is far from the overlay and must match the bare app icon, while 150, 150
    // lies between 110.71 and 175 on both axes, where the storage's icon covers it.
    EXPECT_EQ(thumbnail->pixelAt(20, 20), icon->pixelAt(20, 20));
    EXPECT_NE(thumbnail->pixelAt(150, 150), icon->pixelAt(150, 150));

    // Removing the PIN indexes the open documents with their text again.
    lock->activated = false;
    // The fake lock tells nobody of a change, so the test passes the news on itself; false means
    // that the PIN is gone.
    search->passcodeLockChanged(false);
    EXPECT_EQ(hits(u"Tuesday").size(), 1u);
}

TEST_F(SystemSearchTest, SwitchingSpotlightOffRemovesEveryDocumentItemAndOnShowsTheAlertAgain) {
    auto first = storedPage("alpha words")->pDocument();
    first->setPName(ns::String(u"First"));
    auto second = storedPage("beta words")->pDocument();
    second->setPName(ns::String(u"Second"));
    search->refreshOpenDocuments(true);
    // Adds an item outside the local domain, to show below that switching off clears the documents
    // and leaves this one.
    search->indexVelmoraDescription();
    EXPECT_EQ(localItems().size(), 2u);

    setSetting(cSpotlightKey, ns::Id(false));
    // Changing the setting does nothing by itself here; the controller acts on it when it is told.
    search->activationChanged();
    EXPECT_TRUE(localItems().empty());
    // The remembered ids have to go together with the items, or the controller would go on
    // counting removed documents as indexed.
    EXPECT_TRUE(search->pIDStorage.empty());
    EXPECT_TRUE(item(u"org.velmora.pindle.global.VelmoraHome"));  // the app's own item stays
    search->refreshIndexWithDocument(first);
    EXPECT_TRUE(localItems().empty());  // nothing is indexed while off

    // Marks the information alert as already shown, so its appearance below must come from
    // switching the search on.
    setSetting(VLN_Settings_SearchIsNew, ns::Id(ns::String(u"__used__")));
    setSetting(cSpotlightKey, ns::Id(true));
    search->activationChanged();
    // The alert and the indexing may be queued on the run loop, so both are checked once it is
    // idle.
    runUntilIdle();
    EXPECT_EQ(newestAlertTitle(), "Your texts in the search");
    EXPECT_EQ(localItems().size(), 2u);
}

TEST_F(SystemSearchTest, APassKeepsTheItemsItIndexesAgainAndFindsAChangedTextByItsNewWords) {
    storedPage("alpha words", "one.txt");
    auto second = storedPage("beta words", "two.txt")->pDocument();
    search->refreshOpenDocuments(true);
    ASSERT_EQ(localItems().size(), 2u);

    // The next run's pass deletes and indexes every open document again, the second with new text.
    VLNTextConverterPtr converted;
    // The converter is delivered through a completion, so the test waits for it before giving the
    // document its new text.
    VLNTextConverting::initWithContent_forVLNDocument_withCompletion(ns::Data::fromString("gamma words"), second,
                                                                     [&](const VLNTextConverterPtr& result) { converted = result; });
    ASSERT_TRUE(await([&] { return converted != nullptr; }));
    second->setPTextConverter(converted);
    // Forgetting the ids puts the controller in the state of a fresh start, while the index still
    // holds the items of the first pass.
    search->pIDStorage.clear();
    search->refreshOpenDocuments(false);
    // Two and not four: an item indexed again under its old id takes the place of the earlier one.
    EXPECT_EQ(localItems().size(), 2u);
    EXPECT_EQ(hits(u"alpha").size(), 1u);
    // The old word must be gone as well, which shows that the text was replaced and not added to.
    EXPECT_TRUE(hits(u"beta").empty());
    EXPECT_EQ(hits(u"gamma"), std::vector<std::string>{search->uniqueIDForVLNDocument(second).UTF8String()});
    // Both the untouched and the changed text contain this word, so neither document was lost in
    // the pass.
    EXPECT_EQ(hits(u"words").size(), 2u);
}

TEST_F(SystemSearchTest, TheInformationAlertShowsOnceAndLearnMoreOpensTheBrowser) {
    // The list of shown alerts is static, so the test compares with its length at the start
    // instead of with a fixed number.
    const auto before = NYXAlertView::getShownAlertViewsList().size();
    search->applicationDidBecomeActive();
    runUntilIdle();
    ASSERT_EQ(NYXAlertView::getShownAlertViewsList().size(), before + 1);
    EXPECT_EQ(newestAlertTitle(), "Your texts in the search");
    // This stored mark is what keeps the alert from showing a second time.
    EXPECT_EQ(ns::UserDefaults::standardUserDefaults()->stringForKey(VLN_Settings_SearchIsNew), ns::String(u"__used__"));
    auto alert = std::dynamic_pointer_cast<NYXAlertView>(NYXAlertView::getShownAlertViewsList().back());
    // Index 1 is the button that leads to the web page; the dismissal is not animated, so no
    // animation has to run out first.
    alert->dismissWithClickedButtonIndex_animated(1, false);
    runUntilIdle();
    ASSERT_EQ(screen->urls.size(), 1u);
    EXPECT_EQ(screen->urls[0]->absoluteString(), u"https://velmora.org/pindle/search");
    search->applicationDidBecomeActive();
    runUntilIdle();
    // The first alert was dismissed and the second activation added none, so the count is back
    // where it began.
    EXPECT_EQ(NYXAlertView::getShownAlertViewsList().size(), before);
}

TEST_F(SystemSearchTest, SearchResultsLeadToTheirPageAndUnknownIdsToTheOverview) {
    auto stored = storedPage("some text");
    auto document = stored->pDocument();
    document->setPName(ns::String(u"Notes"));
    search->refreshIndexWithDocument(document);
    const ns::String identifier = search->uniqueIDForVLNDocument(document);

    // Cases: the id indexed in this run; the same id after the run forgot it;
    // ids that only share a prefix or differ in case; a wrong type; no id.
    struct Case {
        // A general value, so that one table can hold strings, a number and no identifier at all.
        ns::Id identifier;
        bool forget;
        bool handled;
    };
    const std::vector<Case> cases{
        {identifier, false, true},
        {identifier, true, true},
        {ns::String(u"org.velmora.pindle.local.Note"), false, false},
        {ns::String(u"org.velmora.pindle.local.Notes2"), false, false},
        {ns::String(u"org.velmora.pindle.local.notes"), false, false},
        {ns::Id(42), false, false},
        {ns::Id(), false, false},
    };
    for (const auto& each : cases) {
        // With the ids forgotten, the controller has to find the page from the open documents, as
        // after a restart. The ids are not put back for the cases that follow.
        if (each.forget) search->pIDStorage.clear();
        *screen = RecordingScreen();
        // The recorder was reset by assignment and not replaced, because the controller holds a
        // pointer to this very object.
        EXPECT_EQ(search->applicationContinueUserActivity(searchResult(each.identifier)), each.handled)
            << each.identifier.description().UTF8String();
        EXPECT_EQ(screen->pages.size(), each.handled ? 1u : 0u);
        if (each.handled) {
            EXPECT_EQ(screen->pages[0], stored);
        }
        // Each activity leads to exactly one request: a page when it is handled, the overview when
        // it is not.
        EXPECT_EQ(screen->overviews, each.handled ? 0 : 1);
    }
    // A closed document: its item may linger, but nothing opens.
    search->pIDStorage.clear();
    // Only the page is closed here; the test keeps the identifier of its document and asks for it
    // once more.
    root->finalizeDeletingPage_animated(stored, false);
    settle();
    *screen = RecordingScreen();
    EXPECT_FALSE(search->applicationContinueUserActivity(searchResult(identifier)));
    EXPECT_EQ(screen->overviews, 1);
}

TEST_F(SystemSearchTest, TheAppDescriptionRoutesByItsUrlAndOtherTypesFallBack) {
    search->indexVelmoraDescription();
    auto activity = search->pAppDescriptionActivity;
    ASSERT_TRUE(activity);
    EXPECT_EQ(activity->activityType(), u"org.velmora.pindle.global.VelmoraHome");
    // Making the description also makes its activity the current one, which is checked by identity
    // with the stored pointer.
    EXPECT_EQ(ui::UserActivity::currentActivity(), activity);
    EXPECT_TRUE(activity->isEligibleForPublicIndexing());
    EXPECT_FALSE(activity->isEligibleForHandoff());
    // 7776000 seconds are 90 days of 86400 seconds. The tolerance of one second covers the time
    // between setting the date and reading it.
    EXPECT_NEAR(activity->expirationDate()->timeIntervalSinceNow(), 7776000.0, 1.0);
    EXPECT_EQ(activity->keywords().size(), 7u);

    EXPECT_TRUE(search->applicationContinueUserActivity(activity));
    ASSERT_EQ(screen->urls.size(), 1u);
    EXPECT_EQ(screen->urls[0]->absoluteString(), u"https://velmora.org/pindle");

    // The same type as the handled activity but with no URL, so the type alone is not enough to
    // open the browser.
    auto withoutURL = std::make_shared<ui::UserActivity>(activity->activityType());
    EXPECT_FALSE(search->applicationContinueUserActivity(withoutURL));
    const auto lines = log().lines();
    // The missing URL is the one fallback that the test also expects to find in the log.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "VLNSystemSearchController.continueUserActivity: No URL attached!"), lines.end());
    auto other = std::make_shared<ui::UserActivity>(u"org.velmora.pindle.global.Other");
    EXPECT_FALSE(search->applicationContinueUserActivity(other));
    EXPECT_FALSE(search->applicationContinueUserActivity(std::make_shared<ui::UserActivity>(u"something.else")));
    // One overview each for the missing URL, the unknown type under the app's prefix and the
    // foreign type; the handled activity added none.
    EXPECT_EQ(screen->overviews, 3);

    // Even the activity that was handled above is refused now, and no overview is shown for it.
    svc::SearchableIndex::setIndexingAvailable(false);
    EXPECT_FALSE(search->applicationContinueUserActivity(activity));
    EXPECT_EQ(screen->overviews, 3);  // not available: NO at once
}

TEST_F(SystemSearchTest, AWidgetTapScrollsToEveryPageOfTheChosenDocumentInTurn) {
    auto first = storedPage("one");
    auto second = storedPage("two");
    auto other = storedPage("three");
    // Two pages share one path on purpose, since a document may be open more than once and the tap
    // has to reach each of its pages.
    first->pDocument()->setPRelativePath(ns::String(u"Repository/a.txt"));
    second->pDocument()->setPRelativePath(ns::String(u"Repository/a.txt"));
    other->pDocument()->setPRelativePath(ns::String(u"Repository/b.txt"));
    // Packs the chosen value into the intent's parameters the way a configured widget does; the
    // value's type is left open so that a wrong one can be tried.
    auto tap = [](const ns::Id& chosen) {
        auto activity = std::make_shared<ui::UserActivity>(u"VLNZeredezIntentConfiguration");
        ns::Dictionary parameters;
        parameters.setObject_forKey(chosen, u"chosenDocument");
        activity->setInteractionIntentParameters(parameters);
        return activity;
    };
    // A valid choice is a dictionary whose identifier entry holds the relative path.
    ns::Dictionary chosen;
    chosen.setObject_forKey(ns::String(u"Repository/a.txt"), u"identifier");
    EXPECT_TRUE(search->applicationContinueUserActivity(tap(chosen)));
    // The order of the pages counts here, and the page of b.txt must not appear.
    EXPECT_EQ(screen->pages, (std::vector<VLNPagePtr>{first, second}));

    // The same path as a bare string is refused, because the path is only read out of a
    // dictionary.
    EXPECT_FALSE(search->applicationContinueUserActivity(tap(ns::String(u"Repository/a.txt"))));  // not a document record
    EXPECT_FALSE(search->applicationContinueUserActivity(std::make_shared<ui::UserActivity>(u"VLNZeredezIntent")));
    EXPECT_EQ(screen->overviews, 2);
}

TEST_F(SystemSearchTest, APageRequestWaitsWhileTheAppIsLockedAndTheLastRequestWins) {
    writeFile("a.txt", "alpha\n");
    root->handleOpenFile(localFile("a.txt"), ns::Data::fromString("alpha\n"), VLNOpenFileModeEditOriginalFile, 0);
    settle();
    writeFile("b.txt", "beta\n");
    root->handleOpenFile(localFile("b.txt"), ns::Data::fromString("beta\n"), VLNOpenFileModeEditOriginalFile, 0);
    settle();
    auto pages = VLNPage::fetchAllFromManagedObjectContext(context).value();
    // Three different pages are needed: one to stay on while locked and two to ask for.
    ASSERT_GE(pages.size(), 3u);
    auto real = std::make_shared<VLNSystemSearchScreen>(root);
    bool locked = true;
    // The flag is captured by reference, so changing the variable later changes the answer the
    // screen gets at its next try.
    real->pRefusesClearing = [&] { return locked; };
    search->setPScreen(real);
    root->manuallyScrollToPage(pages[0], false);
    settle();

    real->dismissPresentedAndScrollToPage(pages[1]);
    // Made while the first request is still waiting, this one replaces it, so pages[1] must never
    // be reached.
    real->dismissPresentedAndScrollToPage(pages[2]);
    // Two seconds are short of the point where the screen gives up, so the request is still alive
    // afterwards.
    advanceBy(2.0);
    EXPECT_EQ(root->currentPage(), pages[0]);  // still locked
    locked = false;
    // The screen tries again at intervals, and 0.6 seconds are enough for the next try to fall
    // after the unlocking.
    advanceBy(0.6);
    settle();
    EXPECT_EQ(root->currentPage(), pages[2]);

    locked = true;
    real->dismissPresentedAndScrollToPage(pages[1]);
    advanceBy(6.0);  // ten tries, then it gives up
    // Unlocking comes after the last try, so nothing is left that could still carry out the
    // request.
    locked = false;
    advanceBy(1.0);
    settle();
    // The page is still the one reached by the earlier request, so the abandoned one had no late
    // effect.
    EXPECT_EQ(root->currentPage(), pages[2]);
}

TEST_F(SystemSearchTest, ResigningActiveIndexesTheOpenTextPages) {
    writeFile("report.txt", "quarterly numbers\n");
    root->handleOpenFile(localFile("report.txt"), ns::Data::fromString("quarterly numbers\n"), VLNOpenFileModeEditOriginalFile, 0);
    settle();
    // Nothing has asked for indexing by name; leaving the foreground has to do it for the open
    // pages.
    search->applicationWillResignActive();
    // The text says quarterly, so the query matches the beginning of a word.
    EXPECT_EQ(hits(u"quarter").size(), 1u);
    // This word comes from the file name and not from the text, so the title is searched too.
    EXPECT_EQ(hits(u"report").size(), 1u);
    auto indexed = localItems();
    // Exactly one item: only the opened file has been indexed as a local document.
    ASSERT_EQ(indexed.size(), 1u);
    EXPECT_TRUE(indexed[0].attributeSet.thumbnailData);
}

}  // namespace
