// The note service fake: state, the generated processors behind HTTP POST, and OAuth 1.0a.
#include "Dockra/Providers/Testing/DXEvernoteFakeServer.hpp"
#include "Dockra/Providers/Testing/DXFakeServerForms.hpp"

#include "NoteStore.h"
#include "UserStore.h"

#include "Platform/Security/Crypto.hpp"
#include "Platform/Security/HmacSha1.hpp"

#include <thrift/protocol/TBinaryProtocol.h>
#include <thrift/transport/TBufferTransports.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>

namespace {

using apache::thrift::protocol::TBinaryProtocol;
using apache::thrift::transport::TMemoryBuffer;

// The fake's clock starts here and moves with the changes, not with real time, so the stamps are
// the same from run to run.
constexpr std::int64_t cFirstTime = 1700000000000;  // milliseconds since 1970
constexpr std::int32_t cInvalidAuth = 8;              // EDAMErrorCode INVALID_AUTH
constexpr std::int32_t cRateLimitReached = 19;

// RFC 3986 encoding, written apart from the client's so a mistake there shows here.
std::string encode(const std::string& text) {
    std::string out;
    char buffer[4];
    // The byte must be unsigned: the two bytes of é then print as %C3%A9, while a negative char
    // would print as eight digits and not fit the buffer of four. A space becomes %20, not a plus
    // sign.
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            std::snprintf(buffer, sizeof buffer, "%%%02X", c);
            out += buffer;
        }
    }
    return out;
}

// A missing field and an empty one look the same to the callers, which treat both as not given.
std::string valueOf(const std::map<std::string, std::string>& fields, const std::string& name) {
    auto found = fields.find(name);
    return found == fields.end() ? std::string() : found->second;
}

}  // namespace

// One object implements both generated interfaces, so the two services share their data and one
// mutex. The service methods lock it and then call enter(). The helpers expect the lock to be held
// and must not take it again, as the mutex is not recursive.
struct DXEvernoteFakeServer::State : fake_edam::NoteStoreIf, fake_edam::UserStoreIf {
    Options options;
    std::string noteStoreUrl;
    mutable std::mutex mutex;
    std::vector<fake_edam::Notebook> notebooks;
    std::vector<StoredNote> notes;
    std::int64_t clock = cFirstTime;
    int counter = 0;
    // 0 means no cap beyond the count the client asks for.
    int pageCap = 0;
    int totalExcess = 0;
    std::optional<int> rateLimit;
    std::optional<std::string> nextAnswer;
    double nextDelay = 0;
    bool decline = false;
    // Method names from both services in the order they arrived, including calls that were then
    // refused.
    std::vector<std::string> calls;
    std::vector<int> offsets;
    int badSignatures = 0;
    // Room for one sign-in at a time: a new first step overwrites the token, its secret, the
    // verifier and the callback. An empty token means none is pending.
    std::string temporaryToken;
    std::string temporarySecret;
    std::string verifier;
    std::string callback;

    // The counter is shared with the temporary tokens and the numbers some calls return, so guids
    // are unique but may skip numbers.
    std::string newGuid() { return "guid-" + std::to_string(++counter); }
    // Each change is one second later than the one before, the first at 1700000001000, so a test
    // can order changes by their stamps.
    std::int64_t tick() { return clock += 1000; }

