#include "Dockra/Core/DXItem.hpp"

#include "Dockra/Core/DXFolder.hpp"

bool DXItem::hasSameIdentityAs(const DXItem& other) const {
    if (!pStorageType_ || !other.pStorageType_ || *pStorageType_ != *other.pStorageType_) return false;
    if (!pName_ || !other.pName_ || !pPath_ || !other.pPath_) return false;
    if (*pStorageType_ == DXStorageTypeDropbox) {
        // Dropbox names and paths are case-insensitive on the service.
        return pName_->caseInsensitiveCompare(*other.pName_) == ns::OrderedSame &&
               pPath_->caseInsensitiveCompare(*other.pPath_) == ns::OrderedSame;
    }
    return *pName_ == *other.pName_ && *pPath_ == *other.pPath_;
}

void DXItem::copyValueFieldsTo(DXItem& copy) const {
    copy.pStorageType_ = pStorageType_;
    copy.pName_ = pName_;
    copy.pPath_ = pPath_;
    copy.pHumanRedablePath_ = pHumanRedablePath_;
    copy.pExtra_ = pExtra_;
    copy.pParent_ = pParent_;
}
