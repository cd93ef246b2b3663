// The widget's timeline provider: rules for missing data first, then the
// extraction the configuration asks for, shaping, the cut and the log line.
#include "Extensions/Widget/VLNZeredezWidgetProvider.hpp"

#include "Extensions/Widget/VLNWidgetStrings.hpp"
#include "Extensions/Widget/VLNWidgetTextSearch.hpp"
#include "Extensions/Widget/VLNWidgetTextShaping.hpp"
#include "Extensions/Widget/VLNZeredezWidgetProviderStorage.hpp"
#include "Platform/Foundation/Values/Format.hpp"
#include "Shell/AppGroup/VLNAppGroup.hpp"

#include <cmath>
#include <ctime>
#include <iostream>
#include <mutex>

namespace {

namespace Shaping = VLNWidgetTextShaping;
namespace Search = VLNWidgetTextSearch;

// How much of the passage the log line shows when the debug switch is on.
constexpr ns::Integer cLoggedCharacters = 30;

// Answers the widget's placeholder, snapshot and timeline requests with entries made of a date, a
// text and the configuration. Snapshot and timeline both go through getTextForConfiguration, which
// returns a localized notice at the first piece of data it lacks and otherwise runs extract, the
// optional compact form, the character cut and the log line. Only a timeline request advances a
// rotation, whose index lives in the provider storage, not here. The log sink is shared by all
// providers in the process, so this mutex must be held whenever printer() is used.
std::mutex printerMutex;
// A function-local static exists from the first call on, whatever order other statics are set up
// in. The reference returned is not protected by itself: callers take printerMutex first.
VLNZeredezWidgetProvider::Printer& printer() {
    static VLNZeredezWidgetProvider::Printer sink;
    return sink;
}

// The stored text list when it is a dictionary of texts; nil for any other shape.
const ns::Dictionary* textListOf(const ns::Id& stored) {
    const ns::Dictionary* texts = stored.dictionary();
    if (!texts) return nullptr;
    // One value that is not a text rejects the whole list, so every document then shows the "no
    // data" notice, not just the one affected.
    for (const auto& [identifier, text] : *texts)
        if (!text.string()) return nullptr;
    return texts;
}

// The saved selection's text of the first docList entry for the document
// with at least three elements; empty without a well-formed list or entry.
ns::String savedRangeText(const ns::UserDefaults& suite, const ns::String& identifier) {
    const ns::Id stored = suite.objectForKey(VLNWidgetDocListKey);
    const ns::Array* entries = stored.array();
    if (!entries) return ns::String();
    // The whole list is checked before the search, which is why the second loop can dereference
    // without testing. One malformed entry discards the list even when the wanted entry comes
    // earlier.
    for (const auto& entry : *entries) {
        const ns::Array* fields = entry.array();
        if (!fields) return ns::String();
        for (const auto& field : *fields)
            if (!field.string()) return ns::String();
    }
    for (const auto& entry : *entries) {
        const ns::Array& fields = *entry.array();
        // The size test has to come first, as elements 0 and 2 are read after it. A shorter entry
        // is passed over and a later one for the same document can still match.
        if (fields.size() >= 3 && *fields[0].string() == identifier) return *fields[2].string();
    }
    return ns::String();
}

// The range must already be checked: a location past the end makes substr throw, and a negative
// one turns into a huge offset.
ns::String substring(const ns::String& text, ns::Range range) {
    return ns::String(text.utf16().substr(static_cast<size_t>(range.location), static_cast<size_t>(range.length)));
}

// The paragraph holding the word nearest to (location, length), if any.
std::optional<ns::String> paragraphNear(const ns::String& text, ns::Integer location, ns::Integer length) {
    // The search yields nothing when the text has no word to find; extract then falls back to the
    // whole trimmed text.
    const auto word = Search::getNearestWordRange(text, location, length);
    if (!word) return std::nullopt;
    const auto paragraph = Search::getParagraphRange(text, *word);
    if (!paragraph) return std::nullopt;
    return substring(text, *paragraph);
}

ns::String yesNo(bool flag) { return flag ? u"yes" : u"no"; }

}  // namespace

