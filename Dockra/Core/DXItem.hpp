// What files and folders of every storage have in common: the storage type,
// name, storage locator, display path, extras and parent folder, and the one
// value comparison the library uses to tell whether two items are the same.
#pragma once

#include "Dockra/Core/DXStorageTypes.hpp"
#include "Platform/Foundation/Values/Block.hpp"
#include "Platform/Foundation/Values/Id.hpp"
#include "Platform/Foundation/Services/KeyedArchiver.hpp"

#include <memory>
#include <optional>

class DXFolder;
class DXStorageRequest;
using DXFolderPtr = std::shared_ptr<DXFolder>;
using DXStorageRequestPtr = std::shared_ptr<DXStorageRequest>;

class DXItem : public ns::Object, public ns::Coding {
public:
    const std::optional<ns::String>& pName() const { return pName_; }
    void setPName(std::optional<ns::String> name) { pName_ = std::move(name); }
    // The storage's own locator: a path relative to Documents, a server path or an identifier.
    const std::optional<ns::String>& pPath() const { return pPath_; }
    void setPPath(std::optional<ns::String> path) { pPath_ = std::move(path); }
    // The "/"-separated path shown to the user.
    const std::optional<ns::String>& pHumanRedablePath() const { return pHumanRedablePath_; }
    void setPHumanRedablePath(std::optional<ns::String> path) { pHumanRedablePath_ = std::move(path); }
    const std::optional<DXStorageType>& pStorageType() const { return pStorageType_; }
    void setPStorageType(std::optional<DXStorageType> type) { pStorageType_ = std::move(type); }
    // Storage-specific extras; every value must be archivable.
    const std::optional<ns::Dictionary>& pExtra() const { return pExtra_; }
    void setPExtra(std::optional<ns::Dictionary> extra) { pExtra_ = std::move(extra); }
    const DXFolderPtr& pParent() const { return pParent_; }
    void setPParent(DXFolderPtr parent) { pParent_ = std::move(parent); }

    using Success = ns::Block<void()>;
    using Failure = ns::Block<void(const ns::ErrorPtr& error)>;
    // Opens the item's storage when it is closed (posting DXDidOpenStorageNotification), then calls success.
    void openStorageIfNeededWithFailureBlock_andSuccessBlock(Failure failure, Success success);

    // Whether two names (or paths) denote the same item on a storage of the
    // type: ignoring case on Dropbox, exactly elsewhere.
    static bool locatorsMatchOnStorageType(const std::optional<DXStorageType>& type, const ns::String& a, const ns::String& b);

protected:
    DXItem() = default;
    // Same storage type, then name and path equal: ignoring case on
    // Dropbox, exactly elsewhere. An item missing any of the three equals nothing.
    bool hasSameIdentityAs(const DXItem& other) const;
    void copyValueFieldsTo(DXItem& copy) const;

private:
    std::optional<ns::String> pName_;
    std::optional<ns::String> pPath_;
    std::optional<ns::String> pHumanRedablePath_;
    std::optional<DXStorageType> pStorageType_;
    std::optional<ns::Dictionary> pExtra_;
    DXFolderPtr pParent_;
};
