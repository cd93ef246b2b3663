// The NoteStore calls: argument structs out, result structs in.
#include "Dockra/Services/Evernote/DXEvernoteNoteStore.hpp"

#include "Platform/Foundation/Values/Format.hpp"

namespace {

using T = DXThriftType;

// Every error made in this code goes through here, so callers can count on one domain and tell
// failures apart by code alone.
ns::ErrorPtr clientError(ns::Integer code, const std::string& text) {
    return ns::Error::errorWithDomain_code_message(DXEvernoteClientErrorDomain, code, ns::String(text));
}

// Turns an exception the service sent into an error. NotFound returns early because it has its own
// client code and only its text matters. For the others the service's number goes into the text as
// well, so a User exception with errorCode 150 keeps "(error 150)" in its message although its
// code becomes DXEvernoteClientErrorUnreadable.
ns::ErrorPtr errorForException(const DXEvernoteException& exception) {
    using Kind = DXEvernoteException::Kind;
    if (exception.kind == Kind::NotFound) {
        return clientError(DXEvernoteClientErrorNotFound, "Evernote: not found: " + exception.text);
    }
    std::string text = exception.kind == Kind::User ? "Evernote refused the call (error " : "Evernote failed (error ";
    text += std::to_string(exception.errorCode) + ")";
    if (!exception.text.empty()) text += ": " + exception.text;
    // Added only when the service named a wait: a System exception with code 19, no text and a
    // duration of 30 reads "Evernote failed (error 19); try again in 30 s".
    if (exception.rateLimitDuration) text += "; try again in " + std::to_string(*exception.rateLimitDuration) + " s";
    // Codes outside EDAM's small range would collide with the client's own.
    const ns::Integer code = exception.errorCode > 0 && exception.errorCode < 100 ? static_cast<ns::Integer>(exception.errorCode) : static_cast<ns::Integer>(DXEvernoteClientErrorUnreadable);
    return clientError(code, text);
}

std::shared_ptr<ns::URLSession> makeSession(const DXEvernoteClientSettings& settings) {
    ns::URLSessionConfiguration configuration;
    configuration.caFile = settings.caFile;
    // Completions run on the main queue, which is what lets the public methods call back on the
    // main thread without a hop of their own.
    configuration.completionQueue = ns::URLSessionCompletionQueue::Main;
    configuration.maximumBodyLength = settings.maximumReplyLength;
    // The request body holds the auth token, so it must not be sent on to an address the reply
    // names. A redirect is not followed and fails the status check in post().
    configuration.redirects = ns::URLSessionRedirects::None;
    return std::make_shared<ns::URLSession>(configuration);
}

// Expects an address that parses; post() checks that before it calls this.
ns::URLRequest thriftRequest(const std::string& url, std::string body) {
    ns::URLRequest request(ns::URL::URLWithString(ns::String(url)));
    request.setHTTPMethod("POST");
    request.setValue_forHTTPHeaderField("application/x-thrift", "Content-Type");
    request.setValue_forHTTPHeaderField("application/x-thrift", "Accept");
    request.setHTTPBody(ns::Data::fromString(body));
    return request;
}

// Posts one call and reads its reply; `done` gets nil or the error.
ns::URLSessionTaskPtr post(ns::URLSession& session, const std::string& url, std::string body, std::string method,
                           ns::Block<bool(DXThriftReader&, const DXThriftField&)> readSuccess, ns::Block<void(ns::ErrorPtr)> done) {
    ns::URLSessionTaskPtr task;
    // This failure is reported at once: `done` runs before post() returns, so a caller's callback
    // can run inside the very method that started the call. The other outcomes come through the
    // completion handler.
    if (!ns::URL::URLWithString(ns::String(url))) {
        done(clientError(DXEvernoteClientErrorTransport, "Evernote: the note store address is no URL"));
        return nullptr;
    }
    task = session.dataTaskWithRequest_completionHandler(
        thriftRequest(url, std::move(body)),
        [method = std::move(method), readSuccess = std::move(readSuccess), done = std::move(done)](
            std::optional<ns::Data> data, ns::HTTPURLResponsePtr response, ns::ErrorPtr error) {
            // A cancelled task ends here too. Whatever the transport's own code was, it becomes
            // DXEvernoteClientErrorTransport and only its description is kept.
            if (error || !response) {
                const std::string why = error ? error->localizedDescription().UTF8String() : std::string("no answer");
                return done(clientError(DXEvernoteClientErrorTransport, "Evernote could not be reached: " + why));
            }
            // The body of any other status is not parsed; only the number reaches the caller.
            if (response->statusCode() != 200) {
                return done(clientError(DXEvernoteClientErrorTransport, "Evernote answered HTTP " + std::to_string(response->statusCode())));
            }
            // A 200 without data is handed on as an empty view, so the reader judges it like any
            // other body.
            done(DXEvernoteReadReply(data ? data->asStringView() : std::string_view(), method, readSuccess));
        });
    task->resume();
    return task;
}

}  // namespace

