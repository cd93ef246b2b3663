// The note storage's requests: mapping, the single exit, and the operations.
#include "Dockra/Providers/Evernote/DXEvernoteStorageRequest.hpp"

#include "Dockra/Core/DXErrors.hpp"
#include "Dockra/Core/DXLog.hpp"
#include "Dockra/Providers/Evernote/DXEvernoteStorage.hpp"

#include "Platform/Foundation/Text/StringEncoding.hpp"

#include <cmath>

namespace {

// Converts the service's milliseconds since 1970 to a date in seconds, so 1500 becomes 1.5. An
// absent value stays absent instead of turning into 1970. The division is done in floating point
// because the milliseconds must survive: the upload check multiplies them back and compares.
std::optional<ns::Date> dateOf(const std::optional<std::int64_t>& milliseconds) {
    if (!milliseconds) return std::nullopt;
    return ns::Date::dateWithTimeIntervalSince1970(static_cast<double>(*milliseconds) / 1000.0);
}

// Writes two lowercase digits per byte, high half first: the byte 0x0A gives "0a", and 0xFF gives
// "ff". The loop variable is unsigned because a signed char from 0x80 up could turn negative and
// index before the start of `digits`.
std::string hex(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

std::string textOf(const ns::Data& data) { return std::string(data.asStringView()); }

// In this storage an item's path holds the service's guid, not a location; the readable location
// is kept apart in the display path. An item without a path yields an empty string.
std::string guidOf(const DXItem& item) { return item.pPath().value_or(ns::String()).UTF8String(); }

// The display path without its last component. Callers append a new title to it, so after a rename
// "/Work/Old" becomes "/Work/New". A missing display path counts as "/".
ns::String displayParent(const DXItem& item) {
    return item.pHumanRedablePath().value_or(ns::String("/")).stringByDeletingLastPathComponent();
}

// Display path of a child: "/" and "Work" give "/Work", then "/Work" and "Plan" give "/Work/Plan".
// A parent without a display path is treated as the root.
ns::String joined(const std::optional<ns::String>& base, const ns::String& name) {
    return base.value_or(ns::String("/")).stringByAppendingPathComponent(name);
}

// A note with the contents of an upload or a new note: the text and its length in UTF-16 units.
void setContent(DXEvernoteNote& note, const ns::Data& contents) {
    note.content = textOf(contents);
    // Bytes and UTF-16 units differ outside ASCII: "é" is two bytes of UTF-8 but one unit, so the
    // length must come from the decoded string and not from the size of `contents`.
    note.contentLength = static_cast<std::int32_t>(ns::String(std::string_view(*note.content)).length());
}

// Copies the service's identity and dates onto a file. The path is replaced only when the answer
// carries a guid, so a known one is not wiped; the dates are replaced in any case, also by none.
void takeNoteFields(DXFile& file, const DXEvernoteNote& note) {
    if (note.guid) file.setPPath(ns::String(*note.guid));
    file.setPCreationDate(dateOf(note.created));
    file.setPModificationDate(dateOf(note.updated));
}

}  // namespace

// ---- mapping ---------------------------------------------------------------------------------

ns::Array DXEvernoteStorageRequest::resourceList(const DXEvernoteNote& note) {
    ns::Array list;
    if (!note.resources) return list;
    // Each field gets a key only if the service sent it, so a reader must expect keys to be
    // missing. A note without a resource list gives an empty array.
    for (const DXEvernoteResource& resource : *note.resources) {
        ns::Dictionary row;
        if (resource.guid) row.setObject_forKey(ns::Id(ns::String(*resource.guid)), "guid");
        if (resource.mime) row.setObject_forKey(ns::Id(ns::String(*resource.mime)), "mime");
        if (resource.data && resource.data->size) row.setObject_forKey(ns::Id(static_cast<ns::Integer>(*resource.data->size)), "size");
        // The hash arrives as raw bytes, which need not be valid text; the hex form can be stored
        // as a string.
        if (resource.data && resource.data->bodyHash) row.setObject_forKey(ns::Id(ns::String(hex(*resource.data->bodyHash))), "hash");
        if (resource.data && resource.data->body) row.setObject_forKey(ns::Id(ns::Data::fromString(*resource.data->body)), "data");
        list.push_back(ns::Id(row));
    }
    return list;
}

// Builds a new file object from a note as the service returned it; listing, creating, copying and
// moving end here. The guid becomes the path and the title becomes both the name and the end of
// the display path. A missing title or guid gives an empty string, not an error.
DXFilePtr DXEvernoteStorageRequest::fileForNote_inFolder(const DXEvernoteNote& note, const DXFolder& folder) {
    auto file = std::make_shared<DXFile>();
    const ns::String title(note.title.value_or(""));
    file->setPStorageType(DXStorageTypeEvernote);
    file->setPName(title);
    file->setPPath(ns::String(note.guid.value_or("")));
    // The sum is 64-bit: a note's resources together may pass what 32 bits hold.
    const std::int64_t size = static_cast<std::int64_t>(std::max(0, note.contentLength.value_or(0))) + DXEvernoteTypes::resourcesSize(note);
    // The size is the content length plus the resources: a length of 1200 and resources of 3000
    // give 4200. A missing or negative length counts as 0. The sum is clamped again because the
    // target type is unsigned, and a negative value would turn into a huge one.
    file->setPSizeInBytes(static_cast<ns::UInteger>(std::max<std::int64_t>(0, size)));
    file->setPHumanRedablePath(joined(folder.pHumanRedablePath(), title));
    file->setPCreationDate(dateOf(note.created));
    file->setPModificationDate(dateOf(note.updated));
    // The extras are set only when there is at least one resource, so the absence of the key means
    // that the note brought none.
    if (note.resources && !note.resources->empty()) {
        file->setPExtra(ns::Dictionary{{DXFileExtraKeyEvernoteResources, ns::Id(resourceList(note))}});
    }
    return file;
}

bool DXEvernoteStorageRequest::isENML2(const ns::Data& contents) {
    const std::string_view text = contents.asStringView();
    // `substr` stops at the end of the text, so contents shorter than the prefix, empty ones
    // included, compare unequal without throwing. The match is exact to the byte: a byte order
    // mark in front, or a line break between the XML declaration and the document type, makes the
    // test fail.
    if (text.substr(0, cDXEvernoteENML2Prefix.size()) != cDXEvernoteENML2Prefix) return false;
    // Only the beginning is tested, but the whole must be UTF-8 text.
    return ns::String::stringWithData_encoding(contents, ns::UTF8StringEncoding).has_value();
}

// ---- one operation -----------------------------------------------------------------------------

void DXEvernoteStorageRequest::createNoteStore() {
    pNoteStore_ = pStorage_->session()->createNoteStore();
}

// Every operation that calls the service passes through here first, because the code after it uses
// `pNoteStore_` without testing it. On false the caller must return at once: the completion has
// been handed on already. A second call would replace both the completion and the store, so a
// request carries one operation at a time.
bool DXEvernoteStorageRequest::begin(Completion completion) {
    completion_ = std::move(completion);
    createNoteStore();
    if (pNoteStore_) return true;
    finishLater(ns::Id(), NSError_Additions::storageNotOpenErrorWithStorage(*pStorage_), std::move(completion_));
    return false;
}

void DXEvernoteStorageRequest::finishWithOutput_andError(const ns::Id& output, const ns::ErrorPtr& error) {
    // The completion is moved out and the member cleared before the call, so a second arrival here
    // finds nothing to run and the caller hears of the end at most once.
    Completion completion = std::move(completion_);
    completion_ = nullptr;
    if (completion) completion(self(), output, error);
    destroyNoteStore();
}

// Takes the completion as an argument because the content checks run before `begin`, when
// `completion_` is not yet set. Delivery goes through the main queue, so the caller's method
// returns before its completion runs, as it would with a real call.
void DXEvernoteStorageRequest::finishLater(const ns::Id& output, const ns::ErrorPtr& error, Completion completion) {
    completion_ = nullptr;
    destroyNoteStore();
    deliverOnMainQueue(output, error, std::move(completion));
}

// The callback holds the request weakly, so a pending call does not keep it alive: whoever starts
// an operation must hold the request until the completion has run. The blocks passed as `next`
// capture a weak pointer too, since a strong one would undo this.
template <typename T>
DXEvernoteNoteStore::Callback<T> DXEvernoteStorageRequest::then(ns::Block<void(DXEvernoteNoteStorePtr, T)> next, ns::Id outputOnError) {
    std::weak_ptr<DXEvernoteStorageRequest> weak = self();
    return [weak, next = std::move(next), outputOnError](T value, ns::ErrorPtr error) {
        auto request = weak.lock();
        if (!request) return;  // released: a late answer is dropped
        // The error is tested before the cancelled flag. The other way round, the failure of a
        // cancelled call would be swallowed and the completion would never run.
        if (error) return request->finishWithOutput_andError(outputOnError, error);
        if (request->cancelled_ || !request->pNoteStore_) return;
        // `next` receives its own shared pointer to the store, so a follow-up call uses the same
        // store, which also stays alive while `next` runs even if the request drops its own
        // pointer.
        next(request->pNoteStore_, std::move(value));
    };
}

void DXEvernoteStorageRequest::cancel() {
    // The flag is set first, so that an answer arriving while the store cancels already finds it.
    // The store is moved into a local, which keeps it alive through its own `cancel` even if a
    // callback ends the operation. Nothing sets the flag back, so a later operation needs a new
    // request.
    cancelled_ = true;
    if (auto store = std::move(pNoteStore_)) store->cancel();
    pNoteStore_ = nullptr;
}

// First step of loading info, uploading, renaming and moving; it needs a successful `begin`. The
// service still returns a note that lies in the trash, with `deleted` set, so that case is turned
// into an error here. Errors and trashed notes finish the operation at this point, and `next` sees
// only a live note.
void DXEvernoteStorageRequest::readMetadata(const DXFilePtr& file, ns::Block<void(DXEvernoteNoteStorePtr, DXEvernoteNote)> next) {
    std::weak_ptr<DXEvernoteStorageRequest> weak = self();
    pNoteStore_->getNote(guidOf(*file), false, false, false, false,
                         then<DXEvernoteNote>([weak, file, next](DXEvernoteNoteStorePtr store, DXEvernoteNote note) {
                             auto request = weak.lock();
                             if (!request) return;
                             if (note.deleted) {
                                 return request->finishWithOutput_andError(ns::Id(), NSError_Additions::fileDoesNotExistErrorWithFile(*file));
                             }
                             next(std::move(store), std::move(note));
                         }));
}

// ---- listing -------------------------------------------------------------------------------------

void DXEvernoteStorageRequest::listFolder_withCompletion(const DXFolderPtr& folder, Completion completion) {
    if (!begin(std::move(completion))) return;
    // An empty path means the root, since every notebook is addressed by its guid. The root lists
    // notebooks as folders; any other folder is taken for a notebook and lists notes.
    if (folder->pPath().value_or(ns::String()).isEmpty()) {
        pNoteStore_->listNotebooks(then<std::vector<DXEvernoteNotebook>>(
            [weak = std::weak_ptr(self()), folder](DXEvernoteNoteStorePtr, std::vector<DXEvernoteNotebook> notebooks) {
                auto request = weak.lock();
                if (!request) return;
                ns::Array folders;
                for (const DXEvernoteNotebook& notebook : notebooks) {
                    auto child = std::make_shared<DXFolder>();
                    const ns::String name(notebook.name.value_or(""));
                    child->setPStorageType(DXStorageTypeEvernote);
                    child->setPName(name);
                    child->setPPath(ns::String(notebook.guid.value_or("")));
                    child->setPHumanRedablePath(joined(folder->pHumanRedablePath(), name));
                    folders.push_back(ns::Id(child));
                }
                request->finishWithOutput_andError(ns::Id(folders), nullptr);
            }));
        return;
    }
    // The filter stays the same for all pages. A fixed order is needed because each page is
    // addressed by an offset into the sorted result; `inactive` set to false asks for notes
    // outside the trash.
    DXEvernoteNoteFilter filter;
    filter.order = DXEvernoteTypes::cNoteSortOrderTitle;
    filter.ascending = true;
    filter.notebookGuid = guidOf(*folder);
    filter.inactive = false;
    fetchNotesFromFolder_withFilter_andOffset_intoArray_completion(folder, filter, 0, std::make_shared<ns::Array>());
}

// Fetches one page, appends it to the shared array and calls itself for the next. The completion
// gets the array only after the last page; an error on a later page ends the operation without the
// notes gathered so far.
void DXEvernoteStorageRequest::fetchNotesFromFolder_withFilter_andOffset_intoArray_completion(const DXFolderPtr& folder,
                                                                                             const DXEvernoteNoteFilter& filter,
                                                                                             std::int32_t offset,
                                                                                             std::shared_ptr<ns::Array> array) {
    std::weak_ptr<DXEvernoteStorageRequest> weak = self();
    pNoteStore_->findNotes(filter, offset, cMaxNotes,
                           then<DXEvernoteNoteList>([weak, folder, filter, array](DXEvernoteNoteStorePtr, DXEvernoteNoteList page) {
                               auto request = weak.lock();
                               if (!request) return;
                               for (const DXEvernoteNote& note : page.notes) array->push_back(ns::Id(fileForNote_inFolder(note, *folder)));
                               const auto count = static_cast<std::int64_t>(array->count());
                               // The next offset is the number of notes received, not a multiple
                               // of `cMaxNotes`, because the service may return fewer than asked.
                               // With a total of 600 and pages of 250 the offsets are 0, 250 and
                               // 500. An empty page must end the loop: the count would not grow,
                               // and the same offset would be asked for again without end.
                               if (count < page.totalNotes && !page.notes.empty()) {
                                   return request->fetchNotesFromFolder_withFilter_andOffset_intoArray_completion(
                                       folder, filter, static_cast<std::int32_t>(count), array);
                               }
                               request->finishWithOutput_andError(ns::Id(*array), nullptr);
                           }));
}

// ---- reading ---------------------------------------------------------------------------------------

void DXEvernoteStorageRequest::loadInfoForFile_withCompletion(const DXFilePtr& file, Completion completion) {
    if (!begin(std::move(completion))) return;
    std::weak_ptr<DXEvernoteStorageRequest> weak = self();
    readMetadata(file, [weak, file](DXEvernoteNoteStorePtr, DXEvernoteNote note) {
        auto request = weak.lock();
        if (!request) return;
        // The result is a new object and the file passed in stays unchanged; it only lends its
        // parent display path. Size and resource extras are not filled in here.
        auto loaded = std::make_shared<DXFile>();
        const ns::String title(note.title.value_or(""));
        loaded->setPStorageType(DXStorageTypeEvernote);
        loaded->setPName(title);
        loaded->setPHumanRedablePath(displayParent(*file).stringByAppendingPathComponent(title));
        takeNoteFields(*loaded, note);
        request->finishWithOutput_andError(ns::Id(loaded), nullptr);
    });
}

void DXEvernoteStorageRequest::downloadContentsForFile_withCompletion(const DXFilePtr& file, Completion completion) {
    if (!begin(std::move(completion))) return;
    std::weak_ptr<DXEvernoteStorageRequest> weak = self();
    // Asks for the contents and the resource data in a single call instead of going through
    // `readMetadata`, so the trash test is repeated below.
    pNoteStore_->getNote(guidOf(*file), true, true, true, true, then<DXEvernoteNote>([weak, file](DXEvernoteNoteStorePtr, DXEvernoteNote note) {
                             auto request = weak.lock();
                             if (!request) return;
                             if (note.deleted) {
                                 return request->finishWithOutput_andError(ns::Id(), NSError_Additions::fileDoesNotExistErrorWithFile(*file));
                             }
                             if (note.resources && !note.resources->empty()) {
                                 // The resources travel on the caller's own file object, while the
                                 // output is only the text. They are set before the completion
                                 // runs, so it can already read them there.
                                 file->setPExtra(ns::Dictionary{{DXFileExtraKeyEvernoteResources, ns::Id(resourceList(note))}});
                             }
                             request->finishWithOutput_andError(ns::Id(ns::Data::fromString(note.content.value_or(""))), nullptr);
                         }));
}

// ---- writing ----------------------------------------------------------------------------------------

void DXEvernoteStorageRequest::uploadContents_forFile_withCompletion(const ns::Data& contents, const DXFilePtr& file, Completion completion) {
    if (!isENML2(contents)) {
        return finishLater(ns::Id(), NSError_Additions::dockraErrorWithCode_andMessage(DXErrorCodeOperationNotSupported, "This is no ENML2!"),
                           std::move(completion));
    }
    if (!begin(std::move(completion))) return;
    std::weak_ptr<DXEvernoteStorageRequest> weak = self();
    readMetadata(file, [weak, file, contents](DXEvernoteNoteStorePtr store, DXEvernoteNote onServer) {
        auto request = weak.lock();
        if (!request) return;
        // The note changed on the server since the file was read: nothing is overwritten.
        const auto known = file->pModificationDate();
        // The date is held in seconds as floating point, so multiplying back may give a value just
        // under the whole millisecond, such as 122.9999 for 123. Rounding makes it 123 again,
        // where cutting off would report a change that never happened. If either date is missing,
        // the comparison is skipped and the upload goes on.
        if (known && onServer.updated && std::llround(known->timeIntervalSince1970() * 1000.0) != *onServer.updated) {
            return request->finishWithOutput_andError(
                ns::Id(), NSError_Additions::dockraErrorWithCode_andMessageFormat(DXErrorCodeWriteFailed, "File changed on the server: %@",
                                                                                  file->pHumanRedablePath().value_or(ns::String())));
        }
        // Sends a new note with guid, title and contents instead of the one just read, which
        // served only for the checks. The title is the file's current name.
        DXEvernoteNote note;
        note.guid = guidOf(*file);
        note.title = file->pName().value_or(ns::String()).UTF8String();
        setContent(note, contents);
        store->updateNote(note, request->then<DXEvernoteNote>([weak, file](DXEvernoteNoteStorePtr, DXEvernoteNote updated) {
            auto current = weak.lock();
            if (!current) return;
            const ns::String title(updated.title.value_or(""));
            file->setPName(title);
            file->setPHumanRedablePath(displayParent(*file).stringByAppendingPathComponent(title));
            // Takes over the new modification date from the answer. Without this the file would
            // keep the date from before the upload, and the next upload of the same object would
            // be refused as changed on the server.
            takeNoteFields(*file, updated);
            current->finishWithOutput_andError(ns::Id(file), nullptr);
        }));
    });
}

void DXEvernoteStorageRequest::createFileWithName_andData_inFolder_withCompletion(const ns::String& name, const ns::Data& contents,
                                                                                 const DXFolderPtr& folder, Completion completion) {
    if (!isENML2(contents)) {
        return finishLater(ns::Id(), NSError_Additions::dockraErrorWithCode_andMessage(DXErrorCodeOperationNotSupported, "This is no ENML2!"),
                           std::move(completion));
    }
    if (!begin(std::move(completion))) return;
    DXEvernoteNote note;
    note.title = name.UTF8String();
    setContent(note, contents);
    note.notebookGuid = guidOf(*folder);
    std::weak_ptr<DXEvernoteStorageRequest> weak = self();
    pNoteStore_->createNote(note, then<DXEvernoteNote>([weak, folder, name](DXEvernoteNoteStorePtr, DXEvernoteNote created) {
                                auto request = weak.lock();
                                if (!request) return;
                                DXFilePtr file = fileForNote_inFolder(created, *folder);
                                // The display path was built from the title the service returned;
                                // only the name is set to the one asked for.
                                file->setPName(name);
                                request->finishWithOutput_andError(ns::Id(file), nullptr);
                            }));
}

// The service moves a deleted note to its trash, which is why reads test `deleted`. The last
// argument of `then` is the output for the error case, here the same file as on success; the
// number in the answer is not used.
void DXEvernoteStorageRequest::deleteFile_withCompletion(const DXFilePtr& file, Completion completion) {
    if (!begin(std::move(completion))) return;
    std::weak_ptr<DXEvernoteStorageRequest> weak = self();
    // The file is the output also when the deletion failed; the item layer tests the error first.
    pNoteStore_->deleteNote(guidOf(*file), then<std::int32_t>(
                                               [weak, file](DXEvernoteNoteStorePtr, std::int32_t) {
                                                   if (auto request = weak.lock()) request->finishWithOutput_andError(ns::Id(file), nullptr);
                                               },
                                               ns::Id(file)));
}

void DXEvernoteStorageRequest::renameFile_to_withCompletion(const DXFilePtr& file, const ns::String& name, Completion completion) {
    if (!begin(std::move(completion))) return;
    std::weak_ptr<DXEvernoteStorageRequest> weak = self();
    readMetadata(file, [weak, file, name](DXEvernoteNoteStorePtr store, DXEvernoteNote note) {
        auto request = weak.lock();
        if (!request) return;
        // The note just read is sent back with only its title changed, so its other metadata goes
        // back as it came. The contents were not fetched and stay unset.
        note.title = name.UTF8String();
        store->updateNote(note, request->then<DXEvernoteNote>([weak, file, name](DXEvernoteNoteStorePtr, DXEvernoteNote) {
            auto current = weak.lock();
            if (!current) return;
            // The caller's file is changed only after the service has accepted the new name, so a
            // failed rename leaves it as it was.
            file->setPName(name);
            file->setPHumanRedablePath(displayParent(*file).stringByAppendingPathComponent(name));
            current->finishWithOutput_andError(ns::Id(file), nullptr);
        }));
    });
}

void DXEvernoteStorageRequest::copyFile_toFolder_withName_completion(const DXFilePtr& file, const DXFolderPtr& folder, const ns::String& name,
                                                                     Completion completion) {
    if (!begin(std::move(completion))) return;
    std::weak_ptr<DXEvernoteStorageRequest> weak = self();
    pNoteStore_->copyNote(guidOf(*file), guidOf(*folder), then<DXEvernoteNote>([weak, file, folder, name](DXEvernoteNoteStorePtr store, DXEvernoteNote copy) {
                              auto request = weak.lock();
                              if (!request) return;
                              // `copyNote` takes no title, so a copy under another name needs a
                              // second call. Copying "Plan" as "Plan" ends here after one call;
                              // "Plan" as "Plan 2" goes on to the update. If that update fails,
                              // the completion gets the error although the copy already exists on
                              // the server.
                              if (file->pName().value_or(ns::String()) == name) {
                                  return request->finishWithOutput_andError(ns::Id(fileForNote_inFolder(copy, *folder)), nullptr);
                              }
                              DXEvernoteNote renamed;
                              renamed.guid = copy.guid;
                              renamed.title = name.UTF8String();
                              store->updateNote(renamed, request->then<DXEvernoteNote>([weak, folder](DXEvernoteNoteStorePtr, DXEvernoteNote updated) {
                                  if (auto current = weak.lock()) current->finishWithOutput_andError(ns::Id(fileForNote_inFolder(updated, *folder)), nullptr);
                              }));
                          }));
}

// Title and notebook change in one update, so there is no state in which the note is moved but not
// yet renamed. The output is a new file placed under the target folder; the object passed in keeps
// its old values.
void DXEvernoteStorageRequest::moveFile_toFolder_withName_completion(const DXFilePtr& file, const DXFolderPtr& folder, const ns::String& name,
                                                                     Completion completion) {
    if (!begin(std::move(completion))) return;
    std::weak_ptr<DXEvernoteStorageRequest> weak = self();
    readMetadata(file, [weak, folder, name](DXEvernoteNoteStorePtr store, DXEvernoteNote note) {
        auto request = weak.lock();
        if (!request) return;
        note.title = name.UTF8String();
        note.notebookGuid = guidOf(*folder);
        store->updateNote(note, request->then<DXEvernoteNote>([weak, folder](DXEvernoteNoteStorePtr, DXEvernoteNote moved) {
            if (auto current = weak.lock()) current->finishWithOutput_andError(ns::Id(fileForNote_inFolder(moved, *folder)), nullptr);
        }));
    });
}

// ---- notebooks ----------------------------------------------------------------------------------------

void DXEvernoteStorageRequest::createFolderWithName_inFolder_withCompletion(const ns::String& name, const DXFolderPtr& folder,
                                                                           Completion completion) {
    if (!begin(std::move(completion))) return;
    DXEvernoteNotebook notebook;
    notebook.name = name.UTF8String();
    std::weak_ptr<DXEvernoteStorageRequest> weak = self();
    // Notebooks are always top-level; the folder given only places the new one's display path.
    pNoteStore_->createNotebook(notebook, then<DXEvernoteNotebook>([weak, folder, name](DXEvernoteNoteStorePtr, DXEvernoteNotebook created) {
                                    auto request = weak.lock();
                                    if (!request) return;
                                    auto child = std::make_shared<DXFolder>();
                                    // The name the service returns wins over the one asked for,
                                    // which only fills in when the answer has none. Name and
                                    // display path both use it, so they agree.
                                    const ns::String shown(created.name.value_or(name.UTF8String()));
                                    child->setPStorageType(DXStorageTypeEvernote);
                                    child->setPName(shown);
                                    child->setPPath(ns::String(created.guid.value_or("")));
                                    child->setPHumanRedablePath(joined(folder->pHumanRedablePath(), shown));
                                    request->finishWithOutput_andError(ns::Id(child), nullptr);
                                }));
}

// Notebook deletion is refused before any store is made, so the answer is the same whether or not
// the session is signed in. The folder itself is not looked at.
void DXEvernoteStorageRequest::deleteFolder_withCompletion(const DXFolderPtr&, Completion completion) {
    finishLater(ns::Id(), NSError_Additions::operationNotSupportedErrorWithStorage(*pStorage_), std::move(completion));
}

void DXEvernoteStorageRequest::renameFolder_to_withCompletion(const DXFolderPtr& folder, const ns::String& name, Completion completion) {
    if (!begin(std::move(completion))) return;
    DXEvernoteNotebook notebook;
    notebook.guid = guidOf(*folder);
    notebook.name = name.UTF8String();
    std::weak_ptr<DXEvernoteStorageRequest> weak = self();
    // The answer is a number and not a notebook, so the name asked for is written to the folder,
    // and only after success. Only this folder object is updated: files listed from it earlier
    // keep display paths with the old name.
    pNoteStore_->updateNotebook(notebook, then<std::int32_t>([weak, folder, name](DXEvernoteNoteStorePtr, std::int32_t) {
                                    auto request = weak.lock();
                                    if (!request) return;
                                    folder->setPName(name);
                                    folder->setPHumanRedablePath(displayParent(*folder).stringByAppendingPathComponent(name));
                                    request->finishWithOutput_andError(ns::Id(folder), nullptr);
                                }));
}
