// Pasteboards: the process-wide registry by name and the item operations.
#include "Platform/UI/Pasteboard.hpp"

#include "Platform/Foundation/Runtime/NotificationCenter.hpp"
#include "Platform/Foundation/Runtime/SharedInstance.hpp"
#include "Platform/Foundation/Text/StringEncoding.hpp"
#include "Platform/Foundation/Values/UUID.hpp"

#include <algorithm>
#include <map>
#include <set>

namespace ui {

namespace {

// Every pasteboard of the process by name; emptied between tests, so each
// test starts with an empty general pasteboard.
struct Registry {
    // Guards byName only; the items of each pasteboard are guarded by that pasteboard's own
    // mutex_.
    std::mutex mutex;
    std::map<ns::String, PasteboardPtr> byName;
};

// Hands out the one registry. Both statics are initialised on the first call, so the reset hook is
// added once, and only when a pasteboard is first asked for. The hook's lambda can name `shared`
// without capturing it because it is a static.
Registry& registry() {
    static Registry shared;
    static bool hooked = [] {
        ns::SharedInstances::addResetHook([] {
            std::lock_guard lock(shared.mutex);
            shared.byName.clear();
        });
        return true;
    }();
    (void)hooked;
    return shared;
}

// The types whose values `string` reads, most specific first.
const ns::String* const kTextTypes[] = {&UTTypeUTF8PlainText, &UTTypePlainText, &UTTypeText};

// Tries the text types in the order of kTextTypes, and under each type a string before data. An
// item with unreadable bytes under UTTypeUTF8PlainText and the string "a" under UTTypePlainText
// gives "a".
std::optional<ns::String> textOfItem(const PasteboardItem& item) {
    for (const ns::String* type : kTextTypes) {
        ns::Id value = item.objectForKey(*type);
        if (auto s = value.string()) return *s;
        // Bytes that do not read as UTF-8 are not text; the item may still hold text under another type.
        if (auto d = value.data())
            if (auto s = ns::String::stringWithData_encoding(*d, ns::UTF8StringEncoding)) return *s;
    }
    return std::nullopt;
}

// Gathers the types of all the items into one set, so a type that several items hold counts once.
std::set<ns::String> typesOf(const std::vector<PasteboardItem>& items) {
    std::set<ns::String> types;
    for (const auto& item : items)
        for (const auto& [type, value] : item) types.insert(type);
    return types;
}

// The types that are in the first set but not in the second, in the set's sorted order: {a, b}
// against {b, c} gives [a]. changeItems calls it both ways round to get the added and the removed
// types.
ns::Array typesIn(const std::set<ns::String>& types, const std::set<ns::String>& notIn) {
    ns::Array result;
    for (const auto& type : types)
        if (!notIn.count(type)) result.push_back(type);
    return result;
}

bool holdsAny(const PasteboardItem& item, const std::vector<ns::String>& types) {
    return std::any_of(types.begin(), types.end(), [&](const ns::String& t) { return item.find(t) != item.end(); });
}

}  // namespace

// ---- registry -----------------------------------------------------------------------

PasteboardPtr Pasteboard::generalPasteboard() { return pasteboardWithName_create(UIPasteboardNameGeneral, true); }

// Looks up and inserts under one lock, so two threads asking for the same new name get the same
// pasteboard instead of one replacing the other.
PasteboardPtr Pasteboard::pasteboardWithName_create(const ns::String& name, bool create) {
    auto& shared = registry();
    std::lock_guard lock(shared.mutex);
    auto found = shared.byName.find(name);
    if (found != shared.byName.end()) return found->second;
    // The general pasteboard is made on demand even when `create` is false, so asking for it by
    // name does not give null.
    if (!create && name != UIPasteboardNameGeneral) return nullptr;
    auto board = std::make_shared<Pasteboard>(name);
    shared.byName.emplace(name, board);
    return board;
}

// A fresh UUID serves as the name, so the lookup is expected to find nothing and make a new
// pasteboard.
PasteboardPtr Pasteboard::pasteboardWithUniqueName() {
    return pasteboardWithName_create(ns::UUID().UUIDString(), true);
}

void Pasteboard::removePasteboardWithName(const ns::String& name) {
    if (name == UIPasteboardNameGeneral) return;
    // Keeps the pasteboard alive after the registry drops it, since it is the object of the
    // notification. The inner block ends the lock before posting: an observer that looks up a
    // pasteboard would otherwise wait on a mutex its own thread holds.
    PasteboardPtr removed;
    {
        auto& shared = registry();
        std::lock_guard lock(shared.mutex);
        auto found = shared.byName.find(name);
        // An unknown name, or a second removal of the same one, posts nothing.
        if (found == shared.byName.end()) return;
        removed = found->second;
        shared.byName.erase(found);
    }
    ns::NotificationCenter::defaultCenter().postNotificationName_object(UIPasteboardRemovedNotification, removed);
}

// ---- items --------------------------------------------------------------------------

std::vector<PasteboardItem> Pasteboard::items() const {
    // The copy is made under the lock, so callers such as string() can walk the items without
    // holding it and without seeing a half-made change.
    std::lock_guard lock(mutex_);
    return items_;
}

void Pasteboard::setItems(std::vector<PasteboardItem> items) { replaceItems(std::move(items)); }

void Pasteboard::addItems(std::vector<PasteboardItem> items) {
    // Appended under the lock: reading, then replacing would lose what another caller added in between.
    changeItems([&items](std::vector<PasteboardItem>& all) {
        all.insert(all.end(), std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()));
    });
}