// Decodes in a fixed order: message header, method name, message type, then the result struct.
// Field 0 goes to `readSuccess`, which must check the field's type itself and return true only
// once the value is read whole. Nothing is returned until the struct has ended or the reader has
// failed, so a reply that breaks after a good field 0 still counts as unreadable.
ns::ErrorPtr DXEvernoteReadReply(std::string_view body, std::string_view method,
                                 const ns::Block<bool(DXThriftReader&, const DXThriftField&)>& readSuccess) {
    DXThriftReader in(body);
    auto message = in.readMessageBegin();
    auto unreadable = [&](const std::string& why) {
        return clientError(DXEvernoteClientErrorUnreadable, "Evernote's reply cannot be read: " + why);
    };
    if (!message) return unreadable(in.reason());
    // Checked before the type, so an exception message that names another method is not taken for
    // this call's failure.
    if (message->name != method) return unreadable("it answers another call");
    if (message->type == DXThriftMessageType::Exception) {
        // The protocol's own exception: 1 message, 2 type.
        std::string text;
        if (in.enterStruct()) {
            while (auto field = in.readFieldBegin()) {
                // Needs both the number and the type to match; anything else, the exception's type
                // number included, is skipped so that the next field header is read from the right
                // place.
                if (field->id == 1 && field->type == T::String) text = in.readString();
                else in.skip(field->type);
            }
        }
        // The loop also ends when reading breaks down, so this tells a cut-off struct from one
        // that ended properly.
        if (in.failed()) return unreadable(in.reason());
        return clientError(DXEvernoteClientErrorUnreadable, "Evernote could not run the call: " + text);
    }
    if (message->type != DXThriftMessageType::Reply) return unreadable("it is no reply");
    // Both outcomes are noted first and judged after the loop. If a reply carries a result and an
    // exception, the exception wins.
    bool succeeded = false;
    std::optional<DXEvernoteException> exception;
    if (in.enterStruct()) {
        while (auto field = in.readFieldBegin()) {
            using Kind = DXEvernoteException::Kind;
            if (field->id == 0) {
                succeeded = readSuccess(in, *field);
            } else if (field->id >= 1 && field->id <= 3) {
                // A wrong type is recorded in the reader and not returned, hence the check on the
                // next line; without it readException would take other bytes for a struct.
                in.expectType(*field, T::Struct);
                if (in.failed()) break;
                // The field number alone decides the kind: 1 is User, 2 is System, and 3, the only
                // one left in this branch, is NotFound.
                const Kind kind = field->id == 1 ? Kind::User : field->id == 2 ? Kind::System : Kind::NotFound;
                exception = DXEvernoteTypes::readException(in, kind);
            } else {
                // An unknown field must still be consumed, or its bytes would be read as the next
                // field header.
                in.skip(field->type);
            }
            if (in.failed()) break;
        }
    }
    // Comes before the exception, as an exception read from broken bytes may be only half filled.
    if (in.failed()) return unreadable(in.reason());
    if (exception) return errorForException(*exception);
    // Reached by a well-formed struct without field 0 or an exception, for example one that holds
    // nothing but its stop byte.
    if (!succeeded) return unreadable("it holds no result");
    return nullptr;
}

DXEvernoteNoteStore::DXEvernoteNoteStore(std::string url, sec::SecretData token, const DXEvernoteClientSettings& settings)
    : url_(std::move(url)), token_(std::move(token)), session_(makeSession(settings)) {}

// Dropping the store ends its latest call. The completion does not use the store, so it can still
// run afterwards.
DXEvernoteNoteStore::~DXEvernoteNoteStore() { cancel(); }

// Acts on the latest call only, since each new call replaces `task_`. The handle is not cleared
// when a call completes, so this can also reach a task that has already finished.
void DXEvernoteNoteStore::cancel() {
    if (auto task = std::move(task_)) task->cancel();
    task_ = nullptr;
}

