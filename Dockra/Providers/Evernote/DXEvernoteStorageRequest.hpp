// One operation on the note storage: the root folder lists the notebooks,
// a notebook lists its notes (by title, in pages until the service's total
// or an empty page), a note's contents are its ENML 2 text as UTF-8 bytes,
// and its resources go into the file's extras. Each operation makes a note
// store of the shared session at its start and drops it at its end.
//
// Beyond the plain contract:
// - Contents to store must begin with the ENML 2 prefix; anything else ends
//   with code 10 "This is no ENML2!" without a call.
// - An upload first reads the note's metadata and refuses with code 12 when
//   the note changed on the server since the file was read (its `updated`
//   differs from the file's modification date): nothing is overwritten.
// - `cancel` drops the note store (cancelling its call) and no further call
//   or page starts; the failure the cancelled call still reports reaches the
//   completion like any other failure.
// - A failed note deletion completes with the file as output and the error.
#pragma once

#include "Dockra/Core/DXStorage.hpp"
#include "Dockra/Services/Evernote/DXEvernoteNoteStore.hpp"

class DXEvernoteStorage;

// The text every note's contents begin with: the XML declaration directly
// followed by the ENML 2 document type.
inline const std::string_view cDXEvernoteENML2Prefix =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><!DOCTYPE en-note SYSTEM \"http://xml.evernote.com/pub/enml2.dtd\">";

class DXEvernoteStorageRequest final : public DXStorageRequest {
public:
    // Notes asked for per page.
    static constexpr std::int32_t cMaxNotes = 100000;

    explicit DXEvernoteStorageRequest(std::shared_ptr<DXEvernoteStorage> storage) : pStorage_(std::move(storage)) {}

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

    void fetchNotesFromFolder_withFilter_andOffset_intoArray_completion(const DXFolderPtr& folder, const DXEvernoteNoteFilter& filter,
                                                                       std::int32_t offset, std::shared_ptr<ns::Array> array);
    static DXFilePtr fileForNote_inFolder(const DXEvernoteNote& note, const DXFolder& folder);
    // The note's resources as property-list dictionaries (guid, mime, size, hash, data when loaded).
    static ns::Array resourceList(const DXEvernoteNote& note);
    // Whether the bytes are UTF-8 text beginning with the ENML 2 prefix.
    static bool isENML2(const ns::Data& contents);

    ns::String className() const override { return u"DXEvernoteStorageRequest"; }
    const DXEvernoteNoteStorePtr& pNoteStore() const { return pNoteStore_; }

private:
    // Stores the completion and makes the note store; false (and finished) when the session is signed out.
    bool begin(Completion completion);
    void createNoteStore();
    void destroyNoteStore() { pNoteStore_ = nullptr; }
    void finishWithOutput_andError(const ns::Id& output, const ns::ErrorPtr& error);
    // Finishes in a later turn without a call (checks that fail at once).
    void finishLater(const ns::Id& output, const ns::ErrorPtr& error, Completion completion);
    // A note store callback: drops answers for a released request; errors finish
    // (also after cancel); results go on only while not cancelled.
    template <typename T>
    DXEvernoteNoteStore::Callback<T> then(ns::Block<void(DXEvernoteNoteStorePtr store, T value)> next, ns::Id outputOnError = {});
    // getNote without content: the note, or code 6 for a note in the trash.
    void readMetadata(const DXFilePtr& file, ns::Block<void(DXEvernoteNoteStorePtr store, DXEvernoteNote note)> next);
    std::shared_ptr<DXEvernoteStorageRequest> self() { return std::static_pointer_cast<DXEvernoteStorageRequest>(shared_from_this()); }

    std::shared_ptr<DXEvernoteStorage> pStorage_;
    DXEvernoteNoteStorePtr pNoteStore_;
    Completion completion_;
    bool cancelled_ = false;
};
