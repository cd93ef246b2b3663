// The note service's NoteStore and UserStore calls over HTTP POST in the
// Thrift binary protocol (Content-Type application/x-thrift). Every call
// carries the auth token as its first argument. Answers arrive on the main
// thread: the decoded result, or an error of DXEvernoteClientErrorDomain:
//   -3000 the service could not be reached, or answered with another status than 200
//   -3001 the reply cannot be read (truncated, lying lengths, wrong types …)
//   -3002 EDAMNotFoundException (the identifier in the message)
//   1 … 99 the EDAMErrorCode of an EDAMUserException or EDAMSystemException
// Replies are read only up to 64 MiB. The token is never logged.
//
// Example:
//   auto store = std::make_shared<DXEvernoteNoteStore>(noteStoreUrl, token, settings);
//   store->listNotebooks([](std::vector<DXEvernoteNotebook> notebooks, ns::ErrorPtr error) { … });
//   store->cancel();   // the call in flight fails with the transport's cancel error
#pragma once

#include "Dockra/Services/Evernote/DXEvernoteTypes.hpp"
#include "Platform/Foundation/Values/Block.hpp"
#include "Platform/Foundation/Values/Error.hpp"
#include "Platform/Net/URLSession.hpp"
#include "Platform/Security/SecretData.hpp"

#include <memory>
#include <string>
#include <vector>

inline const ns::String DXEvernoteClientErrorDomain = u"app.velmora.dockra.evernote";

enum DXEvernoteClientErrorCode : ns::Integer {
    DXEvernoteClientErrorCancelled = -2998,   // the user cancelled the sign-in
    DXEvernoteClientErrorTransport = -3000,
    DXEvernoteClientErrorUnreadable = -3001,
    DXEvernoteClientErrorNotFound = -3002,
};

struct DXEvernoteClientSettings {
    std::string caFile;  // PEM roots to trust instead of the system's
    // Replies are held in memory whole; a note with its resources' data is the largest.
    std::int64_t maximumReplyLength = 64ll << 20;
};

// Reads a call's reply: the message header, then the result struct, whose
// field 0 is read by `readSuccess` and fields 1 to 3 are the exceptions.
// Nil on success; the error otherwise. Exposed for the fuzz target.
ns::ErrorPtr DXEvernoteReadReply(std::string_view body, std::string_view method,
                                 const ns::Block<bool(DXThriftReader&, const DXThriftField&)>& readSuccess);

class DXEvernoteNoteStore : public std::enable_shared_from_this<DXEvernoteNoteStore> {
public:
    template <typename T>
    using Callback = ns::Block<void(T result, ns::ErrorPtr error)>;

    DXEvernoteNoteStore(std::string url, sec::SecretData token, const DXEvernoteClientSettings& settings);
    ~DXEvernoteNoteStore();

    void listNotebooks(Callback<std::vector<DXEvernoteNotebook>> callback);
    void findNotes(const DXEvernoteNoteFilter& filter, std::int32_t offset, std::int32_t maxNotes, Callback<DXEvernoteNoteList> callback);
    void getNote(const std::string& guid, bool withContent, bool withResourcesData, bool withResourcesRecognition,
                 bool withResourcesAlternateData, Callback<DXEvernoteNote> callback);
    void updateNote(const DXEvernoteNote& note, Callback<DXEvernoteNote> callback);
    void createNote(const DXEvernoteNote& note, Callback<DXEvernoteNote> callback);
    void createNotebook(const DXEvernoteNotebook& notebook, Callback<DXEvernoteNotebook> callback);
    void updateNotebook(const DXEvernoteNotebook& notebook, Callback<std::int32_t> callback);
    void deleteNote(const std::string& guid, Callback<std::int32_t> callback);
    void copyNote(const std::string& guid, const std::string& toNotebookGuid, Callback<DXEvernoteNote> callback);

    // UserStore.getNoteStoreUrl at <host>/edam/user.
    static void getNoteStoreUrl(const std::string& host, const sec::SecretData& token, const DXEvernoteClientSettings& settings,
                                Callback<std::string> callback);

    // Cancels the call in flight; its callback still runs, with the transport's error.
    void cancel();
    const std::string& url() const { return url_; }

private:
    using Arguments = ns::Block<void(DXThriftWriter&)>;
    using Reader = ns::Block<bool(DXThriftReader&, const DXThriftField&)>;
    void call(const std::string& method, Arguments arguments, Reader readSuccess, ns::Block<void(ns::ErrorPtr)> done);

    std::string url_;
    sec::SecretData token_;
    std::shared_ptr<ns::URLSession> session_;
    ns::URLSessionTaskPtr task_;
    std::int32_t sequenceId_ = 0;
};

using DXEvernoteNoteStorePtr = std::shared_ptr<DXEvernoteNoteStore>;