// The path shared by all calls. It writes the message header, the token as field 1, whatever
// `arguments` adds, and the stop, then posts the bytes. `readSuccess` fills a slot while the reply
// is decoded, and `done` runs after it with nil or the error.
void DXEvernoteNoteStore::call(const std::string& method, Arguments arguments, Reader readSuccess, ns::Block<void(ns::ErrorPtr)> done) {
    DXThriftWriter out;
    out.writeMessageBegin(method, DXThriftMessageType::Call, ++sequenceId_);
    // Field 1 is taken for every method, so the `arguments` blocks number their own fields from 2.
    out.stringField(1, token_.reveal());
    arguments(out);
    // Closes the argument struct; without the stop the service would look for another field after
    // the last one.
    out.writeFieldStop();
    // The session is kept alive by the call: a store dropped meanwhile still ends its call.
    task_ = post(*session_, url_, out.take(), method, std::move(readSuccess), [session = session_, done = std::move(done)](ns::ErrorPtr error) {
        // Naming `session` in the capture is enough to hold it until this block is destroyed.
        done(std::move(error));
    });
}

namespace {

// Holds a result between two blocks that run after the public method has returned: the reader that
// fills it and the one that delivers it. `value{}` makes a number start at 0.
template <typename Value>
struct Slot {
    Value value{};
};

// A struct result read into the slot.
template <typename Value>
ns::Block<bool(DXThriftReader&, const DXThriftField&)> structResult(std::shared_ptr<Slot<Value>> slot, Value (*read)(DXThriftReader&)) {
    return [slot, read](DXThriftReader& in, const DXThriftField& field) {
        in.expectType(field, T::Struct);
        // Stops before `read`, which would otherwise decode a field of another type as a struct.
        if (in.failed()) return false;
        slot->value = read(in);
        return !in.failed();
    };
}

// The last step of a call. On an error the caller gets an empty Value and not the slot's, because
// a reader that failed midway may have left a partial result there.
template <typename Value>
ns::Block<void(ns::ErrorPtr)> deliver(std::shared_ptr<Slot<Value>> slot, DXEvernoteNoteStore::Callback<Value> callback) {
    return [slot, callback = std::move(callback)](ns::ErrorPtr error) {
        if (error) return callback(Value{}, std::move(error));
        // Moves the value out, so the slot is spent after one delivery.
        callback(std::move(slot->value), nullptr);
    };
}

// Needs no early return: failed() is asked last and still sees a type mismatch, and deliver() then
// ignores what was put in the slot.
ns::Block<bool(DXThriftReader&, const DXThriftField&)> i32Result(std::shared_ptr<Slot<std::int32_t>> slot) {
    return [slot](DXThriftReader& in, const DXThriftField& field) {
        in.expectType(field, T::I32);
        slot->value = in.readI32();
        return !in.failed();
    };
}

}  // namespace

void DXEvernoteNoteStore::listNotebooks(Callback<std::vector<DXEvernoteNotebook>> callback) {
    auto slot = std::make_shared<Slot<std::vector<DXEvernoteNotebook>>>();
    call("listNotebooks", [](DXThriftWriter&) {},
         [slot](DXThriftReader& in, const DXThriftField& field) {
             in.expectType(field, T::List);
             if (in.failed()) return false;
             auto list = in.readListBegin();
             if (!list) return false;
             if (list->first != T::Struct) {
                 // Marks the reader as failed so that the caller gets this reason and not the
                 // vaguer "it holds no result".
                 in.fail("a list has the wrong element type");
                 return false;
             }
             // The count comes from the reply, so the loop also stops at the first failed read: a
             // count of 1,000,000 with two notebooks behind it ends at the third. A count of 0
             // gives an empty list and success.
             for (std::int32_t i = 0; i < list->second && !in.failed(); ++i) slot->value.push_back(DXEvernoteTypes::readNotebook(in));
             return !in.failed();
         },
         deliver(slot, std::move(callback)));
}

// Offset and limit are sent as given, with no range check here. With maxNotes 50, an offset of 50
// asks for the second page.
void DXEvernoteNoteStore::findNotes(const DXEvernoteNoteFilter& filter, std::int32_t offset, std::int32_t maxNotes,
                                    Callback<DXEvernoteNoteList> callback) {
    auto slot = std::make_shared<Slot<DXEvernoteNoteList>>();
    call("findNotes",
         [filter, offset, maxNotes](DXThriftWriter& out) {
             out.writeFieldBegin(T::Struct, 2);
             DXEvernoteTypes::writeNoteFilter(out, filter);
             out.i32Field(3, offset);
             out.i32Field(4, maxNotes);
         },
         structResult(slot, &DXEvernoteTypes::readNoteList), deliver(slot, std::move(callback)));
}

void DXEvernoteNoteStore::getNote(const std::string& guid, bool withContent, bool withResourcesData, bool withResourcesRecognition,
                                  bool withResourcesAlternateData, Callback<DXEvernoteNote> callback) {
    auto slot = std::make_shared<Slot<DXEvernoteNote>>();
    call("getNote",
         [=](DXThriftWriter& out) {
             // Thrift identifies arguments by number, not by name. Swapping two of the flags below
             // would still give a valid request, but one for different data.
             out.stringField(2, guid);
             out.boolField(3, withContent);
             out.boolField(4, withResourcesData);
             out.boolField(5, withResourcesRecognition);
             out.boolField(6, withResourcesAlternateData);
         },
         structResult(slot, &DXEvernoteTypes::readNote), deliver(slot, std::move(callback)));
}

