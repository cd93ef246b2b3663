// The share item's archive and its strict reader.
#include "Shell/AppGroup/VLNExtensionItem.hpp"

#include "Platform/Foundation/Services/KeyedArchiver.hpp"
#include "Platform/Text/StyledTextCoding.hpp"
#include "Shell/AppGroup/VLNAppGroup.hpp"

namespace {

bool isUnsignedNumber(const ns::Id& value) {
    if (value.kind() == ns::Id::Kind::UInt64) return true;
    return value.kind() == ns::Id::Kind::Int64 && value.integerValue() >= 0;
}

bool isStyledText(const ns::Id& value) { return value.objectAs<ns::AttributedString>() != nullptr; }

// Only the item's own keys, each with its own type; the date must be there.
bool isItemDictionary(const ns::Dictionary& store) {
    if (!store.objectForKey(VLNKeyDate).date()) return false;
    for (const auto& [key, value] : store) {
        if (key == VLNKeyDate) continue;
        if (key == VLNKeyConfiguration) {
            if (!isUnsignedNumber(value)) return false;
        } else if (key == VLNKeyTitle || key == VLNKeyContentText) {
            if (!isStyledText(value)) return false;
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace

VLNExtensionItem::VLNExtensionItem(const ns::AttributedStringPtr& title, const ns::AttributedStringPtr& content,
                                   ns::UInteger configuration) {
    pDataStore_.setObject_forKey(ns::Id(ns::Date::now()), VLNKeyDate);
    pDataStore_.setObject_forKey(ns::Id(configuration), VLNKeyConfiguration);
    if (title) pDataStore_.setObject_forKey(ns::Id(title), VLNKeyTitle);
    if (content) pDataStore_.setObject_forKey(ns::Id(content), VLNKeyContentText);
}

VLNExtensionItemPtr VLNExtensionItem::initWithArchiveData(const ns::Data& data) {
    if (data.length() <= 0 || static_cast<std::size_t>(data.length()) > cVLNExtensionItemMaximumBytes) return nullptr;
    // The styled-text classes (and their attribute values) are the only
    // classes the archive may name; the unarchiver instantiates no other.
    ns::ErrorPtr error;
    const ns::Id root = ns::KeyedUnarchiver::unarchivedObjectOfClasses_fromData_error(ui::styledTextArchiveClasses(), data, &error);
    const ns::Dictionary* store = root.dictionary();
    if (!store || !isItemDictionary(*store)) return nullptr;
    return VLNExtensionItemPtr(new VLNExtensionItem(*store));
}

std::optional<ns::Data> VLNExtensionItem::archive() const {
    ns::ErrorPtr error;
    return ns::KeyedArchiver::archivedDataWithRootObject_requiringSecureCoding_error(ns::Id(pDataStore_), true, &error);
}

ns::Date VLNExtensionItem::pDate() const {
    // The value is held here: the date lives inside it.
    const ns::Id value = pDataStore_.objectForKey(VLNKeyDate);
    const ns::Date* date = value.date();
    return date ? *date : ns::Date::distantPast();
}