// Setting an empty sink sends the lines back to standard output.
void VLNZeredezWidgetProvider::setPrinter(Printer sink) {
    std::lock_guard lock(printerMutex);
    printer() = std::move(sink);
}

// The sink runs while the lock is held and the mutex is not recursive, so a sink must not call
// print or setPrinter itself.
void VLNZeredezWidgetProvider::print(const ns::String& line) const {
    std::lock_guard lock(printerMutex);
    if (printer())
        printer()(line.UTF8String());
    else
        std::cout << line.UTF8String() << std::endl;
}

void VLNZeredezWidgetProvider::printRequest(const char* operation, const VLNWidgetContext* context,
                                            const VLNZeredezIntent* configuration) const {
    print(ns::String::stringWithFormat(u"VLNW.Provider.%s() at %@ ...", operation, ns::Date::now().description()));
    // The request line above is printed regardless; the details of context and configuration
    // appear only with the debug switch on.
    if (!debugLogSwitch) return;
    if (context) {
        print(ns::String::stringWithFormat(u"  context.isPreview     = %@", yesNo(context->isPreview)));
        print(ns::String::stringWithFormat(u"  context.family        = %@", context->family));
        print(ns::String::stringWithFormat(u"  context.displaySize   = %@", ns::StringFromSize(context->displaySize)));
    }
    if (configuration) {
        const auto document = configuration->chosenDocument();
        print(ns::String::stringWithFormat(u"  config.id             = %@", configuration->identifierDescription()));
        print(ns::String::stringWithFormat(u"  config.intentDesc     = %@", configuration->intentDescription()));
        print(ns::String::stringWithFormat(u"  config.chosenDoc.name = %@", document ? document->displayString() : ns::String(u"<nil>")));
        // A document can be chosen and still have no identifier, so both are tested before the
        // dereference.
        print(ns::String::stringWithFormat(u"  config.chosenDoc.id   = %@",
                                           document && document->identifier() ? *document->identifier() : ns::String(u"<nil>")));
    }
}

// Reads neither the shared store nor a user's configuration, so it can answer before either is
// available.
VLNTimelineEntry VLNZeredezWidgetProvider::placeholder(const VLNWidgetContext& context) const {
    VLNZeredezIntent fresh;
    printRequest("placeholder", &context, &fresh);
    return {ns::Date::now(), VLNWidgetLocalizedString(u"VLNW_TextPlaceholder"), fresh};
}

void VLNZeredezWidgetProvider::getSnapshot(const VLNZeredezIntent& configuration, const VLNWidgetContext& context,
                                           ns::Block<void(const VLNTimelineEntry& entry)> completion) const {
    printRequest("getSnapshot", &context, &configuration);
    // The context is passed on so that a preview gets the sample text, and Leave keeps a snapshot
    // from using up a step of the rotation.
    ns::String text = getTextForConfiguration(configuration, &context, VLNRotation::Leave, userDefault);
    ns::callOnceAndClear(completion, VLNTimelineEntry{ns::Date::now(), std::move(text), configuration});
}

void VLNZeredezWidgetProvider::getTimeline(const VLNZeredezIntent& configuration, const VLNWidgetContext& context,
                                           ns::Block<void(const VLNTimeline& timeline)> completion) const {
    printRequest("getTimeline", &context, &configuration);
    const ns::Date now = ns::Date::now();
    // The refresh date and the entry's date derive from the same `now`, so the interval between
    // them is exactly the one chosen.
    const ns::Date next = nextRefreshDate(configuration, now);
    print(ns::String::stringWithFormat(u"VLNW.Provider.getTimeline(): Next update at %@", next.description()));
    // No context is passed, so the preview text cannot appear in a timeline. This is the one call
    // that moves a rotation forward.
    ns::String text = getTextForConfiguration(configuration, nullptr, VLNRotation::Advance, userDefault);
    VLNTimeline timeline{{VLNTimelineEntry{now, std::move(text), configuration}}, next};
    ns::callOnceAndClear(completion, timeline);
}

