// One text shared by the share extension, as it travels through the app
// group's queue: a dictionary with its date, configuration and optional
// styled title and content, stored as a keyed archive of that dictionary.
//
// The reader is strict because the bytes come from another process: the
// root must be a dictionary holding only the four keys below with their own
// types (date, unsigned number, styled text); anything else, and any class
// besides styled text and its attribute values, makes the bytes unreadable.
//
// Example:
//   VLNExtensionItem item(nullptr, text, VLNExtensionConfigurationNewDocument);
//   auto bytes = item.archive();
//   auto back = VLNExtensionItem::initWithArchiveData(*bytes);   // nil when unreadable
#pragma once

#include "Platform/Foundation/Services/ExtensionItem.hpp"
#include "Platform/Foundation/StyledText/AttributedString.hpp"
#include "Platform/Foundation/Values/Data.hpp"
#include "Platform/Foundation/Values/Date.hpp"
#include "Platform/Foundation/Values/Id.hpp"

#include <memory>
#include <optional>

enum VLNExtensionConfiguration : ns::UInteger {
    VLNExtensionConfigurationCurrentDocument = 0,  // append to the current document
    VLNExtensionConfigurationNewDocument = 1,      // a document of its own
};

inline const ns::String VLNKeyDate = u"VLNKeyDate";
inline const ns::String VLNKeyConfiguration = u"VLNKeyConfiguration";
inline const ns::String VLNKeyTitle = u"VLNKeyTitle";
inline const ns::String VLNKeyContentText = u"VLNKeyContentText";

class VLNExtensionItem;
using VLNExtensionItemPtr = std::shared_ptr<VLNExtensionItem>;

class VLNExtensionItem final : public ns::Object {
public:
    // A new item dated now; title and content are stored only when given.
    VLNExtensionItem(const ns::AttributedStringPtr& title, const ns::AttributedStringPtr& content, ns::UInteger configuration);
    // The same with the extension item's styled title and content text.
    VLNExtensionItem(const ns::ExtensionItem& item, ns::UInteger configuration)
        : VLNExtensionItem(item.attributedTitle, item.attributedContentText, configuration) {}

    // The item of an archive, or nil: bytes that are no keyed archive, a root
    // that is no dictionary, a missing date, an unknown key, a value of the
    // wrong type, or more than cVLNExtensionItemMaximumBytes.
    static VLNExtensionItemPtr initWithArchiveData(const ns::Data& data);
    // The keyed archive of pDataStore; nil when it cannot be archived.
    std::optional<ns::Data> archive() const;

    const ns::Dictionary& pDataStore() const { return pDataStore_; }
    ns::Date pDate() const;
    ns::AttributedStringPtr pTitle() const { return pDataStore_.objectForKey(VLNKeyTitle).objectAs<ns::AttributedString>(); }
    ns::AttributedStringPtr pContentText() const {
        return pDataStore_.objectForKey(VLNKeyContentText).objectAs<ns::AttributedString>();
    }
    // 0 when the key is missing.
    ns::UInteger pConfiguration() const { return pDataStore_.objectForKey(VLNKeyConfiguration).unsignedIntegerValue(); }

    ns::String className() const override { return u"VLNExtensionItem"; }

private:
    explicit VLNExtensionItem(ns::Dictionary store) : pDataStore_(std::move(store)) {}
    ns::Dictionary pDataStore_;
};
