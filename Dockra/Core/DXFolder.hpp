// A folder of a storage: the item value fields, its keyed archive (class
// name "DXFolder") and copying. Folder operations are added by the item layer.
#pragma once

#include "Dockra/Core/DXItem.hpp"

inline const ns::String DXFolderKeyName = u"DXFolderKeyName";
inline const ns::String DXFolderKeyPath = u"DXFolderKeyPath";
inline const ns::String DXFolderKeyHumanReadablePath = u"DXFolderKeyHumanReadablePath";
inline const ns::String DXFolderKeyStorageType = u"DXFolderKeyStorageType";
inline const ns::String DXFolderKeyExtra = u"DXFolderKeyExtra";
inline const ns::String DXFolderKeyParent = u"DXFolderKeyParent";

class DXFile;

class DXFolder final : public DXItem {
public:
    DXFolder() = default;
    // Reads every field; a missing key or a value of the wrong kind leaves the field empty.
    explicit DXFolder(ns::KeyedUnarchiver& coder);
    void encodeWithCoder(ns::KeyedArchiver& coder) const override;
    // Same value fields, shared parent, no requests in flight.
    DXFolderPtr copy() const;

    bool isEqualToFolder(const DXFolder& other) const { return hasSameIdentityAs(other); }
    // Makes this folder the parent of each item (files and folders) of the array.
    void assignParentForChildItems(const ns::Array& items);

    // ---- operations (callbacks on the main thread, never inside the call) ----------
    using ChildrenSuccess = ns::Block<void(const ns::Array& children)>;
    using FileSuccess = ns::Block<void(const std::shared_ptr<DXFile>& file)>;
    using FolderSuccess = ns::Block<void(const DXFolderPtr& folder)>;
    using Completion = ns::Block<void(const ns::Id& output, const ns::ErrorPtr& error)>;
    // The children's parent is this folder.
    void listChildrenWithSuccessBlock_andFailureBlock(ChildrenSuccess success, Failure failure);
    void createFileWithName_andContents_withSuccessBlock_andFailureBlock(const ns::String& name, const ns::Data& contents,
                                                                         FileSuccess success, Failure failure);
    // The new file's contents read from the local file as they are sent.
    void createFileWithName_andContentsOfFile_withSuccessBlock_andFailureBlock(const ns::String& name, const ns::String& localPath,
                                                                               FileSuccess success, Failure failure);
    void createChildFolderWithName_successBlock_andFailureBlock(const ns::String& name, FolderSuccess success, Failure failure);
    // On success this folder carries the new name and path.
    void renameTo_withSuccessBlock_andFailureBlock(const ns::String& name, Success success, Failure failure);
    // One completion for both outcomes; the output is always nil.
    void deleteWithCompletion(Completion completion);

    void cancelChildrenListing();
    void cancelDeleting();
    void cancelRenaming();
    void cancelCreatingFolder();
    void cancelCreatingFile();
    void cancelAllRequests();
    // The keep-alive list of requests started by folders.
    static void retainRequest(const DXStorageRequestPtr& request);
    static void releaseRequest(const DXStorageRequestPtr& request);
    static std::vector<DXStorageRequestPtr> keptRequests();

    const DXStorageRequestPtr& pListChildrenRequest() const { return pListChildrenRequest_; }
    const DXStorageRequestPtr& pCreateFileRequest() const { return pCreateFileRequest_; }
    const DXStorageRequestPtr& pCreateFolderRequest() const { return pCreateFolderRequest_; }
    const DXStorageRequestPtr& pRenameFolderRequest() const { return pRenameFolderRequest_; }
    const DXStorageRequestPtr& pDeleteFolderRequest() const { return pDeleteFolderRequest_; }

    ns::String className() const override { return u"DXFolder"; }
    ns::String description() const override;

private:
    DXFolderPtr self() { return std::static_pointer_cast<DXFolder>(shared_from_this()); }
    using RequestDone = ns::Block<void(const DXStorageRequestPtr&, const ns::Id&, const ns::ErrorPtr&)>;
    using StartCreate = ns::Block<void(DXStorageRequest& request, const DXFolderPtr& folder, RequestDone done)>;
    void startFileCreation(StartCreate start, FileSuccess success, Failure failure);

    DXStorageRequestPtr pListChildrenRequest_;
    DXStorageRequestPtr pCreateFileRequest_;
    DXStorageRequestPtr pCreateFolderRequest_;
    DXStorageRequestPtr pRenameFolderRequest_;
    DXStorageRequestPtr pDeleteFolderRequest_;
};

// The classes an item archive may hold, registered for decoding on first use.
const std::vector<ns::String>& DXItemArchiveClasses();
