// A note service on a loopback port for the tests and the command line's
// end-to-end checks: notebooks and notes in memory, the NoteStore and
// UserStore calls answered by a processor that the thrift compiler made
// from the interface in Tests/EvernoteFake.thrift (an implementation of the
// protocol independent of the client's), and OAuth 1.0a: temporary
// credentials and token exchange at /oauth, each checked for its HMAC-SHA1
// signature, and an authorisation page at /OAuth.action that redirects to
// the callback at once (with a verifier, or without one when declining).
//
// Example:
//   DXEvernoteFakeServer fake;
//   std::string notes = fake.addNotebook("Notes");
//   fake.addNote(notes, "a", DXEvernoteFakeServer::enml("hello"));
//   fake.setPageCap(2);
//   … sign in with fake.options().authToken at fake.url() …
#pragma once

#include "Platform/Testing/Net/LoopbackServer.hpp"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class DXEvernoteFakeServer {
public:
    struct Options {
        std::string consumerKey = "fake-consumer";
        std::string consumerSecret = "fake-consumer-secret";
        std::string authToken = "S=s1:U=1:fake-auth-token";
    };
    struct Resource {
        std::string mime;
        std::string body;
    };
    struct StoredNote {
        std::string guid;
        std::string title;
        std::string content;
        std::string notebookGuid;
        std::int64_t created = 0;
        std::int64_t updated = 0;
        std::optional<std::int64_t> deleted;
        std::vector<Resource> resources;
    };

    DXEvernoteFakeServer() : DXEvernoteFakeServer(Options{}) {}
    explicit DXEvernoteFakeServer(Options options);
    ~DXEvernoteFakeServer();

    std::string url() const { return server_.url(); }
    std::string noteStoreUrl() const { return server_.url("/edam/note/s1"); }
    const Options& options() const { return options_; }
    ns::testing::LoopbackServer& server() { return server_; }

    // A note's contents as the service keeps them: the ENML 2 prologue and <en-note>text</en-note>.
    static std::string enml(const std::string& text);

    std::string addNotebook(const std::string& name);
    std::string addNote(const std::string& notebookGuid, const std::string& title, const std::string& content,
                        std::vector<Resource> resources = {});
    // A note in the trash (its deletion time set, inactive).
    std::string addTrashedNote(const std::string& notebookGuid, const std::string& title);
    std::optional<StoredNote> note(const std::string& guid) const;
    std::vector<std::string> notebookNames() const;
    std::string notebookGuid(const std::string& name) const;
    // Changes a note as another device would: new contents, later `updated`.
    void touchNote(const std::string& guid);

    // findNotes answers at most this many notes a page (0: as many as asked).
    void setPageCap(int notes);
    // findNotes reports this many notes more than there are, so the page after the last comes back empty.
    void setTotalNotesExcess(int notes);
    // The next call (any method) fails with EDAMSystemException RATE_LIMIT_REACHED.
    void failNextCallWithRateLimit(int seconds);
    // The next call is answered with these bytes instead of the processor's reply.
    void answerNextCallWith(std::string bytes);
    // The next call waits this long before it answers.
    void delayNextCall(double seconds);
    // The authorisation page declines: the callback carries no verifier.
    void setDeclineAuthorisation(bool decline);

    // The calls made, by method name, in order (NoteStore and UserStore).
    std::vector<std::string> calls() const;
    std::size_t countCalls(const std::string& method) const;
    // The findNotes offsets asked for, in order.
    std::vector<int> findOffsets() const;
    // OAuth requests whose signature did not hold.
    int badSignatures() const;

private:
    struct State;
    Options options_;
    std::shared_ptr<State> state_;
    ns::testing::LoopbackServer server_;
};
