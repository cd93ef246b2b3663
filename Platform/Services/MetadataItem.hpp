// One result of a metadata query: the attributes of one file (or package) in
// the searched folders, read when the query gathered it.
#pragma once

#include "Platform/Foundation/Values/Id.hpp"

#include <memory>
#include <optional>
#include <vector>

namespace svc {

// Attribute keys (their values are their own names).
inline const ns::String NSMetadataItemURLKey = u"NSMetadataItemURLKey";                    // ns::URL
inline const ns::String NSMetadataItemPathKey = u"NSMetadataItemPathKey";                  // string
inline const ns::String NSMetadataItemFSNameKey = u"NSMetadataItemFSNameKey";              // string
inline const ns::String NSMetadataItemDisplayNameKey = u"NSMetadataItemDisplayNameKey";    // string
inline const ns::String NSMetadataItemFSSizeKey = u"NSMetadataItemFSSizeKey";              // unsigned number
inline const ns::String NSMetadataItemFSCreationDateKey = u"NSMetadataItemFSCreationDateKey";            // date
inline const ns::String NSMetadataItemFSContentChangeDateKey = u"NSMetadataItemFSContentChangeDateKey";  // date

class MetadataItem;
using MetadataItemPtr = std::shared_ptr<const MetadataItem>;

class MetadataItem final : public ns::Object {
public:
    explicit MetadataItem(ns::Dictionary attributes) : attributes_(std::move(attributes)) {}

    // The item at the path with its attributes; a link reports the file it
    // points to, a package its total size. Nil when the item cannot be read.
    static MetadataItemPtr itemWithPath(const ns::String& path);
    // Whether the folder at this path is a package: a document stored as a
    // folder (a rich-text document with attachments, "name.rtfd").
    static bool isPackagePath(const ns::String& path);

    // Nil for an attribute the item does not have.
    ns::Id valueForAttribute(const ns::String& key) const { return attributes_.objectForKey(key); }
    // Key-value access reads the attributes, so predicates name them as keys.
    ns::Id valueForKey(const ns::String& key) const override { return valueForAttribute(key); }
    std::vector<ns::String> attributes() const { return attributes_.allKeys(); }
    const ns::Dictionary& attributeDictionary() const { return attributes_; }

    ns::String className() const override { return u"NSMetadataItem"; }
    ns::String description() const override;

private:
    ns::Dictionary attributes_;
};

}  // namespace svc
