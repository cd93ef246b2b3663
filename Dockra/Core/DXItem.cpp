/*
 * Decides whether two items denote the same thing and copies an item's fields. Names and paths go
 * through one comparison that knows on which storage case is ignored.
 */
#include "Dockra/Core/DXItem.hpp"

#include "Dockra/Core/DXFolder.hpp"

bool DXItem::locatorsMatchOnStorageType(const std::optional<DXStorageType>& type, const ns::String& a, const ns::String& b) {
    // Dropbox names and paths are case-insensitive on the service.
    if (type == DXStorageTypeDropbox) return a.caseInsensitiveCompare(b) == ns::OrderedSame;
    return a == b;
}

bool DXItem::hasSameIdentityAs(const DXItem& other) const {
    if (!pStorageType_ || !other.pStorageType_ || *pStorageType_ != *other.pStorageType_) return false;
    if (!pName_ || !other.pName_ || !pPath_ || !other.pPath_) return false;
    return locatorsMatchOnStorageType(pStorageType_, *pName_, *other.pName_) &&
           locatorsMatchOnStorageType(pStorageType_, *pPath_, *other.pPath_);
}

// The parent is a shared pointer, so the copy refers to the same folder object and not to a
// duplicate of it.
void DXItem::copyValueFieldsTo(DXItem& copy) const {
    copy.pStorageType_ = pStorageType_;
    copy.pName_ = pName_;
    copy.pPath_ = pPath_;
    copy.pHumanRedablePath_ = pHumanRedablePath_;
    copy.pExtra_ = pExtra_;
    copy.pParent_ = pParent_;
}
