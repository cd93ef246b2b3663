// "velmora accounts add evernote" and the note service's row of "accounts
// list". The auth token (from stdin, or from the sign-in page with --oauth)
// and the note-store address live only in the keychain. A token from stdin
// counts once the service's user store has named its note store.
#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace velmora {

struct EvernoteAccountArguments {
    std::string endpoint;  // the service host: its /oauth, /OAuth.action and /edam/user
    std::string caFile;
    bool tokenStdin = false;
    bool oauth = false;
};

int addEvernoteAccount(const EvernoteAccountArguments& args);
// {"id": "evernote", "type": "evernote", "server": the note store, "user": "", "open": …}; never a token.
nlohmann::json evernoteAccountRow();

}  // namespace velmora
