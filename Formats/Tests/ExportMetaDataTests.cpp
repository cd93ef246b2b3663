// The book metadata record: loading, saving, enable switches, typed values
// and language codes.
#include "Formats/EPUB/VLNExportMetaData.hpp"
#include "Formats/Tests/EpubTestSupport.hpp"

#include "Platform/Foundation/Services/UserDefaults.hpp"
#include "Platform/Foundation/Text/Locale.hpp"
#include "Platform/Testing/Printers.hpp"

#include <functional>

namespace {

using formats::testing::EpubTest;

class ExportMetaData : public EpubTest {};

// Pairs a key with its string setter and getter behind function objects, so one loop can check
// every accessor in the table. The key is kept by address, so building the table doesn't read the
// constant's value.
struct TypedField {
    const ns::String* key;
    std::function<void(VLNExportMetaData&, const std::optional<ns::String>&)> set;
    std::function<ns::String(const VLNExportMetaData&)> get;
};

// Pastes the name into the key constant, the setter and the getter: FIELD(Title) uses
// cVLN_MetaDataKey_Title, setTitle and getTitle. A field whose three names don't match can't be
// listed this way.
#define FIELD(Name) \
    TypedField { &cVLN_MetaDataKey_##Name, [](VLNExportMetaData& r, const std::optional<ns::String>& v) { r.set##Name(v); }, \
                 [](const VLNExportMetaData& r) { return r.get##Name(); } }

// Date is left out because its accessors take and return a date instead of a string; it has its
// own test below.
const TypedField kTypedFields[] = {
    FIELD(Title),     FIELD(Language), FIELD(Identifier), FIELD(Creator),  FIELD(Contributor),
    FIELD(Publisher), FIELD(Subject),  FIELD(Description), FIELD(Type),    FIELD(Format),
    FIELD(Source),    FIELD(Relation), FIELD(Coverage),   FIELD(Rights),
};

TEST_F(ExportMetaData, NewRecordHoldsOnlyAnEmptyEnableSet) {
    VLNExportMetaData record;
    EXPECT_EQ(record.pStorageKey(), ns::String(u"VLNExportMetaDataEPubUserDefaultsKey"));
    // The single entry is the enable set, which is present but empty until something is switched
    // on.
    ASSERT_EQ(record.pMetaData().count(), 1);
    const ns::Id enabled = record.pMetaData().objectForKey(u"MetaData_EnabledInformation");
    ASSERT_NE(enabled.dictionary(), nullptr);
    EXPECT_TRUE(enabled.dictionary()->empty());
}

TEST_F(ExportMetaData, RecordFromAnEmptyStoreIsEmpty) {
    // No key means the default storage key. Nothing is stored there, and loading replaces the
    // whole content, so even the enable set of a new record is gone.
    auto record = VLNExportMetaData::exportMetaDataFromUserDefaultsWithKey(std::nullopt);
    EXPECT_TRUE(record->pMetaData().empty());  // not even an enable set
    for (const TypedField& field : kTypedFields) {
        SCOPED_TRACE(field.key->UTF8String());
        EXPECT_EQ(field.get(*record), ns::String());
        EXPECT_FALSE(record->isValueForKeyEnabled(*field.key));
        EXPECT_FALSE(record->metaDataIsSetForKey(*field.key));
    }
    EXPECT_EQ(record->getDate(), std::nullopt);
    // A key without an entry reads as an empty string and not as null, so this result can't tell
    // "absent" from "empty".
    EXPECT_EQ(record->getMetaValueForKey(u"MetaData_AutoChapterSplit"), ns::Id(ns::String()));
    // The enable set is made again by the first switch.
    record->setEnabledForKey_andEnabled(cVLN_MetaDataKey_Creator, true);
    EXPECT_TRUE(record->isValueForKeyEnabled(cVLN_MetaDataKey_Creator));
}

TEST_F(ExportMetaData, TypedSettersStoreUnderTheirKeysAndNilRemoves) {
    VLNExportMetaData record;
    for (const TypedField& field : kTypedFields) {
        SCOPED_TRACE(field.key->UTF8String());
        field.set(record, ns::String(u"value"));
        EXPECT_EQ(record.getMetaValueForKey(*field.key), ns::Id(u"value"));
        EXPECT_EQ(field.get(record), ns::String(u"value"));
        field.set(record, ns::String());
        EXPECT_TRUE(record.metaDataIsSetForKey(*field.key));  // an empty string counts as set
        // Only nil removes the entry. The getter returns "" both here and after storing an empty
        // string, so metaDataIsSetForKey is the way to tell them apart.
        field.set(record, std::nullopt);
        EXPECT_FALSE(record.metaDataIsSetForKey(*field.key));
        EXPECT_EQ(field.get(record), ns::String());
    }
}

TEST_F(ExportMetaData, DateReadsOnlyDates) {
    VLNExportMetaData record;
    const ns::Date day = ns::Date::dateWithTimeIntervalSince1970(1772373909.0);
    record.setDate(day);
    EXPECT_EQ(record.getDate(), day);
    // The text looks like a date, but getDate accepts a stored date object only and doesn't parse
    // strings.
    record.setMetaValue_forKey(ns::Id(u"2026-03-01"), cVLN_MetaDataKey_Date);
    EXPECT_EQ(record.getDate(), std::nullopt);
    record.setDate(std::nullopt);
    EXPECT_FALSE(record.metaDataIsSetForKey(cVLN_MetaDataKey_Date));
}

TEST_F(ExportMetaData, SaveAndLoadRoundTripAndLoadingReplacesEverything) {
    VLNExportMetaData written;
    written.setTitle(ns::String(u"Book"));
    written.setDate(ns::Date::dateWithTimeIntervalSince1970(1772373909.0));
    written.setEnabledForKey_andEnabled(cVLN_MetaDataKey_Date, true);
    // Saved with nil and loaded further down with an empty string: both mean the record's current
    // key, which is the default one here, so they meet at the same entry.
    written.saveMetaDataToUserDefaultsWithKey(std::nullopt);
    ns::UserDefaults::resetStandardUserDefaults();  // read back from the file

    VLNExportMetaData read;
    // Set only in memory before the load. If loading merged instead of replacing, the subject and
    // its enabled state would survive and the last two checks would fail.
    read.setSubject(ns::String(u"in memory only"));
    read.setEnabledForKey_andEnabled(cVLN_MetaDataKey_Subject, true);
    read.loadMetaDataFromUserDefaultsWithKey(ns::String());
    EXPECT_EQ(read.getTitle(), ns::String(u"Book"));
    EXPECT_EQ(read.getDate(), written.getDate());
    EXPECT_TRUE(read.isValueForKeyEnabled(cVLN_MetaDataKey_Date));
    EXPECT_FALSE(read.metaDataIsSetForKey(cVLN_MetaDataKey_Subject));
    EXPECT_FALSE(read.isValueForKeyEnabled(cVLN_MetaDataKey_Subject));
}

TEST_F(ExportMetaData, EmptyOrNilKeyKeepsTheStorageKey) {
    VLNExportMetaData record;
    record.setTitle(ns::String(u"Other"));
    // Saving under a non-empty key also makes it the record's own key, so the two saves below that
    // pass an empty string and nil still write to OtherBooks.
    record.saveMetaDataToUserDefaultsWithKey(ns::String(u"OtherBooks"));
    EXPECT_EQ(record.pStorageKey(), ns::String(u"OtherBooks"));
    record.setTitle(ns::String(u"Changed"));
    record.saveMetaDataToUserDefaultsWithKey(ns::String());
    record.saveMetaDataToUserDefaultsWithKey(std::nullopt);
    EXPECT_EQ(record.pStorageKey(), ns::String(u"OtherBooks"));
    auto stored = ns::UserDefaults::standardUserDefaults()->dictionaryForKey(u"OtherBooks");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->objectForKey(cVLN_MetaDataKey_Title), ns::Id(u"Changed"));
    // No save may have fallen back to the default key on the way.
    EXPECT_FALSE(ns::UserDefaults::standardUserDefaults()->dictionaryForKey(cVLN_ExportMetaDataUserDefaultsKey));
}

struct LanguageCase {
    const char* locale;
    const char16_t* stored;
    const char16_t* code;
    const char16_t* displayName;
};

TEST_F(ExportMetaData, LanguageCodesFromCodesAndDisplayNames) {
    // The stored text may be a code or a display name in the current locale, which is why
    // "Deutsch" is paired with de_DE. Text that matches neither comes back unchanged as both code
    // and name, as "german" does for its small letter.
    const LanguageCase cases[] = {
        {"en_US", u"", u"", u""},
        {"en_US", u"de", u"de", u"German"},            // records store the code
        {"en_US", u"German", u"de", u"German"},        // older records stored the display name
        {"de_DE", u"Deutsch", u"de", u"Deutsch"},
        {"en_US", u"Arabic", u"ar", u"Arabic"},        // a dictionary language
        {"en_US", u"Klingonish", u"Klingonish", u"Klingonish"},  // no language of that name
        {"en_US", u"german", u"german", u"german"},    // names match exactly
    };
    for (const LanguageCase& test : cases) {
        SCOPED_TRACE(ns::String(test.stored).UTF8String());
        ns::Locale::setCurrentLocaleIdentifier(ns::String(test.locale));
        VLNExportMetaData record;
        record.setLanguage(ns::String(test.stored));
        EXPECT_EQ(record.getLanguageISOCode(), ns::String(test.code));
        EXPECT_EQ(record.getLanguageDisplayName(), ns::String(test.displayName));
    }
    // The locale is shared by the whole process, and the last case would otherwise leave en_US set
    // for later tests.
    ns::Locale::setCurrentLocaleIdentifier(std::nullopt);
}

TEST_F(ExportMetaData, LanguageNamesResolveWithoutARegisteredDictionary) {
    // With no dictionary source registered, "French" has to be resolved to "fr" from the locale's
    // language names alone.
    VLNLanguageSource::registerSource(nullptr);
    ns::Locale::setCurrentLocaleIdentifier(ns::String(u"en_US"));
    VLNExportMetaData record;
    record.setLanguage(ns::String(u"French"));
    EXPECT_EQ(record.getLanguageISOCode(), ns::String(u"fr"));
    ns::Locale::setCurrentLocaleIdentifier(std::nullopt);
}

}  // namespace
