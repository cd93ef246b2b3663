// Test helper of the end-to-end checks: runs the note service fake on a
// loopback port and the command given after "--" with the environment
// telling where it is, and exits with the command's status.
//   velmora-evernote-serve -- sh evernote-session.sh …
// Environment of the command: EVERNOTE_URL (the fake's address),
// EVERNOTE_TOKEN (an auth token it accepts), VELMORA_EVERNOTE_CONSUMER_KEY
// and VELMORA_EVERNOTE_CONSUMER_SECRET (what its OAuth endpoints check).
// The fake starts with a notebook "Notes" holding the note "hello".
#include "Dockra/Providers/Testing/DXEvernoteFakeServer.hpp"
#include "apps/velmora/Tests/ServeCommand.hpp"

#include <cstdlib>
#include <cstring>
#include <iostream>

int main(int argc, char** argv) {
    int start = 1;
    while (start < argc && std::strcmp(argv[start], "--") != 0) ++start;
    if (start + 1 >= argc) {
        std::cerr << "usage: velmora-evernote-serve -- COMMAND [ARGS…]\n";
        return 2;
    }
    DXEvernoteFakeServer fake;
    fake.addNote(fake.addNotebook("Notes"), "hello", DXEvernoteFakeServer::enml("Hello from the note service"));
    setenv("EVERNOTE_URL", fake.url().c_str(), 1);
    setenv("EVERNOTE_TOKEN", fake.options().authToken.c_str(), 1);
    setenv("VELMORA_EVERNOTE_CONSUMER_KEY", fake.options().consumerKey.c_str(), 1);
    setenv("VELMORA_EVERNOTE_CONSUMER_SECRET", fake.options().consumerSecret.c_str(), 1);
    return runServedCommand(argc, argv, start + 1, fake.url());
}