// Moves by days of the local calendar, keeping the time of day. From noon on the day before clocks
// go forward by an hour, one day leads to noon again, 23 hours later, where adding 86400 seconds
// would give 13:00.
ns::Date VLNZeredezWidgetProvider::addingCalendarDays(const ns::Date& date, int days) {
    const double seconds = date.timeIntervalSince1970();
    // The calendar functions work in whole seconds, so the fraction is set aside and added back at
    // the end. Rounding down keeps it positive before 1970 too: -1.25 splits into -2 and 0.75.
    const double whole = std::floor(seconds);
    const std::time_t time = static_cast<std::time_t>(whole);
    std::tm local{};
    if (!localtime_r(&time, &local)) return ns::Date::dateWithTimeIntervalSince1970(seconds + days * 86400.0);
    // The day may run past the month's end, since mktime normalizes it: 31 January plus 1 is day
    // 32, which becomes 1 February.
    local.tm_mday += days;
    // Let the calendar decide whether daylight saving time applies on the new day.
    local.tm_isdst = -1;
    const std::time_t moved = std::mktime(&local);
    // mktime reports failure as -1, and the plain 86400-second day then stands in, as it does when
    // localtime_r fails.
    if (moved == static_cast<std::time_t>(-1)) return ns::Date::dateWithTimeIntervalSince1970(seconds + days * 86400.0);
    return ns::Date::dateWithTimeIntervalSince1970(static_cast<double>(moved) + (seconds - whole));
}

ns::Date VLNZeredezWidgetProvider::nextRefreshDate(const VLNZeredezIntent& configuration, const ns::Date& now) {
    // Only rotating paragraphs follows the configured delay; the other methods, rotating chapters
    // included, refresh after seven calendar days.
    if (configuration.extractionMethod() != VLNExtractionMethodsRotateParagraphs) return addingCalendarDays(now, 7);
    auto after = [&](double seconds) { return ns::Date::dateWithTimeIntervalSince1970(now.timeIntervalSince1970() + seconds); };
    switch (configuration.rotationDelay()) {
    case VLNRotationDelaysTwoMinutes: return after(2 * 60);
    case VLNRotationDelaysTwoHours: return after(2 * 3600);
    case VLNRotationDelaysEightHours: return after(8 * 3600);
    case VLNRotationDelaysOneDay: return addingCalendarDays(now, 1);
    // Any delay not listed above gives 15 minutes.
    default: return after(15 * 60);
    }
}

// The checks run from the general to the particular: preview, chosen document, text list, this
// document's text, and whether it holds more than blanks. Each has its own notice, and these
// return before the shaping and the log line below.
ns::String VLNZeredezWidgetProvider::getTextForConfiguration(const VLNZeredezIntent& configuration, const VLNWidgetContext* context,
                                                             VLNRotation rotation, const ns::UserDefaultsPtr& suite) const {
    if (context && context->isPreview) return VLNWidgetLocalizedString(u"VLNW_TextPreview");
    const auto document = configuration.chosenDocument();
    if (!document || !document->identifier()) return VLNWidgetLocalizedString(u"VLNW_TextNoDoc");
    const ns::String& identifier = *document->identifier();
    // Held in a named variable because `texts` and `stored` are pointers obtained from it and are
    // used until the text has been extracted.
    const ns::Id storedTexts = suite ? suite->objectForKey(VLNWidgetTextListKey) : ns::Id();
    const ns::Dictionary* texts = textListOf(storedTexts);
    if (!texts) return VLNWidgetLocalizedString(u"VLNW_TextNoData");
    // Looked up in place: a document's text may be megabytes long.
    const auto found = texts->find(identifier);
    const ns::String* stored = found == texts->end() ? nullptr : found->second.string();
    if (!stored) return VLNWidgetLocalizedString(u"VLNW_TextUnknown");
    // The stored text is kept beside the trimmed one because saved selections count from its
    // untrimmed start.
    const ns::String trimmedText = Shaping::trimmed(*stored);
    if (trimmedText.isEmpty()) return VLNWidgetLocalizedString(u"VLNW_TextEmpty");

    ns::String result = extract(configuration, identifier, *stored, trimmedText, rotation, suite);
    // The compact form comes before the cut because the bars can lengthen a text: "a\nb" has 3
    // characters and "a | b" has 5. Cutting first could leave more than the maximum.
    if (configuration.isCompact()) result = Shaping::compactShaped(result);
    result = Shaping::prefixCharacters(result, Shaping::cMaximumCharacters);

    // Counted after the cut, so the number logged is that of the text returned, in characters and
    // not in code units.
    const ns::Integer characters = Shaping::characterCount(result, {0, result.length()});
    // Document text reaches the log only when asked for while debugging.
    const ns::String shown = debugLogSwitch ? Shaping::prefixCharacters(result, cLoggedCharacters) : ns::String();
    print(ns::String::stringWithFormat(u"VLNW.Provider.getTextForConfiguration: Text with %ld chars is provided. (%@…)",
                                       static_cast<long>(characters), shown));
    return result;
}

