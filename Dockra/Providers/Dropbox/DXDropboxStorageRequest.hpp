// One file or folder operation on the Dropbox storage: one API call (a
// listing pages through list_folder/continue), the service's metadata mapped
// to the library's items, its errors translated to the library's codes. The
// completion runs once on the main thread, never inside the call; a
// cancelled request never calls it.
//
// Writes are guarded by the file's revision: an upload sends update mode
// with the rev the file was read at (DXDropboxStorageExtraKeyRevision); a
// file without one is first looked up for its current rev, so nothing is
// ever written in overwrite mode. A file changed elsewhere is refused by the
// service and reported as code 12, nothing lost. Creating sends add mode, so
// it never replaces a file.
//
// A listing is whole or an error: a continuation that fails fails the
// listing with its translated error.
#pragma once

#include "Dockra/Core/DXStorage.hpp"
#include "Dockra/Providers/Dropbox/DXDropboxUserClient.hpp"

class DXDropboxStorage;

class DXDropboxStorageRequest final : public DXStorageRequest {
public:
    // The service's limit for one upload; larger files are refused before sending.
    static constexpr std::int64_t cMaximumUploadLength = 150ll << 20;

    explicit DXDropboxStorageRequest(std::shared_ptr<DXDropboxStorage> storage) : pStorage_(std::move(storage)) {}

    void cancel() override;
    void loadInfoForFile_withCompletion(const DXFilePtr& file, Completion completion) override;
    void uploadContents_forFile_withCompletion(const ns::Data& contents, const DXFilePtr& file, Completion completion) override;
    void createFileWithName_andData_inFolder_withCompletion(const ns::String& name, const ns::Data& contents, const DXFolderPtr& folder,
                                                            Completion completion) override;
    void downloadContentsForFile_withCompletion(const DXFilePtr& file, Completion completion) override;
    void listFolder_withCompletion(const DXFolderPtr& folder, Completion completion) override;
    void renameFile_to_withCompletion(const DXFilePtr& file, const ns::String& name, Completion completion) override;
    void deleteFile_withCompletion(const DXFilePtr& file, Completion completion) override;
    void copyFile_toFolder_withName_completion(const DXFilePtr& file, const DXFolderPtr& folder, const ns::String& name,
                                               Completion completion) override;
    void moveFile_toFolder_withName_completion(const DXFilePtr& file, const DXFolderPtr& folder, const ns::String& name,
                                               Completion completion) override;
    void createFolderWithName_inFolder_withCompletion(const ns::String& name, const DXFolderPtr& folder, Completion completion) override;
    void deleteFolder_withCompletion(const DXFolderPtr& folder, Completion completion) override;
    void renameFolder_to_withCompletion(const DXFolderPtr& folder, const ns::String& name, Completion completion) override;

    // ---- mapping (DXDropboxStorageRequest+Items.cpp) ------------------------------------
    static DXFilePtr fileFromMetadata(const DXDropboxMetadata& metadata);
    static DXFolderPtr folderFromMetadata(const DXDropboxMetadata& metadata);
    // "/" joins without doubling the root's slash.
    static std::string joinPath(const std::string& folder, const std::string& name);
    // The library's error for a request-level failure.
    ns::ErrorPtr translatedError(const ns::ErrorPtr& requestError) const;

    const DXFilePtr& pFile() const { return pFile_; }
    const DXFolderPtr& pFolder() const { return pFolder_; }
    ns::String className() const override { return u"DXDropboxStorageRequest"; }

private:
    using Handler = ns::Block<void(const DXDropboxResponse& response)>;

    // The signed-in client, or (nil and) code 1 delivered now: the call returns after the completion ran.
    DXDropboxUserClientPtr clientOrFinish();
    void finish(const ns::Id& output, const ns::ErrorPtr& error);
    // The response handler, run only while the request still wants it.
    Handler whileWanted(Handler handler);
    void continueListing(const DXDropboxUserClientPtr& client, const std::string& cursor, const std::string& listedPath,
                         const std::shared_ptr<ns::Array>& items);
    // Adds a page's entries, then finishes or asks for the next page.
    void takePage(const DXDropboxResponse& response, const DXDropboxUserClientPtr& client, const std::string& listedPath,
                  const std::shared_ptr<ns::Array>& items);
    void uploadWithMode(const DXDropboxUserClientPtr& client, const ns::Data& contents, const std::string& path,
                        const nlohmann::json& mode, bool updating);
    // Move or copy to the path; `failure` is the route error's message.
    void relocate(const char* route, const std::string& from, const std::string& to, const char* failure,
                  ns::Block<void(const DXDropboxMetadata&)> onMetadata);
    void deletePath(const std::string& path, bool folder);
    ns::ErrorPtr writeFailed() const;
    std::shared_ptr<DXDropboxStorageRequest> self() { return std::static_pointer_cast<DXDropboxStorageRequest>(shared_from_this()); }

    std::shared_ptr<DXDropboxStorage> pStorage_;
    Completion pCompletionCallback_;
    ns::URLSessionTaskPtr runningTask_;
    DXFilePtr pFile_;
    DXFolderPtr pFolder_;
    bool cancelled_ = false;
};
