// The widget's configuration intent: the document a placed widget shows and
// how it shows it. The app, the widget and the Intents extension share it;
// the widget system keeps its parameters per placed widget as one dictionary
// (the intent's parameter storage, in the names of VLNWidgetIntentRecord.hpp).
//
// Unset enumeration parameters read 0; a boolean parameter is on only when it
// holds a number equal to true. Raw values outside an enumeration's range
// form no case (the `…FromRaw` functions yield nothing), and readers fall
// back to their default branches.
//
// Example:
//   VLNZeredezIntent intent;
//   intent.setChosenDocument(VLNOpenDocuments(u"Auto-Backups/A.txt", u"A.txt"));
//   intent.setExtractionMethod(VLNExtractionMethodsRotateParagraphs);
//   svc::WidgetInfo widget{u"…Widget.Zeredez", u"systemMedium", intent.parameters()};
#pragma once

#include "Platform/Foundation/Values/Id.hpp"
#include "Platform/Foundation/Values/String.hpp"

#include <optional>
#include <vector>

enum VLNExtractionMethods : ns::Integer {
    VLNExtractionMethodsUnknown = 0,
    VLNExtractionMethodsWholeText = 1,
    VLNExtractionMethodsParagraphAtCursor = 2,
    VLNExtractionMethodsSelection = 3,
    VLNExtractionMethodsFirstParagraph = 4,
    VLNExtractionMethodsLastParagraph = 5,
    VLNExtractionMethodsRotateParagraphs = 6,
    VLNExtractionMethodsRotateChapters = 7,
};

enum VLNRotationDelays : ns::Integer {
    VLNRotationDelaysUnknown = 0,
    VLNRotationDelaysTwoMinutes = 1,
    VLNRotationDelaysFifteenMinutes = 2,
    VLNRotationDelaysTwoHours = 3,
    VLNRotationDelaysEightHours = 4,
    VLNRotationDelaysOneDay = 5,
};

enum VLNFontSizes : ns::Integer {
    VLNFontSizesUnknown = 0,
    VLNFontSizesFit = 1,
    VLNFontSizesSmall = 2,
    VLNFontSizesMedium = 3,
    VLNFontSizesLarge = 4,
};

enum VLNColorThemes : ns::Integer {
    VLNColorThemesUnknown = 0,
    VLNColorThemesStandard = 1,
    VLNColorThemesBlue = 2,
    VLNColorThemesGreen = 3,
    VLNColorThemesSepia = 4,
};

std::optional<VLNExtractionMethods> VLNExtractionMethodsFromRaw(ns::Integer raw);
std::optional<VLNRotationDelays> VLNRotationDelaysFromRaw(ns::Integer raw);
std::optional<VLNFontSizes> VLNFontSizesFromRaw(ns::Integer raw);
std::optional<VLNColorThemes> VLNColorThemesFromRaw(ns::Integer raw);

// One document the widget can show: identifier = the document's relative
// path in the app's store, display string = its source file name.
class VLNOpenDocuments {
public:
    VLNOpenDocuments(std::optional<ns::String> identifier, ns::String displayString)
        : identifier_(std::move(identifier)), displayString_(std::move(displayString)) {}
    VLNOpenDocuments(std::optional<ns::String> identifier, ns::String displayString, std::optional<ns::String> pronunciationHint)
        : identifier_(std::move(identifier)), displayString_(std::move(displayString)), pronunciationHint_(std::move(pronunciationHint)) {}

    const std::optional<ns::String>& identifier() const { return identifier_; }
    const ns::String& displayString() const { return displayString_; }
    const std::optional<ns::String>& pronunciationHint() const { return pronunciationHint_; }

    // The archived form inside the intent's parameters; nil from a value of
    // another shape (no display string, or fields that are no texts).
    ns::Dictionary archive() const;
    static std::optional<VLNOpenDocuments> fromArchive(const ns::Id& archived);

    // The Intents extension's choices: the app's document list, entries
    // that are no list of at least two texts skipped, in list order.
    static std::vector<VLNOpenDocuments> getDocuments();

    friend bool operator==(const VLNOpenDocuments&, const VLNOpenDocuments&) = default;

private:
    std::optional<ns::String> identifier_;
    ns::String displayString_;
    std::optional<ns::String> pronunciationHint_;
};

class VLNZeredezIntent {
public:
    // Every parameter unset (the placeholder's intent).
    VLNZeredezIntent();
    // An intent over stored parameters; a missing or wrong class name is
    // kept as it is, the readers below only look at the parameters.
    explicit VLNZeredezIntent(ns::Dictionary parameters) : parameters_(std::move(parameters)) {}

    const ns::Dictionary& parameters() const { return parameters_; }
    // Whether the stored parameters name this intent class.
    bool isZeredezIntent() const;

    std::optional<VLNOpenDocuments> chosenDocument() const;
    void setChosenDocument(const std::optional<VLNOpenDocuments>& document);

    // Raw values; 0 when never set or not a number.
    ns::Integer extractionMethod() const { return rawValue(u"extractionMethod"); }
    ns::Integer rotationDelay() const { return rawValue(u"rotationDelay"); }
    ns::Integer rotationDelay2() const { return rawValue(u"rotationDelay2"); }
    ns::Integer fontSize() const { return rawValue(u"fontSize"); }
    ns::Integer colorTheme() const { return rawValue(u"colorTheme"); }
    void setExtractionMethod(ns::Integer raw) { setRawValue(u"extractionMethod", raw); }
    void setRotationDelay(ns::Integer raw) { setRawValue(u"rotationDelay", raw); }
    void setRotationDelay2(ns::Integer raw) { setRawValue(u"rotationDelay2", raw); }
    void setFontSize(ns::Integer raw) { setRawValue(u"fontSize", raw); }
    void setColorTheme(ns::Integer raw) { setRawValue(u"colorTheme", raw); }

    // The boolean numbers as stored (nil when absent) and whether they are on.
    ns::Id compactFlag() const { return parameters_.objectForKey(u"compactFlag"); }
    ns::Id showDate() const { return parameters_.objectForKey(u"showDate"); }
    void setCompactFlag(const ns::Id& value) { setParameter(u"compactFlag", value); }
    void setShowDate(const ns::Id& value) { setParameter(u"showDate", value); }
    bool isCompact() const { return isOn(compactFlag()); }
    bool isShowingDate() const { return isOn(showDate()); }

    // The intent's own identifier and description, as the platform's
    // description of an optional text ("Optional(\"…\")" or "nil").
    ns::String identifierDescription() const;
    ns::String intentDescription() const;

    // The activity a tap on the widget hands to the app: its type begins
    // with the intent's class name and its interaction carries this intent.
    // The system makes the activity object from it, so the widget stays
    // without the UI model.
    struct TapActivity {
        ns::String activityType;
        ns::Dictionary intentParameters;
    };
    TapActivity activityForTap() const;

    static bool isOn(const ns::Id& value);

private:
    ns::Integer rawValue(const ns::String& key) const;
    void setRawValue(const ns::String& key, ns::Integer raw) { setParameter(key, ns::Id(raw)); }
    void setParameter(const ns::String& key, const ns::Id& value);

    ns::Dictionary parameters_;
};
