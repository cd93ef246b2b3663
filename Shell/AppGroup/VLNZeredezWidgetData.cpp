// The widget records: typed reads of what other processes may have left, and
// the text list's carry-over for documents that placed widgets still show.
#include "Shell/AppGroup/VLNZeredezWidgetData.hpp"

#include "Platform/Foundation/Runtime/SharedInstance.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Shell/AppGroup/VLNAppGroup.hpp"

#include <algorithm>

// Keeps two lists in one app-group suite, opened here and held for the object's life. Readers test
// the type of each stored value and fall back to an empty list. A writer must name the documents
// in use with setUsedDocs before storing texts, because setTextList consults those names to decide
// which old texts survive. The mutex covers only the two members and is released before the suite
// is called.
VLNZeredezWidgetData::VLNZeredezWidgetData() {
    ns::Log("VLNW.VLNZeredezWidgetData.init()");
    pUserDefaults_ = ns::UserDefaults::suiteNamed(VLNAppGroupSuiteName);
}

std::shared_ptr<VLNZeredezWidgetData> VLNZeredezWidgetData::sharedInstance() { return ns::SharedInstance<VLNZeredezWidgetData>::get(); }

ns::UserDefaultsPtr VLNZeredezWidgetData::pUserDefaults() const {
    std::lock_guard lock(mutex_);
    return pUserDefaults_;
}

// Returns a copy made under the lock, so the loop in setTextList keeps a steady list even if
// setUsedDocs runs meanwhile.
std::vector<ns::String> VLNZeredezWidgetData::pUsedDocs() const {
    std::lock_guard lock(mutex_);
    return pUsedDocs_;
}

// Replaces the earlier names instead of adding to them, and changes nothing stored until the next
// setTextList.
void VLNZeredezWidgetData::setUsedDocs(std::vector<ns::String> identifiers) {
    std::lock_guard lock(mutex_);
    pUsedDocs_ = std::move(identifiers);
}

ns::Array VLNZeredezWidgetData::getDocList() const {
    const ns::Id stored = pUserDefaults()->objectForKey(VLNWidgetDocListKey);
    ns::Array list = stored.array() ? *stored.array() : ns::Array();
    ns::Log("VLNW.getDocList(): Entries = %@", ns::Id(list.count()));
    return list;
}

ns::Dictionary VLNZeredezWidgetData::getTextList() const {
    const ns::Id stored = pUserDefaults()->objectForKey(VLNWidgetTextListKey);
    ns::Dictionary texts = stored.dictionary() ? *stored.dictionary() : ns::Dictionary();
    ns::Log("VLNW.getTextList(): Entries = %@", ns::Id(texts.count()));
    return texts;
}

std::vector<VLNWidgetDocument> VLNZeredezWidgetData::getDocuments() const {
    std::vector<VLNWidgetDocument> documents;
    for (const auto& entry : getDocList()) {
        const ns::Array* fields = entry.array();
        // The size test has to come first, since the three reads below index the array directly.
        if (!fields || fields->size() < 3) continue;
        const ns::String* identifier = (*fields)[0].string();
        const ns::String* name = (*fields)[1].string();
        const ns::String* selection = (*fields)[2].string();
        if (!identifier || !name || !selection) continue;
        documents.push_back({*identifier, *name, *selection});
    }
    return documents;
}

void VLNZeredezWidgetData::setDocList(const ns::Array& docList) { pUserDefaults()->setObject_forKey(ns::Id(docList), VLNWidgetDocListKey); }

void VLNZeredezWidgetData::setTextList(ns::Dictionary textList) {
    ns::Dictionary texts = std::move(textList);
    // The stored texts are read where the suite keeps them, not copied.
    const ns::Id storedList = pUserDefaults()->objectForKey(VLNWidgetTextListKey);
    const ns::Dictionary none;
    // This reference points into storedList or none, so both must stay alive until the loop is
    // done.
    const ns::Dictionary& stored = storedList.dictionary() ? *storedList.dictionary() : none;
    ns::Log("VLNW.getTextList(): Entries = %@", ns::Id(stored.count()));
    for (const auto& identifier : pUsedDocs()) {
        // A new text wins over the stored one. With A and B in use, A, B and C stored and only A
        // passed in, the result is the new A and the old B, while C is dropped.
        if (texts.contains(identifier)) continue;
        const ns::Id old = stored.objectForKey(identifier);
        if (old.isNil()) continue;
        ns::Log("VLNW.setTextList(): Saved old text for path %@", identifier);
        texts.setObject_forKey(old, identifier);
    }
    pUserDefaults()->setObject_forKey(ns::Id(std::move(texts)), VLNWidgetTextListKey);
}

void VLNZeredezWidgetData::setDocList_AndTextList(const ns::Array& docList, ns::Dictionary textList) {
    setDocList(docList);
    setTextList(std::move(textList));
    // Synchronising once after both setters covers both lists; calling either setter alone does
    // not synchronise.
    pUserDefaults()->synchronize();
}
