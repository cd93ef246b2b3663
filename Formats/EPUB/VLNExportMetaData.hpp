// The metadata of an EPUB book (Dublin Core values), the per-field enable
// switches and the two export options (chapter split, cover picture), kept as
// one dictionary in the standard user defaults.
//
// The language is stored as a language code ("de"); editors show its display
// name. Records written by older versions hold a display name ("German"),
// which getLanguageISOCode still turns into a code.
#pragma once

#include "Platform/Foundation/Values/Id.hpp"

#include <memory>
#include <optional>
#include <vector>

inline const ns::String cVLN_MetaDataKey_Title = u"MetaData_Title";
inline const ns::String cVLN_MetaDataKey_Language = u"MetaData_Language";
inline const ns::String cVLN_MetaDataKey_Identifier = u"MetaData_Identifier";
inline const ns::String cVLN_MetaDataKey_AutoChapterSplit = u"MetaData_AutoChapterSplit";
// A hyphen, unlike every other key; also the name of the cover's folder under Documents.
inline const ns::String cVLN_MetaDataKey_CoverImage = u"MetaData-CoverImage";
inline const ns::String cVLN_MetaDataKey_Creator = u"MetaData_Creator";
inline const ns::String cVLN_MetaDataKey_Subject = u"MetaData_Subject";
inline const ns::String cVLN_MetaDataKey_Description = u"MetaData_Description";
inline const ns::String cVLN_MetaDataKey_Date = u"MetaData_Date";
inline const ns::String cVLN_MetaDataKey_Contributor = u"MetaData_Contributor";
inline const ns::String cVLN_MetaDataKey_Publisher = u"MetaData_Publisher";
inline const ns::String cVLN_MetaDataKey_Rights = u"MetaData_Rights";
inline const ns::String cVLN_MetaDataKey_Source = u"MetaData_Source";
inline const ns::String cVLN_MetaDataKey_Relation = u"MetaData_Relation";
inline const ns::String cVLN_MetaDataKey_Coverage = u"MetaData_Coverage";
inline const ns::String cVLN_MetaDataKey_Type = u"MetaData_Type";
inline const ns::String cVLN_MetaDataKey_Format = u"MetaData_Format";
inline const ns::String cVLN_MetaDataKey_EnabledInformation = u"MetaData_EnabledInformation";
inline const ns::String cVLN_MetaDataKey_SourceFileName = u"VLNExportMetaDataSourceFileName";

// The user-defaults key of the stored record.
inline const ns::String cVLN_ExportMetaDataUserDefaultsKey = u"VLNExportMetaDataEPubUserDefaultsKey";

class VLNExportMetaData;
using VLNExportMetaDataPtr = std::shared_ptr<VLNExportMetaData>;

class VLNExportMetaData {
public:
    // Holds only an empty enable set; the storage key is the record's default key.
    VLNExportMetaData();

    // A new record loaded from the user defaults under the key.
    static VLNExportMetaDataPtr exportMetaDataFromUserDefaultsWithKey(const std::optional<ns::String>& key);

    // A key that is neither nil nor empty becomes the storage key. Everything in
    // memory is dropped, the enable set too, and the stored dictionary copied in;
    // a record loaded from an empty store has no entry at all.
    void loadMetaDataFromUserDefaultsWithKey(const std::optional<ns::String>& key);
    // The same key rule; stores the record and writes the defaults at once.
    void saveMetaDataToUserDefaultsWithKey(const std::optional<ns::String>& key);

    // NO when the enable set or the key's entry is missing.
    bool isValueForKeyEnabled(const ns::String& key) const;
    void setEnabledForKey_andEnabled(const ns::String& key, bool enabled);

    // A nil value removes the key.
    void setMetaValue_forKey(const ns::Id& value, const ns::String& key);
    // The stored value, or an empty string when the key is missing.
    ns::Id getMetaValueForKey(const ns::String& key) const;
    // Whether any value is stored (an empty string counts).
    bool metaDataIsSetForKey(const ns::String& key) const;

