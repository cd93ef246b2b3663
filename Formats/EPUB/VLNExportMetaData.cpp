// The book metadata record: the dictionary, its enable set, and loading and
// saving it in the standard user defaults.
#include "Formats/EPUB/VLNExportMetaData.hpp"

#include "Platform/Foundation/Services/UserDefaults.hpp"

namespace {

// Keeps a book's metadata as one dictionary that moves whole between memory and the user defaults.
// Loading and saving share the key rule tested here: a usable key replaces pStorageKey_, while a
// nil or empty one falls back on the key already held. The per-field switches sit in a nested
// dictionary inside the same record, so they are saved and loaded with it. Values are stored
// untyped, and the typed getters check the type on reading.
bool isUsableKey(const std::optional<ns::String>& key) { return key && !key->isEmpty(); }

}  // namespace

VLNExportMetaData::VLNExportMetaData() {
    pMetaData_.setObject_forKey(ns::Id(ns::Dictionary()), cVLN_MetaDataKey_EnabledInformation);
}

VLNExportMetaDataPtr VLNExportMetaData::exportMetaDataFromUserDefaultsWithKey(const std::optional<ns::String>& key) {
    auto record = std::make_shared<VLNExportMetaData>();
    record->loadMetaDataFromUserDefaultsWithKey(key);
    return record;
}

void VLNExportMetaData::loadMetaDataFromUserDefaultsWithKey(const std::optional<ns::String>& key) {
    if (isUsableKey(key)) pStorageKey_ = *key;
    // Cleared first, because with nothing stored under the key the assignment below is skipped and
    // the old values would survive.
    pMetaData_.clear();
    if (auto stored = ns::UserDefaults::standardUserDefaults()->dictionaryForKey(pStorageKey_)) pMetaData_ = *stored;
}

void VLNExportMetaData::saveMetaDataToUserDefaultsWithKey(const std::optional<ns::String>& key) {
    if (isUsableKey(key)) pStorageKey_ = *key;
    // Every set writes the suite's file at once, so nothing is left to flush.
    ns::UserDefaults::standardUserDefaults()->setObject_forKey(ns::Id(pMetaData_), pStorageKey_);
}

bool VLNExportMetaData::isValueForKeyEnabled(const ns::String& key) const {
    const ns::Id enabled = pMetaData_.objectForKey(cVLN_MetaDataKey_EnabledInformation);
    return enabled.dictionary() && enabled.dictionary()->objectForKey(key).boolValue();
}

void VLNExportMetaData::setEnabledForKey_andEnabled(const ns::String& key, bool enabled) {
    const ns::Id stored = pMetaData_.objectForKey(cVLN_MetaDataKey_EnabledInformation);
    // The nested set is changed in a copy and put back whole. A missing set starts empty, as after
    // loading from an empty store.
    ns::Dictionary copy = stored.dictionary() ? *stored.dictionary() : ns::Dictionary();
    copy.setObject_forKey(ns::Id(enabled), key);
    pMetaData_.setObject_forKey(ns::Id(std::move(copy)), cVLN_MetaDataKey_EnabledInformation);
}

void VLNExportMetaData::setMetaValue_forKey(const ns::Id& value, const ns::String& key) {
    pMetaData_.setObject_forKey(value, key);
}

ns::Id VLNExportMetaData::getMetaValueForKey(const ns::String& key) const {
    ns::Id value = pMetaData_.objectForKey(key);
    // Callers get an empty string for a missing key, so only metaDataIsSetForKey can tell it from
    // a stored empty string.
    return value.isNil() ? ns::Id(ns::String()) : value;
}

bool VLNExportMetaData::metaDataIsSetForKey(const ns::String& key) const { return !pMetaData_.objectForKey(key).isNil(); }

ns::String VLNExportMetaData::getString(const ns::String& key) const {
    const ns::Id value = pMetaData_.objectForKey(key);
    return value.string() ? *value.string() : ns::String();
}

std::optional<ns::Date> VLNExportMetaData::getDate() const {
    const ns::Id date = pMetaData_.objectForKey(cVLN_MetaDataKey_Date);
    return date.date() ? std::optional<ns::Date>(*date.date()) : std::nullopt;
}