    // Every call: the token, then a pending fault.
    void enter(const std::string& method, const std::string& token) {
        // Recorded before the checks, so a refused call counts too. The generated processor turns
        // an exception thrown below into the reply.
        calls.push_back(method);
        if (token != options.authToken) {
            fake_edam::EDAMUserException refused;
            refused.errorCode = cInvalidAuth;
            // The __set_ methods also raise the field's __isset flag, without which Thrift leaves
            // an optional field out of the reply.
            refused.__set_parameter("authenticationToken");
            throw refused;
        }
        // Tested after the token, so a call with a bad token doesn't use up a pending limit.
        if (rateLimit) {
            fake_edam::EDAMSystemException limited;
            limited.errorCode = cRateLimitReached;
            limited.__set_message("slow down");
            limited.__set_rateLimitDuration(*rateLimit);
            // Cleared before the throw so that the limit hits one call and the client's retry goes
            // through.
            rateLimit.reset();
            throw limited;
        }
    }
    // Marked noreturn because the look-ups below return references and end with this call, with
    // nothing left to return.
    [[noreturn]] static void notFound(const std::string& what, const std::string& key) {
        fake_edam::EDAMNotFoundException missing;
        missing.__set_identifier(what);
        missing.__set_key(key);
        throw missing;
    }
    // Finds notes in the trash too. The reference leads into the vector, so it must not be used
    // after a push_back, which can move the notes.
    StoredNote& noteWithGuid(const std::string& guid) {
        for (StoredNote& note : notes) {
            if (note.guid == guid) return note;
        }
        notFound("Note.guid", guid);
    }
    fake_edam::Notebook& notebookWithGuid(const std::string& guid) {
        for (fake_edam::Notebook& notebook : notebooks) {
            if (notebook.guid == guid) return notebook;
        }
        notFound("Notebook.guid", guid);
    }
    // Builds the note as the client sees it. The content and the resource bodies are put in only
    // when asked for, while their lengths and hashes are sent either way, so a client can tell
    // what it has not fetched.
    fake_edam::Note wire(const StoredNote& stored, bool withContent, bool withData) const {
        fake_edam::Note note;
        note.__set_guid(stored.guid);
        note.__set_title(stored.title);
        if (withContent) note.__set_content(stored.content);
        note.__set_contentLength(static_cast<std::int32_t>(stored.content.size()));
        note.__set_created(stored.created);
        note.__set_updated(stored.updated);
        if (stored.deleted) note.__set_deleted(*stored.deleted);
        // Follows from the deletion stamp, so the two fields can't disagree.
        note.__set_active(!stored.deleted);
        note.__set_notebookGuid(stored.notebookGuid);
        if (!stored.resources.empty()) {
            std::vector<fake_edam::Resource> resources;
            int index = 0;
            for (const Resource& resource : stored.resources) {
                fake_edam::Resource out;
                // Resource guids come from the note's guid and the position, counted from 1: the
                // first one of "guid-4" is "guid-4-r1". A copied note therefore gets resource
                // guids of its own.
                out.__set_guid(stored.guid + "-r" + std::to_string(++index));
                out.__set_noteGuid(stored.guid);
                out.__set_mime(resource.mime);
                fake_edam::Data data;
                data.__set_size(static_cast<std::int32_t>(resource.body.size()));
                data.__set_bodyHash(sec::sha256Digest(resource.body).substr(0, 16));
                if (withData) data.__set_body(resource.body);
                out.__set_data(data);
                resources.push_back(out);
            }
            note.__set_resources(resources);
        }
        return note;
    }

    // ---- UserStore ----
    void getNoteStoreUrl(std::string& result, const std::string& token) override {
        std::lock_guard lock(mutex);
        enter("getNoteStoreUrl", token);
        result = noteStoreUrl;
    }