    // Typed setters: nil removes the value.
    void setTitle(const std::optional<ns::String>& value) { setString(cVLN_MetaDataKey_Title, value); }
    void setLanguage(const std::optional<ns::String>& value) { setString(cVLN_MetaDataKey_Language, value); }
    void setIdentifier(const std::optional<ns::String>& value) { setString(cVLN_MetaDataKey_Identifier, value); }
    void setCreator(const std::optional<ns::String>& value) { setString(cVLN_MetaDataKey_Creator, value); }
    void setContributor(const std::optional<ns::String>& value) { setString(cVLN_MetaDataKey_Contributor, value); }
    void setPublisher(const std::optional<ns::String>& value) { setString(cVLN_MetaDataKey_Publisher, value); }
    void setSubject(const std::optional<ns::String>& value) { setString(cVLN_MetaDataKey_Subject, value); }
    void setDescription(const std::optional<ns::String>& value) { setString(cVLN_MetaDataKey_Description, value); }
    void setDate(const std::optional<ns::Date>& value) { setMetaValue_forKey(ns::Id(value), cVLN_MetaDataKey_Date); }
    void setType(const std::optional<ns::String>& value) { setString(cVLN_MetaDataKey_Type, value); }
    void setFormat(const std::optional<ns::String>& value) { setString(cVLN_MetaDataKey_Format, value); }
    void setSource(const std::optional<ns::String>& value) { setString(cVLN_MetaDataKey_Source, value); }
    void setRelation(const std::optional<ns::String>& value) { setString(cVLN_MetaDataKey_Relation, value); }
    void setCoverage(const std::optional<ns::String>& value) { setString(cVLN_MetaDataKey_Coverage, value); }
    void setRights(const std::optional<ns::String>& value) { setString(cVLN_MetaDataKey_Rights, value); }

    // Typed getters: the stored string, or an empty string when missing or not a string.
    ns::String getTitle() const { return getString(cVLN_MetaDataKey_Title); }
    ns::String getLanguage() const { return getString(cVLN_MetaDataKey_Language); }
    ns::String getIdentifier() const { return getString(cVLN_MetaDataKey_Identifier); }
    ns::String getCreator() const { return getString(cVLN_MetaDataKey_Creator); }
    ns::String getContributor() const { return getString(cVLN_MetaDataKey_Contributor); }
    ns::String getPublisher() const { return getString(cVLN_MetaDataKey_Publisher); }
    ns::String getSubject() const { return getString(cVLN_MetaDataKey_Subject); }
    ns::String getDescription() const { return getString(cVLN_MetaDataKey_Description); }
    ns::String getType() const { return getString(cVLN_MetaDataKey_Type); }
    ns::String getFormat() const { return getString(cVLN_MetaDataKey_Format); }
    ns::String getSource() const { return getString(cVLN_MetaDataKey_Source); }
    ns::String getRelation() const { return getString(cVLN_MetaDataKey_Relation); }
    ns::String getCoverage() const { return getString(cVLN_MetaDataKey_Coverage); }
    ns::String getRights() const { return getString(cVLN_MetaDataKey_Rights); }
    // The stored date; nil when missing or stored as anything else (a string, say).
    std::optional<ns::Date> getDate() const;

    // The language code for the stored language: empty for an empty language;
    // a stored code as it is; a display name of the current locale turned into
    // its bare code; any other text unchanged.
    ns::String getLanguageISOCode() const;
    // What editors show for the stored language: the display name of its code
    // in the current locale; the stored text when it names no known language.
    ns::String getLanguageDisplayName() const;
    // The bare language codes a language may be: the dictionary's languages,
    // then the user's preferred languages and every known locale (sorted),
    // each once, without region or script parts.
    static std::vector<ns::String> candidateLanguageCodes();

    const ns::Dictionary& pMetaData() const { return pMetaData_; }
    void setPMetaData(ns::Dictionary metaData) { pMetaData_ = std::move(metaData); }
    const ns::String& pStorageKey() const { return pStorageKey_; }
    void setPStorageKey(ns::String key) { pStorageKey_ = std::move(key); }

private:
    void setString(const ns::String& key, const std::optional<ns::String>& value) {
        setMetaValue_forKey(ns::Id(value), key);
    }
    ns::String getString(const ns::String& key) const;

    ns::Dictionary pMetaData_;
    ns::String pStorageKey_ = cVLN_ExportMetaDataUserDefaultsKey;
};
