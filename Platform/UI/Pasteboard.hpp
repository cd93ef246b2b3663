// Pasteboards: the general one and named ones, each an ordered list of items,
// an item being a dictionary from type identifier to its value (a string,
// data or another value). They live in this process only and start empty.
//
// Example:
//   auto board = ui::Pasteboard::generalPasteboard();
//   board->setString(u"plain");                                   // one item, replacing the rest
//   board->addItems({{{u"org.example.markup", ns::Data::fromString("*b*")}}});
//   board->string();                                              // "plain"
//   board->numberOfItems();                                       // 2
#pragma once

#include "Platform/Foundation/Values/Id.hpp"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace ui {

class Pasteboard;
using PasteboardPtr = std::shared_ptr<Pasteboard>;
using PasteboardItem = ns::Dictionary;

inline const ns::String UIPasteboardNameGeneral = u"UIPasteboardNameGeneral";

// Posted with the pasteboard as object after every change of its items, and
// when a named pasteboard is removed.
inline const ns::String UIPasteboardChangedNotification = u"UIPasteboardChangedNotification";
inline const ns::String UIPasteboardChangedTypesAddedKey = u"UIPasteboardChangedTypesAddedKey";
inline const ns::String UIPasteboardChangedTypesRemovedKey = u"UIPasteboardChangedTypesRemovedKey";
inline const ns::String UIPasteboardRemovedNotification = u"UIPasteboardRemovedNotification";

// Type identifiers of the common representations.
inline const ns::String UTTypeUTF8PlainText = u"public.utf8-plain-text";
inline const ns::String UTTypePlainText = u"public.plain-text";
inline const ns::String UTTypeText = u"public.text";
inline const ns::String UTTypeHTML = u"public.html";
inline const ns::String UTTypeRTF = u"public.rtf";
inline const ns::String UTTypeURL = u"public.url";

class Pasteboard : public ns::Object {
public:
    static PasteboardPtr generalPasteboard();
    // The pasteboard of that name; made when `create` is true, else nil when
    // there is none. The general pasteboard's name gives the general pasteboard.
    static PasteboardPtr pasteboardWithName_create(const ns::String& name, bool create);
    // A new named pasteboard whose name no other has.
    static PasteboardPtr pasteboardWithUniqueName();
    // Forgets the named pasteboard; holders keep an object no longer found by
    // name. The general pasteboard cannot be removed.
    static void removePasteboardWithName(const ns::String& name);

    explicit Pasteboard(ns::String name) : name_(std::move(name)) {}
    const ns::String& name() const { return name_; }

    // ---- items
    std::vector<PasteboardItem> items() const;
    void setItems(std::vector<PasteboardItem> items);
    void addItems(std::vector<PasteboardItem> items);
    ns::Integer numberOfItems() const;
    // Grows by one with every change of the items, starting at 0.
    ns::Integer changeCount() const;

    // ---- text
    // The text of the first item that carries one, or nil. Text is a string
    // under a text type, or data under one that reads as UTF-8.
    std::optional<ns::String> string() const;
    // The text of every item that carries one, in item order.
    std::vector<ns::String> strings() const;
    bool hasStrings() const { return string().has_value(); }
    // Replaces the items with one item holding the string as plain text.
    void setString(const ns::String& string);
    // Replaces the items with one plain-text item per string.
    void setStrings(const std::vector<ns::String>& strings);

    // ---- values of the first item
    // The types of the first item, sorted; empty without items.
    std::vector<ns::String> pasteboardTypes() const;
    // Whether the first item holds any of the types.
    bool containsPasteboardTypes(const std::vector<ns::String>& types) const;
    // Whether any of the listed items (every item when none are listed) holds
    // any of the types; item indexes past the end count as not holding them.
    bool containsPasteboardTypes_inItemSet(const std::vector<ns::String>& types,
                                           const std::optional<std::vector<ns::Integer>>& itemSet) const;
    // The first item's value for the type as bytes (a string as its UTF-8
    // bytes), or nil when it has none or it is neither string nor data.
    std::optional<ns::Data> dataForPasteboardType(const ns::String& type) const;
    // The first item's value for the type as stored; nil when absent.
    ns::Id valueForPasteboardType(const ns::String& type) const;
    // Replace the items with one item holding the value for the type.
    void setData_forPasteboardType(const ns::Data& data, const ns::String& type);
    void setValue_forPasteboardType(const ns::Id& value, const ns::String& type);

private:
    // Swaps in the new items, counts the change and posts the notification.
    void replaceItems(std::vector<PasteboardItem> items);
    // Runs the change on the items under the lock, then posts the change notification.
    void changeItems(const std::function<void(std::vector<PasteboardItem>&)>& change);

    ns::String name_;
    mutable std::mutex mutex_;
    std::vector<PasteboardItem> items_;
    ns::Integer changeCount_ = 0;
};

}  // namespace ui