    // ---- NoteStore ----
    void listNotebooks(std::vector<fake_edam::Notebook>& result, const std::string& token) override {
        std::lock_guard lock(mutex);
        enter("listNotebooks", token);
        result = notebooks;
    }
    void findNotes(fake_edam::NoteList& result, const std::string& token, const fake_edam::NoteFilter& filter, const int32_t offset,
                   const int32_t maxNotes) override {
        std::lock_guard lock(mutex);
        enter("findNotes", token);
        // Stored after enter(), so a refused call leaves no offset, but before the notebook
        // look-up, so a search in an unknown notebook does.
        offsets.push_back(offset);
        // Called just for the exception it throws when the notebook is unknown.
        if (filter.__isset.notebookGuid) notebookWithGuid(filter.notebookGuid);
        std::vector<const StoredNote*> matching;
        for (const StoredNote& note : notes) {
            if (filter.__isset.notebookGuid && note.notebookGuid != filter.notebookGuid) continue;
            const bool inTrash = note.deleted.has_value();
            // Without the inactive field the search returns live and trashed notes together. False
            // picks the live ones and true the trash.
            if (filter.__isset.inactive && filter.inactive != inTrash) continue;
            matching.push_back(&note);
        }
        if (filter.__isset.order && filter.order == 5) {
            // Titles compare byte by byte, so "Z" comes before "a", and equal titles stay in the
            // order they were added. For any other order value the notes stay in that order too.
            std::stable_sort(matching.begin(), matching.end(), [](const StoredNote* a, const StoredNote* b) { return a->title < b->title; });
            if (filter.__isset.ascending && !filter.ascending) std::reverse(matching.begin(), matching.end());
        }
        int limit = maxNotes;
        if (pageCap > 0) limit = std::min(limit, pageCap);
        result.startIndex = offset;
        // With three matches and an excess of 2 the reply claims five notes, which shows how a
        // client copes when the pages end before the total is reached.
        result.totalNotes = static_cast<std::int32_t>(matching.size()) + totalExcess;
        result.notes.clear();
        // With five matches, offset 3 and limit 10 the page holds the last two. A negative offset
        // starts at 0, and one past the end gives an empty page. The notes carry no content.
        for (std::size_t i = static_cast<std::size_t>(std::max(0, offset)); i < matching.size() && static_cast<int>(result.notes.size()) < limit; ++i) {
            result.notes.push_back(wire(*matching[i], false, false));
        }
    }
    void getNote(fake_edam::Note& result, const std::string& token, const std::string& guid, const bool withContent, const bool withData,
                 const bool, const bool) override {
        std::lock_guard lock(mutex);
        enter("getNote", token);
        result = wire(noteWithGuid(guid), withContent, withData);
    }
    void updateNote(fake_edam::Note& result, const std::string& token, const fake_edam::Note& note) override {
        std::lock_guard lock(mutex);
        enter("updateNote", token);
        StoredNote& stored = noteWithGuid(note.guid);
        // Only the fields the client has set are changed. A title left out keeps its value, while
        // one set to empty clears it.
        if (note.__isset.title) stored.title = note.title;
        if (note.__isset.content) stored.content = note.content;
        if (note.__isset.notebookGuid) stored.notebookGuid = notebookWithGuid(note.notebookGuid).guid;
        stored.updated = tick();
        result = wire(stored, false, false);
    }
    void createNote(fake_edam::Note& result, const std::string& token, const fake_edam::Note& note) override {
        std::lock_guard lock(mutex);
        enter("createNote", token);
        StoredNote stored;
        stored.guid = newGuid();
        stored.title = note.title;
        stored.content = note.content;
        // An unknown notebook throws here, before the note is stored, so a refused call leaves no
        // note behind.
        stored.notebookGuid = notebookWithGuid(note.notebookGuid).guid;
        stored.created = stored.updated = tick();
        notes.push_back(stored);
        result = wire(stored, false, false);
    }
    void createNotebook(fake_edam::Notebook& result, const std::string& token, const fake_edam::Notebook& notebook) override {
        std::lock_guard lock(mutex);
        enter("createNotebook", token);
        // Built afresh from the guid and the name, so other fields the client sent are not stored.
        result = fake_edam::Notebook();
        result.__set_guid(newGuid());
        result.__set_name(notebook.name);
        notebooks.push_back(result);
    }
    int32_t updateNotebook(const std::string& token, const fake_edam::Notebook& notebook) override {
        std::lock_guard lock(mutex);
        enter("updateNotebook", token);
        // The name is the one field taken over, and the notes need no change, as they refer to the
        // notebook by guid.
        notebookWithGuid(notebook.guid).__set_name(notebook.name);
        return ++counter;
    }
    int32_t deleteNote(const std::string& token, const std::string& guid) override {
        std::lock_guard lock(mutex);
        enter("deleteNote", token);
        StoredNote& stored = noteWithGuid(guid);
        // The note stays in the list with a deletion stamp: findNotes shows it as inactive and
        // getNote still returns it.
        stored.deleted = tick();
        return ++counter;
    }
    void copyNote(fake_edam::Note& result, const std::string& token, const std::string& guid, const std::string& toNotebook) override {
        std::lock_guard lock(mutex);
        enter("copyNote", token);
        // Copied by value because the push_back below can move the notes in memory. The content
        // and the resources come along, while guid, notebook and times are replaced.
        StoredNote copy = noteWithGuid(guid);
        copy.guid = newGuid();
        copy.notebookGuid = notebookWithGuid(toNotebook).guid;
        copy.created = copy.updated = tick();
        notes.push_back(copy);
        result = wire(copy, false, false);
    }

