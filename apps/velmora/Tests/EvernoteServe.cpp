// Test helper of the end-to-end checks: runs the note service fake on a
// loopback port and the command given after "--" with the environment
// telling where it is, and exits with the command's status.
//   velmora-evernote-serve -- sh evernote-session.sh …
// Environment of the command: EVERNOTE_URL (the fake's address),
// EVERNOTE_TOKEN (an auth token it accepts), VELMORA_EVERNOTE_CONSUMER_KEY
// and VELMORA_EVERNOTE_CONSUMER_SECRET (what its OAuth endpoints check).
// The fake starts with a notebook "Notes" holding the note "hello", and a
// notebook "Pictures" holding the note "picture" that shows one PNG
// resource; EVERNOTE_PICTURE_SHA256 is the hex SHA-256 of that picture's bytes.
#include "Dockra/Providers/Testing/DXEvernoteFakeServer.hpp"
#include "apps/velmora/Tests/ServeCommand.hpp"
#include "Platform/Security/Crypto.hpp"

#include <cstdlib>
#include <cstring>
#include <iostream>

namespace {

std::string hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) out += {digits[c >> 4], digits[c & 15]};
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    int start = 1;
    while (start < argc && std::strcmp(argv[start], "--") != 0) ++start;
    if (start + 1 >= argc) {
        std::cerr << "usage: velmora-evernote-serve -- COMMAND [ARGS…]\n";
        return 2;
    }
    DXEvernoteFakeServer fake;
    fake.addNote(fake.addNotebook("Notes"), "hello", DXEvernoteFakeServer::enml("Hello from the note service"));
    // The service names a resource in the note by the hash it keeps of the bytes (here the fake's).
    const std::string picture("\x89PNG\r\n\x1a\nvelmora test picture", 28);
    const std::string hash = hex(sec::sha256Digest(picture).substr(0, 16));
    fake.addNote(fake.addNotebook("Pictures"), "picture",
                 DXEvernoteFakeServer::enml("<div>A picture:</div><en-media hash=\"" + hash + "\" type=\"image/png\"/>"),
                 {{"image/png", picture}});
    setenv("EVERNOTE_PICTURE_SHA256", hex(sec::sha256Digest(picture)).c_str(), 1);
    setenv("EVERNOTE_URL", fake.url().c_str(), 1);
    setenv("EVERNOTE_TOKEN", fake.options().authToken.c_str(), 1);
    setenv("VELMORA_EVERNOTE_CONSUMER_KEY", fake.options().consumerKey.c_str(), 1);
    setenv("VELMORA_EVERNOTE_CONSUMER_SECRET", fake.options().consumerSecret.c_str(), 1);
    return runServedCommand(argc, argv, start + 1, fake.url());
}