ns::Integer Pasteboard::numberOfItems() const {
    std::lock_guard lock(mutex_);
    return static_cast<ns::Integer>(items_.size());
}

ns::Integer Pasteboard::changeCount() const {
    std::lock_guard lock(mutex_);
    return changeCount_;
}

void Pasteboard::replaceItems(std::vector<PasteboardItem> items) {
    changeItems([&items](std::vector<PasteboardItem>& all) { all = std::move(items); });
}

// Every change of the items goes through here. `change` runs with mutex_ held, and the mutex is
// not recursive, so it must not call a method of this pasteboard that locks. The pasteboard must
// be owned by a shared_ptr, because shared_from_this supplies the notification's object.
void Pasteboard::changeItems(const std::function<void(std::vector<PasteboardItem>&)>& change) {
    std::set<ns::String> before;
    std::set<ns::String> after;
    {
        std::lock_guard lock(mutex_);
        // Both type sets are taken under the same lock as the change, so their difference
        // describes this change alone and not one from another thread.
        before = typesOf(items_);
        change(items_);
        after = typesOf(items_);
        // Counts calls, not differences: setting the same items again, or emptying an empty
        // pasteboard, still adds one and posts.
        ++changeCount_;
    }
    ns::Dictionary userInfo;
    ns::Array added = typesIn(after, before), removed = typesIn(before, after);
    // A key is present only when it has types to report. Replacing an HTML item with plain text
    // gives one added and one removed type; replacing one string with another gives an empty
    // userInfo.
    if (!added.empty()) userInfo.setObject_forKey(added, UIPasteboardChangedTypesAddedKey);
    if (!removed.empty()) userInfo.setObject_forKey(removed, UIPasteboardChangedTypesRemovedKey);
    // Posted outside the lock: observers read the pasteboard back.
    ns::NotificationCenter::defaultCenter().postNotificationName_object_userInfo(
        UIPasteboardChangedNotification, std::static_pointer_cast<Pasteboard>(shared_from_this()), userInfo);
}

// ---- text ---------------------------------------------------------------------------

std::optional<ns::String> Pasteboard::string() const {
    for (const auto& item : items())
        if (auto text = textOfItem(item)) return text;
    return std::nullopt;
}

// Items without text are skipped, so the result can be shorter than numberOfItems() and its
// indexes need not match those of the items.
std::vector<ns::String> Pasteboard::strings() const {
    std::vector<ns::String> result;
    for (const auto& item : items())
        if (auto text = textOfItem(item)) result.push_back(*text);
    return result;
}

void Pasteboard::setString(const ns::String& string) { setStrings({string}); }

// An empty list leaves the pasteboard without items, which still counts as a change.
void Pasteboard::setStrings(const std::vector<ns::String>& strings) {
    std::vector<PasteboardItem> items;
    for (const auto& s : strings) items.push_back({{UTTypeUTF8PlainText, s}});
    replaceItems(std::move(items));
}

// ---- values of the first item -------------------------------------------------------

std::vector<ns::String> Pasteboard::pasteboardTypes() const {
    std::lock_guard lock(mutex_);
    if (items_.empty()) return {};
    return items_.front().allKeys();
}

bool Pasteboard::containsPasteboardTypes(const std::vector<ns::String>& types) const {
    std::lock_guard lock(mutex_);
    // front() on an empty vector is undefined, so emptiness is tested first.
    return !items_.empty() && holdsAny(items_.front(), types);
}

bool Pasteboard::containsPasteboardTypes_inItemSet(const std::vector<ns::String>& types,
                                                   const std::optional<std::vector<ns::Integer>>& itemSet) const {
    std::lock_guard lock(mutex_);
    // No set at all means every item, while a set that is present but empty names no item and
    // gives false.
    if (!itemSet) return std::any_of(items_.begin(), items_.end(), [&](const auto& item) { return holdsAny(item, types); });
    return std::any_of(itemSet->begin(), itemSet->end(), [&](ns::Integer index) {
        // The range is checked before the item is touched, and the size is cast to signed so that
        // a negative index compares correctly. With two items, the set {-1, 5, 1} examines only
        // item 1.
        return index >= 0 && index < static_cast<ns::Integer>(items_.size()) && holdsAny(items_[index], types);
    });
}

ns::Id Pasteboard::valueForPasteboardType(const ns::String& type) const {
    std::lock_guard lock(mutex_);
    if (items_.empty()) return {};
    return items_.front().objectForKey(type);
}

std::optional<ns::Data> Pasteboard::dataForPasteboardType(const ns::String& type) const {
    // valueForPasteboardType takes and releases the lock itself, so this method must not hold it
    // here.
    ns::Id value = valueForPasteboardType(type);
    if (auto d = value.data()) return *d;
    if (auto s = value.string()) return ns::Data::fromString(s->UTF8String());
    return std::nullopt;
}

void Pasteboard::setData_forPasteboardType(const ns::Data& data, const ns::String& type) {
    setValue_forPasteboardType(data, type);
}

void Pasteboard::setValue_forPasteboardType(const ns::Id& value, const ns::String& type) {
    std::vector<PasteboardItem> items;
    // A nil value adds no item, so setting nil empties the pasteboard.
    if (!value.isNil()) items.push_back({{type, value}});
    replaceItems(std::move(items));
}

}  // namespace ui