    // ---- OAuth 1.0a ----
    bool signatureHolds(const ns::testing::RecordedRequest& request, const std::string& address, const std::string& tokenSecret) {
        auto pairs = DXFakeServerForms::queryFields(request.target);
        const std::string given = valueOf(pairs, "oauth_signature");
        std::vector<std::pair<std::string, std::string>> encoded;
        for (const auto& [name, value] : pairs) {
            // The signature can't be part of the text it signs, so it is left out. The other
            // fields of the query all count.
            if (name != "oauth_signature") encoded.emplace_back(encode(name), encode(value));
        }
        // OAuth wants the pairs sorted by their encoded form, so this has to come after the
        // encoding.
        std::sort(encoded.begin(), encoded.end());
        std::string normalized;
        for (const auto& [name, value] : encoded) normalized += (normalized.empty() ? "" : "&") + name + "=" + value;
        // The normalised fields are encoded a second time here: a space in a value is %20 after
        // the first pass and %2520 in the base text.
        const std::string base = request.method + "&" + encode(address) + "&" + encode(normalized);
        // The "&" in the key stays even when there is no token secret yet, so the first step signs
        // with the consumer secret followed by a bare "&".
        const std::string expected = sec::base64Encoded(sec::hmacSha1(encode(options.consumerSecret) + "&" + encode(tokenSecret), base));
        const bool holds = !given.empty() && given == expected && valueOf(pairs, "oauth_consumer_key") == options.consumerKey &&
                           valueOf(pairs, "oauth_signature_method") == "HMAC-SHA1";
        if (!holds) ++badSignatures;
        return holds;
    }
};

