// The two entities of the library's own store: recently opened files and the
// user's favourite files and folders, each holding the item's keyed archive.
#pragma once

#include "Platform/Data/EntityRegistry.hpp"
#include "Platform/Data/ManagedObject.hpp"
#include "Toolkit/Data/NSManagedObject+NXAdditions.hpp"

class DXRecentItem final : public cd::ManagedObject, public NSManagedObject_NXAdditions<DXRecentItem> {
public:
    CD_ENTITY(DXRecentItem);
    std::optional<ns::Date> pDate() const { return dateForKey(u"pDate"); }
    void setPDate(const ns::Date& date) { setValue_forKey(ns::Id(date), u"pDate"); }
    // Nil when the stored archive cannot be decoded.
    ns::Id pItem() const { return valueForKey(u"pItem"); }
    void setPItem(const ns::Id& item) { setValue_forKey(item, u"pItem"); }
};

class DXFavouriteItem final : public cd::ManagedObject, public NSManagedObject_NXAdditions<DXFavouriteItem> {
public:
    CD_ENTITY(DXFavouriteItem);
    std::optional<ns::UInteger> pIndex() const { return unsignedIntegerForKey(u"pIndex"); }
    void setPIndex(ns::UInteger index) { setValue_forKey(ns::Id(index), u"pIndex"); }
    ns::Id pItem() const { return valueForKey(u"pItem"); }
    void setPItem(const ns::Id& item) { setValue_forKey(item, u"pItem"); }
};

using DXRecentItemPtr = std::shared_ptr<DXRecentItem>;
using DXFavouriteItemPtr = std::shared_ptr<DXFavouriteItem>;