// The callback gets the note decoded from the reply, not the one passed in.
void DXEvernoteNoteStore::updateNote(const DXEvernoteNote& note, Callback<DXEvernoteNote> callback) {
    auto slot = std::make_shared<Slot<DXEvernoteNote>>();
    call("updateNote",
         [note](DXThriftWriter& out) {
             out.writeFieldBegin(T::Struct, 2);
             DXEvernoteTypes::writeNote(out, note);
         },
         structResult(slot, &DXEvernoteTypes::readNote), deliver(slot, std::move(callback)));
}

void DXEvernoteNoteStore::createNote(const DXEvernoteNote& note, Callback<DXEvernoteNote> callback) {
    auto slot = std::make_shared<Slot<DXEvernoteNote>>();
    call("createNote",
         [note](DXThriftWriter& out) {
             out.writeFieldBegin(T::Struct, 2);
             DXEvernoteTypes::writeNote(out, note);
         },
         structResult(slot, &DXEvernoteTypes::readNote), deliver(slot, std::move(callback)));
}

void DXEvernoteNoteStore::createNotebook(const DXEvernoteNotebook& notebook, Callback<DXEvernoteNotebook> callback) {
    auto slot = std::make_shared<Slot<DXEvernoteNotebook>>();
    call("createNotebook",
         [notebook](DXThriftWriter& out) {
             out.writeFieldBegin(T::Struct, 2);
             DXEvernoteTypes::writeNotebook(out, notebook);
         },
         structResult(slot, &DXEvernoteTypes::readNotebook), deliver(slot, std::move(callback)));
}

// Unlike createNotebook, the reply is a plain number. On an error the callback gets 0, so check
// the error before using it.
void DXEvernoteNoteStore::updateNotebook(const DXEvernoteNotebook& notebook, Callback<std::int32_t> callback) {
    auto slot = std::make_shared<Slot<std::int32_t>>();
    call("updateNotebook",
         [notebook](DXThriftWriter& out) {
             out.writeFieldBegin(T::Struct, 2);
             DXEvernoteTypes::writeNotebook(out, notebook);
         },
         i32Result(slot), deliver(slot, std::move(callback)));
}

void DXEvernoteNoteStore::deleteNote(const std::string& guid, Callback<std::int32_t> callback) {
    auto slot = std::make_shared<Slot<std::int32_t>>();
    call("deleteNote", [guid](DXThriftWriter& out) { out.stringField(2, guid); }, i32Result(slot), deliver(slot, std::move(callback)));
}

void DXEvernoteNoteStore::copyNote(const std::string& guid, const std::string& toNotebookGuid, Callback<DXEvernoteNote> callback) {
    auto slot = std::make_shared<Slot<DXEvernoteNote>>();
    call("copyNote",
         [guid, toNotebookGuid](DXThriftWriter& out) {
             // The source note is field 2 and the target notebook field 3; both are plain strings,
             // so a mix-up would not show as a type error.
             out.stringField(2, guid);
             out.stringField(3, toNotebookGuid);
         },
         structResult(slot, &DXEvernoteTypes::readNote), deliver(slot, std::move(callback)));
}

// `host` must come without a trailing slash, as the path is appended as it stands. The completion
// block holds `store`; otherwise the last reference would go when this function returns, and the
// destructor would cancel the call just started.
void DXEvernoteNoteStore::getNoteStoreUrl(const std::string& host, const sec::SecretData& token, const DXEvernoteClientSettings& settings,
                                          Callback<std::string> callback) {
    // A store of its own for the one call, at the user store's address.
    auto store = std::make_shared<DXEvernoteNoteStore>(host + "/edam/user", token, settings);
    auto slot = std::make_shared<Slot<std::string>>();
    store->call("getNoteStoreUrl", [](DXThriftWriter&) {},
                [slot](DXThriftReader& in, const DXThriftField& field) {
                    in.expectType(field, T::String);
                    slot->value = in.readString();
                    return !in.failed();
                },
                [store, slot, callback = std::move(callback)](ns::ErrorPtr error) {
                    // An empty string is a valid Thrift result but useless as an address, so it is
                    // turned into an error here. This check is why deliver() is not used.
                    if (!error && slot->value.empty()) {
                        error = clientError(DXEvernoteClientErrorUnreadable, "Evernote's reply cannot be read: no note store address");
                    }
                    callback(error ? std::string() : slot->value, error);
                });
}
