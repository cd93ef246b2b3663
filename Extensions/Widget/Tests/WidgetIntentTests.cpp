// The configuration intent's parameters as the widget system stores them:
// unset values, booleans, raw values without a case, the response codes, the
// resolution results and the activity a tap hands to the app.
#include "Extensions/Intent/VLNZeredezIntentResponse.hpp"
#include "Shell/AppGroup/VLNWidgetIntentRecord.hpp"

#include <gtest/gtest.h>

namespace {

// Checks how the configuration intent and its response turn loosely typed stored values into
// numbers, flags, documents and enumeration cases, and how they are written back. Everything set
// on an intent lands in its parameter dictionary, so a second intent built from that dictionary
// must read the same, and the tap's activity carries the same dictionary. The resolution results
// are checked for their kind and for the values they hold.
TEST(WidgetIntent, UnsetParametersReadZeroAndBooleansAreOnOnlyWhenTrue) {
    const VLNZeredezIntent fresh;
    EXPECT_TRUE(fresh.isZeredezIntent());
    EXPECT_FALSE(fresh.chosenDocument());
    EXPECT_EQ(fresh.extractionMethod(), 0);
    EXPECT_EQ(fresh.rotationDelay(), 0);
    EXPECT_EQ(fresh.rotationDelay2(), 0);
    EXPECT_EQ(fresh.fontSize(), 0);
    EXPECT_EQ(fresh.colorTheme(), 0);
    EXPECT_FALSE(fresh.isCompact());
    EXPECT_FALSE(fresh.isShowingDate());

    // A flag is on for true and for a number equal to 1, so 1 and 1.0 count. The number 2, the
    // string "1" and an empty list leave it off.
    const std::vector<std::pair<ns::Id, bool>> flags = {{ns::Id(true), true},  {ns::Id(1), true},        {ns::Id(false), false},
                                                        {ns::Id(0), false},    {ns::Id(2), false},       {ns::Id(u"1"), false},
                                                        {ns::Id(1.0), true},   {ns::Id(ns::Array{}), false}};
    for (const auto& [value, on] : flags) {
        SCOPED_TRACE(value.description().UTF8String());
        VLNZeredezIntent intent;
        intent.setCompactFlag(value);
        intent.setShowDate(value);
        EXPECT_EQ(intent.isCompact(), on);
        EXPECT_EQ(intent.isShowingDate(), on);
    }
    // Values of another type read as never set.
    VLNZeredezIntent odd(ns::Dictionary{{u"fontSize", ns::Id(u"3")}, {cVLNZeredezIntentChosenDocumentKey, ns::Id(u"A.txt")}});
    EXPECT_EQ(odd.fontSize(), 0);
    EXPECT_FALSE(odd.chosenDocument());
    EXPECT_FALSE(odd.isZeredezIntent());
}

TEST(WidgetIntent, RawValuesOutsideTheirEnumerationFormNoCase) {
    // The checks sit on the border of each range: 7 still forms an extraction method and 8 does
    // not. A case added at the end of an enumeration moves its border, and these numbers must move
    // with it.
    EXPECT_EQ(VLNExtractionMethodsFromRaw(7), VLNExtractionMethodsRotateChapters);
    EXPECT_FALSE(VLNExtractionMethodsFromRaw(8));
    EXPECT_FALSE(VLNExtractionMethodsFromRaw(-1));
    EXPECT_EQ(VLNRotationDelaysFromRaw(5), VLNRotationDelaysOneDay);
    EXPECT_FALSE(VLNRotationDelaysFromRaw(6));
    EXPECT_EQ(VLNFontSizesFromRaw(4), VLNFontSizesLarge);
    EXPECT_FALSE(VLNFontSizesFromRaw(5));
    EXPECT_EQ(VLNColorThemesFromRaw(0), VLNColorThemesUnknown);
    EXPECT_FALSE(VLNColorThemesFromRaw(5));
    EXPECT_EQ(VLNZeredezIntentResponseCodeFromRaw(6), VLNZeredezIntentResponseCodeFailureRequiringAppLaunch);
    EXPECT_FALSE(VLNZeredezIntentResponseCodeFromRaw(7));
    // A response without a stored code reads as unspecified rather than as a success or a failure.
    EXPECT_EQ(VLNZeredezIntentResponse(ns::Dictionary{}).code(), VLNZeredezIntentResponseCodeUnspecified);
    VLNZeredezIntentResponse response(VLNZeredezIntentResponseCodeSuccess, std::nullopt);
    response.setCode(VLNZeredezIntentResponseCodeFailure);
    EXPECT_EQ(response.code(), VLNZeredezIntentResponseCodeFailure);
}

TEST(WidgetIntent, ChosenDocumentRoundTripsAndTheTapCarriesTheIntent) {
    VLNZeredezIntent intent;
    intent.setChosenDocument(VLNOpenDocuments(ns::String(u"Auto-Backups/A.txt"), u"A.txt", std::nullopt));
    intent.setExtractionMethod(VLNExtractionMethodsSelection);
    // The app reads the stored form by the shared names.
    const ns::Dictionary* stored = intent.parameters().objectForKey(cVLNZeredezIntentChosenDocumentKey).dictionary();
    // The test must stop here when the stored document is no dictionary, because the next line
    // dereferences the pointer.
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->objectForKey(cVLNZeredezIntentIdentifierKey), ns::Id(u"Auto-Backups/A.txt"));
    // The second intent gets nothing but the dictionary, so equality shows that the choice needs
    // no state outside it.
    EXPECT_EQ(VLNZeredezIntent(intent.parameters()).chosenDocument(), VLNOpenDocuments(ns::String(u"Auto-Backups/A.txt"), u"A.txt"));

    const auto activity = intent.activityForTap();
    EXPECT_TRUE(activity.activityType.hasPrefix(u"VLNZeredezIntent"));
    EXPECT_EQ(activity.intentParameters, intent.parameters());
}

TEST(WidgetIntent, ResolutionResultsKeepTheirKindAndValues) {
    const auto resolved = VLNFontSizesResolutionResult::successWithResolvedFontSizes(VLNFontSizesMedium);
    EXPECT_EQ(resolved.kind, VLNResolutionKind::Success);
    // The result holds raw numbers, not enumeration cases; the medium size is 3.
    EXPECT_EQ(resolved.values, std::vector<ns::Integer>{3});
    const auto confirm = VLNExtractionMethodsResolutionResult::confirmationRequiredWithExtractionMethodsToConfirm(VLNExtractionMethodsSelection);
    EXPECT_EQ(confirm.kind, VLNResolutionKind::ConfirmationRequired);
    const std::vector<VLNOpenDocuments> choices{VLNOpenDocuments(ns::String(u"a"), u"A"), VLNOpenDocuments(ns::String(u"b"), u"B")};
    const auto ambiguous = VLNOpenDocumentsResolutionResult::disambiguationWithOpenDocumentssToDisambiguate(choices);
    EXPECT_EQ(ambiguous.kind, VLNResolutionKind::Disambiguation);
    // Both candidates must be there in the order they were given.
    EXPECT_EQ(ambiguous.values, choices);
}

}  // namespace