DXEvernoteFakeServer::DXEvernoteFakeServer(Options options) : options_(std::move(options)), state_(std::make_shared<State>()) {
    // The handlers and the service methods reach the options through the state, so it needs its
    // own copy.
    state_->options = options_;
    state_->noteStoreUrl = noteStoreUrl();
    auto state = state_;
    // Both services: the body is one Thrift call, the answer one reply.
    auto serve = [state](std::shared_ptr<apache::thrift::TProcessor> processor) {
        return [state, processor](const ns::testing::RecordedRequest& request) {
            double delay = 0;
            std::optional<std::string> canned;
            {
                std::lock_guard lock(state->mutex);
                // Both faults are taken and reset in one step under the lock, so one request gets
                // them. The lock is let go before the sleep and before the processor runs, whose
                // methods lock the same mutex.
                delay = std::exchange(state->nextDelay, 0);
                canned = std::exchange(state->nextAnswer, std::nullopt);
            }
            if (delay > 0) std::this_thread::sleep_for(std::chrono::duration<double>(delay));
            // A canned answer goes out without reaching the processor, so the call is not recorded
            // and a pending rate limit waits for the next one.
            if (canned) return ns::testing::LoopbackResponse{200, {{"Content-Type", "application/x-thrift"}}, *canned};
            if (request.header("Content-Type").value_or("") != "application/x-thrift") return ns::testing::LoopbackResponse{415, {}, ""};
            auto in = std::make_shared<TMemoryBuffer>(reinterpret_cast<std::uint8_t*>(const_cast<char*>(request.body.data())),
                                                      static_cast<std::uint32_t>(request.body.size()), TMemoryBuffer::COPY);
            auto out = std::make_shared<TMemoryBuffer>();
            auto inProtocol = std::make_shared<TBinaryProtocol>(in);
            auto outProtocol = std::make_shared<TBinaryProtocol>(out);
            try {
                // The services' own errors, such as an unknown note, are written to out and go
                // back with status 200. What escapes to the catch, such as a body cut short,
                // becomes a 400.
                processor->process(inProtocol, outProtocol, nullptr);
            } catch (const std::exception&) {
                return ns::testing::LoopbackResponse{400, {}, ""};
            }
            return ns::testing::LoopbackResponse{200, {{"Content-Type", "application/x-thrift"}}, out->getBufferAsString()};
        };
    };
    // The state has two bases, so each processor gets a pointer to its own interface. Both share
    // ownership of the same object.
    auto handler = std::static_pointer_cast<fake_edam::NoteStoreIf>(state);
    server_.handle("POST", "/edam/note/s1", serve(std::make_shared<fake_edam::NoteStoreProcessor>(handler)));
    server_.handle("POST", "/edam/user", serve(std::make_shared<fake_edam::UserStoreProcessor>(std::static_pointer_cast<fake_edam::UserStoreIf>(state))));

    // The address without its query, as the client has to use it in the text it signs. A different
    // host name or port there makes the signature differ.
    const std::string oauthAddress = server_.url("/oauth");
    server_.handle("GET", "/oauth", [state, oauthAddress](const ns::testing::RecordedRequest& request) {
        std::lock_guard lock(state->mutex);
        auto pairs = DXFakeServerForms::queryFields(request.target);
        const std::string token = valueOf(pairs, "oauth_token");
        // One route serves two steps: a request without a token asks for a temporary one, and a
        // request with a token exchanges it for the real one.
        if (token.empty()) {
            if (!state->signatureHolds(request, oauthAddress, "")) return ns::testing::LoopbackResponse{401, {}, "oauth_problem=signature_invalid"};
            state->temporaryToken = "temp-" + std::to_string(++state->counter);
            state->temporarySecret = "temp-secret-" + std::to_string(state->counter);
            state->verifier = "verifier-" + std::to_string(state->counter);
            state->callback = valueOf(pairs, "oauth_callback");
            return ns::testing::LoopbackResponse{
                200, {}, "oauth_token=" + state->temporaryToken + "&oauth_token_secret=" + state->temporarySecret + "&oauth_callback_confirmed=true"};
        }
        // The signature is checked last, so a strange token or verifier is refused without adding
        // to the count of bad signatures. This step is signed with the temporary secret as well.
        if (token != state->temporaryToken || valueOf(pairs, "oauth_verifier") != state->verifier ||
            !state->signatureHolds(request, oauthAddress, state->temporarySecret)) {
            return ns::testing::LoopbackResponse{401, {}, "oauth_problem=token_rejected"};
        }
        // Makes the temporary token good for one exchange. The sign-in page stops accepting it
        // too.
        state->temporaryToken.clear();
        return ns::testing::LoopbackResponse{200, {},
                                             "oauth_token=" + encode(state->options.authToken) + "&oauth_token_secret=&edam_shard=s1&edam_userId=1"
                                             "&edam_noteStoreUrl=" + encode(state->noteStoreUrl)};
    });
    server_.handle("GET", "/OAuth.action", [state](const ns::testing::RecordedRequest& request) {
        std::lock_guard lock(state->mutex);
        const std::string token = valueOf(DXFakeServerForms::queryFields(request.target), "oauth_token");
        // The test for an empty token matters: with no sign-in pending the stored token is empty
        // as well, and a request without one would match it.
        if (token.empty() || token != state->temporaryToken) return ns::testing::LoopbackResponse{400, {}, "unknown token"};
        std::string location = state->callback + "?oauth_token=" + encode(token);
        // When the user declines, the redirect still names the token but has no verifier, and that
        // is how the client learns of it.
        if (!state->decline) location += "&oauth_verifier=" + encode(state->verifier);
        return ns::testing::LoopbackResponse{302, {{"Location", location}}, ""};
    });
}

DXEvernoteFakeServer::~DXEvernoteFakeServer() = default;

// The text goes in as it is, so a caller can pass markup and has to escape characters such as &
// and < itself.
std::string DXEvernoteFakeServer::enml(const std::string& text) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><!DOCTYPE en-note SYSTEM \"http://xml.evernote.com/pub/enml2.dtd\"><en-note>" + text +
           "</en-note>";
}

std::string DXEvernoteFakeServer::addNotebook(const std::string& name) {
    std::lock_guard lock(state_->mutex);
    fake_edam::Notebook notebook;
    notebook.__set_guid(state_->newGuid());
    notebook.__set_name(name);
    state_->notebooks.push_back(notebook);
    return notebook.guid;
}

