// The two protocols every storage follows: DXStorage, one object per storage
// type, and DXStorageRequest, one fresh object per operation. Every request
// completion is called once, on the main thread, never inside the call that
// started it, with the request, the output (nil on failure) and the error
// (nil on success).
#pragma once

#include "Dockra/Core/DXFile.hpp"
#include "Platform/Foundation/Values/Block.hpp"

class DXStorage;
class DXStorageRequest;
using DXStoragePtr = std::shared_ptr<DXStorage>;
using DXStorageRequestPtr = std::shared_ptr<DXStorageRequest>;

class DXStorage : public ns::Object {
public:
    using OpenCompletion = ns::Block<void(const DXStoragePtr& storage, const ns::ErrorPtr& error)>;

    // Makes the storage usable; the completion gets nil or the error.
    virtual void openWithCompletion(OpenCompletion completion) = 0;
    // Forgets the login or connection; isOpen answers NO afterwards.
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // A new request bound to this storage, used for exactly one operation.
    virtual DXStorageRequestPtr createStorageRequest() = 0;
    // Server storages (ownCloud, WebDAV) answer with their account's root
    // folder path and their server address; the others have neither.
    virtual std::optional<ns::String> pRootFolderPath() const { return std::nullopt; }
    virtual std::optional<ns::String> pBasePath() const { return std::nullopt; }
};

class DXStorageRequest : public ns::Object {
public:
    using Completion = ns::Block<void(const DXStorageRequestPtr& request, const ns::Id& output, const ns::ErrorPtr& error)>;

    // Stops the running operation as far as the storage can; the completion may still come.
    virtual void cancel() = 0;
    // Output: a file with fresh size and dates (may be a new object).
    virtual void loadInfoForFile_withCompletion(const DXFilePtr& file, Completion completion) = 0;
    // Output: the same file object, updated in place.
    virtual void uploadContents_forFile_withCompletion(const ns::Data& contents, const DXFilePtr& file, Completion completion) = 0;
    // Output: the new file.
    virtual void createFileWithName_andData_inFolder_withCompletion(const ns::String& name, const ns::Data& contents,
                                                                    const DXFolderPtr& folder, Completion completion) = 0;
    // Output: the whole contents as data.
    virtual void downloadContentsForFile_withCompletion(const DXFilePtr& file, Completion completion) = 0;
    // Output: the path, which then holds the whole contents. The bytes are
    // written to a file beside it as they arrive and renamed onto it when
    // whole, so a failed, cut or cancelled download leaves the path as it was.
    // Storages that download into memory write the data there at the end.
    virtual void downloadContentsForFile_toPath_withCompletion(const DXFilePtr& file, const ns::String& path,
                                                               Completion completion);
    // As the upload and the file creation with data, the body read from the
    // local file as it is sent where the storage can stream it.
    virtual void uploadContentsOfFile_forFile_withCompletion(const ns::String& localPath, const DXFilePtr& file,
                                                             Completion completion);
    virtual void createFileWithName_andContentsOfFile_inFolder_withCompletion(const ns::String& name, const ns::String& localPath,
                                                                              const DXFolderPtr& folder, Completion completion);
    // Output: an array of new files and folders (their parents are set by the caller).
    virtual void listFolder_withCompletion(const DXFolderPtr& folder, Completion completion) = 0;
    // Output: the same file object, renamed in place.
    virtual void renameFile_to_withCompletion(const DXFilePtr& file, const ns::String& name, Completion completion) = 0;
    // Output: none.
    virtual void deleteFile_withCompletion(const DXFilePtr& file, Completion completion) = 0;
    // Output: the new file.
    virtual void copyFile_toFolder_withName_completion(const DXFilePtr& file, const DXFolderPtr& folder, const ns::String& name,
                                                       Completion completion) = 0;
    // Output: the moved file.
    virtual void moveFile_toFolder_withName_completion(const DXFilePtr& file, const DXFolderPtr& folder, const ns::String& name,
                                                       Completion completion) = 0;
    // Optional folder operations. Output: the new folder; none; the same folder
    // renamed in place. Every storage implements them; one that cannot do
    // an operation completes it with DXErrorCodeOperationNotSupported.
    virtual void createFolderWithName_inFolder_withCompletion(const ns::String& name, const DXFolderPtr& folder,
                                                              Completion completion) = 0;
    virtual void deleteFolder_withCompletion(const DXFolderPtr& folder, Completion completion) = 0;
    virtual void renameFolder_to_withCompletion(const DXFolderPtr& folder, const ns::String& name, Completion completion) = 0;

    // The given error, else a library error with code 0 and the message.
    static ns::ErrorPtr validateError_withNewErrorMessage(const ns::ErrorPtr& error, const ns::String& message);

    // Puts a finished download at `path` in one rename (a copy beside it
    // first when it lies on another file system); the downloaded file is
    // gone afterwards. NO with the error when nothing could be put there.
    static bool placeDownloadedFile_atPath_error(const ns::String& downloaded, const ns::String& path, ns::ErrorPtr* error);

protected:
    // Delivers the result in a later turn of the main thread, never inside the
    // operation. `stillWanted`, when given, is asked now and again at delivery,
    // so a request cancelled in between stays silent.
    void deliverOnMainQueue(const ns::Id& output, const ns::ErrorPtr& error, Completion completion,
                            ns::Block<bool()> stillWanted = nullptr);
};
