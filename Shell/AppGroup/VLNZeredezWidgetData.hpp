// The widget's records in the app group: the list of shown documents
// (entries of exactly three strings: identifier, display name, saved
// selection, in page order) and their plain texts by identifier. The app
// writes them when it resigns active; the widget and the Intents extension
// read them in their own processes. One shared instance per process.
//
// Example (the app's side):
//   auto data = VLNZeredezWidgetData::sharedInstance();
//   data->setUsedDocs(identifiersOfPlacedWidgets);
//   data->setDocList_AndTextList(docList, textList);    // keeps texts placed widgets still show
#pragma once

#include "Platform/Foundation/Services/UserDefaults.hpp"

#include <memory>
#include <mutex>
#include <vector>

// The saved selection of a document that has none stored.
inline const ns::String cVLNWidgetNoSelection = u"{0, 0}";

// One docList entry as a reader takes it.
struct VLNWidgetDocument {
    ns::String identifier;   // the document's backup copy path under Documents
    ns::String displayName;  // file name with extension
    ns::String selection;    // "{location, length}"
};

class VLNZeredezWidgetData final : public ns::Object {
public:
    // Logs "VLNW.VLNZeredezWidgetData.init()", opens the app-group suite, no used documents.
    VLNZeredezWidgetData();
    static std::shared_ptr<VLNZeredezWidgetData> sharedInstance();

    ns::UserDefaultsPtr pUserDefaults() const;
    std::vector<ns::String> pUsedDocs() const;
    void setUsedDocs(std::vector<ns::String> identifiers);

    // The stored lists; a value of the wrong type reads as empty.
    ns::Array getDocList() const;
    ns::Dictionary getTextList() const;
    // The docList entries a reader can use: entries that are not arrays of at
    // least three strings are skipped (extra elements are ignored).
    std::vector<VLNWidgetDocument> getDocuments() const;

    void setDocList(const ns::Array& docList);
    // Stores the texts, keeping the stored text of every used document the
    // new dictionary lacks (logged "VLNW.setTextList(): Saved old text for path %@").
    // The texts move into the suite: a long document's text is not copied on its way.
    void setTextList(ns::Dictionary textList);
    // Both setters in this order, then the suite is synchronised.
    void setDocList_AndTextList(const ns::Array& docList, ns::Dictionary textList);

    ns::String className() const override { return u"VLNZeredezWidgetData"; }

private:
    mutable std::mutex mutex_;
    ns::UserDefaultsPtr pUserDefaults_;
    std::vector<ns::String> pUsedDocs_;
};