std::string DXEvernoteFakeServer::addNote(const std::string& notebookGuid, const std::string& title, const std::string& content,
                                          std::vector<Resource> resources) {
    std::lock_guard lock(state_->mutex);
    StoredNote note;
    note.guid = state_->newGuid();
    note.title = title;
    note.content = content;
    // Not looked up, unlike in createNote, so the caller should pass a guid that addNotebook()
    // returned.
    note.notebookGuid = notebookGuid;
    note.created = note.updated = state_->tick();
    note.resources = std::move(resources);
    state_->notes.push_back(note);
    return note.guid;
}

std::string DXEvernoteFakeServer::addTrashedNote(const std::string& notebookGuid, const std::string& title) {
    // addNote() takes the lock itself, so it has to finish before the lock below is taken, or the
    // thread would wait for itself. The deletion stamp then falls after the creation stamp.
    const std::string guid = addNote(notebookGuid, title, enml("gone"));
    std::lock_guard lock(state_->mutex);
    state_->noteWithGuid(guid).deleted = state_->tick();
    return guid;
}

// Returns a copy that later calls don't change. Notes in the trash are found as well.
std::optional<DXEvernoteFakeServer::StoredNote> DXEvernoteFakeServer::note(const std::string& guid) const {
    std::lock_guard lock(state_->mutex);
    for (const StoredNote& stored : state_->notes) {
        if (stored.guid == guid) return stored;
    }
    return std::nullopt;
}

std::vector<std::string> DXEvernoteFakeServer::notebookNames() const {
    std::lock_guard lock(state_->mutex);
    std::vector<std::string> names;
    for (const auto& notebook : state_->notebooks) names.push_back(notebook.name);
    return names;
}

// If two notebooks share the name, the first one added is returned. An unknown name gives an empty
// string.
std::string DXEvernoteFakeServer::notebookGuid(const std::string& name) const {
    std::lock_guard lock(state_->mutex);
    for (const auto& notebook : state_->notebooks) {
        if (notebook.name == name) return notebook.guid;
    }
    return {};
}

// Plays an edit from another device: new content and a later stamp, with no entry in calls(). An
// unknown guid throws the service's not-found exception straight into the test.
void DXEvernoteFakeServer::touchNote(const std::string& guid) {
    std::lock_guard lock(state_->mutex);
    StoredNote& stored = state_->noteWithGuid(guid);
    stored.content = enml("changed elsewhere");
    stored.updated = state_->tick();
}

void DXEvernoteFakeServer::setPageCap(int notes) {
    std::lock_guard lock(state_->mutex);
    state_->pageCap = notes;
}

void DXEvernoteFakeServer::setTotalNotesExcess(int notes) {
    std::lock_guard lock(state_->mutex);
    state_->totalExcess = notes;
}

void DXEvernoteFakeServer::failNextCallWithRateLimit(int seconds) {
    std::lock_guard lock(state_->mutex);
    // Reported to the client as the time to wait. One limit can be pending, so a second call here
    // replaces the first, and either service can use it up.
    state_->rateLimit = seconds;
}

void DXEvernoteFakeServer::answerNextCallWith(std::string bytes) {
    std::lock_guard lock(state_->mutex);
    // Sent as the whole reply body with status 200, so a test can pass bytes that are not a valid
    // Thrift reply.
    state_->nextAnswer = std::move(bytes);
}

void DXEvernoteFakeServer::delayNextCall(double seconds) {
    std::lock_guard lock(state_->mutex);
    state_->nextDelay = seconds;
}

void DXEvernoteFakeServer::setDeclineAuthorisation(bool decline) {
    std::lock_guard lock(state_->mutex);
    state_->decline = decline;
}

std::vector<std::string> DXEvernoteFakeServer::calls() const {
    std::lock_guard lock(state_->mutex);
    return state_->calls;
}

std::size_t DXEvernoteFakeServer::countCalls(const std::string& method) const {
    // calls() locks and returns a copy, so no lock is taken here. Holding it around that call
    // would block for ever.
    auto all = calls();
    return static_cast<std::size_t>(std::count(all.begin(), all.end(), method));
}

std::vector<int> DXEvernoteFakeServer::findOffsets() const {
    std::lock_guard lock(state_->mutex);
    return state_->offsets;
}

int DXEvernoteFakeServer::badSignatures() const {
    std::lock_guard lock(state_->mutex);
    return state_->badSignatures;
}