ns::String VLNZeredezWidgetProvider::extract(const VLNZeredezIntent& configuration, const ns::String& identifier,
                                             const ns::String& stored, const ns::String& trimmedText, VLNRotation rotation,
                                             const ns::UserDefaultsPtr& suite) const {
    // The suite can be dereferenced because without one there is no text list, and the caller has
    // returned by then.
    const ns::Range saved = ns::RangeFromString(savedRangeText(*suite, identifier));
    switch (configuration.extractionMethod()) {
    case VLNExtractionMethodsParagraphAtCursor:
        // The saved range counts in the text as stored, before trimming.
        if (!Shaping::isRangeOnCharacters(stored, saved)) return trimmedText;
        return paragraphNear(stored, saved.location, saved.length).value_or(trimmedText);
    case VLNExtractionMethodsSelection:
        // A selection needs at least one code unit, while the cursor case above also accepts an
        // empty range, which is a bare caret position.
        if (saved.length < 1 || !Shaping::isRangeOnCharacters(stored, saved)) return trimmedText;
        return substring(stored, saved);
    // Finds the paragraph of the word nearest to the start, which need not be the first line:
    // "***\nHello" gives "Hello".
    case VLNExtractionMethodsFirstParagraph: return paragraphNear(trimmedText, 0, 0).value_or(trimmedText);
    // The position just past the last unit is valid for the word search, which looks backward from
    // there.
    case VLNExtractionMethodsLastParagraph: return paragraphNear(trimmedText, trimmedText.length(), 0).value_or(trimmedText);
    case VLNExtractionMethodsRotateParagraphs: return rotate(trimmedText, identifier, false, rotation);
    // The suffix gives chapters a storage key of their own, so switching between the two rotations
    // does not mix their indexes for the same document.
    case VLNExtractionMethodsRotateChapters: return rotate(trimmedText, identifier.stringByAppendingString(u"2"), true, rotation);
    default: return trimmedText;
    }
}

ns::String VLNZeredezWidgetProvider::rotate(const ns::String& trimmedText, const ns::String& key, bool chapters,
                                            VLNRotation rotation) const {
    const auto parts = chapters ? Shaping::splitAtBlankLines(trimmedText) : Shaping::splitAtLineBreaks(trimmedText);
    // With a single part there is nothing to rotate, so the text is returned whole and the stored
    // index stays untouched.
    if (parts.size() < 2) return trimmedText;
    const auto count = static_cast<ns::Integer>(parts.size());
    // The result indexes `parts` below without a check, so it must lie between 0 and count - 1.
    const ns::Integer index = VLNZeredezWidgetProviderStorage::sharedInstance().nextIndex(key, count, rotation == VLNRotation::Advance);
    print(ns::String::stringWithFormat(u"VLNW.Provider.getTextForConfiguration: Rotation of %ld %s with index = %ld", static_cast<long>(count),
                                       chapters ? "chapters" : "paragraphs", static_cast<long>(index)));
    // Parts come from the splitters untrimmed: a chapter after three line feeds still starts with
    // one, and a paragraph may be indented.
    return Shaping::trimmed(parts[static_cast<size_t>(index)]);
}
