// "velmora accounts add box" and the Box row of "accounts list". The refresh
// token (from stdin, or from the sign-in page with --oauth) lives only in the
// keychain; the sign-in is checked with one heartbeat, which also refreshes
// the access token, before it counts.
#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace velmora {

struct BoxAccountArguments {
    std::string endpoint;  // a Box-compatible server for every Box address
    std::string caFile;
    bool tokenStdin = false;
    bool oauth = false;
};

int addBoxAccount(const BoxAccountArguments& args);
// {"id": "box", "type": "box", "server": …, "user": "", "open": …}; never a token.
nlohmann::json boxAccountRow();

}  // namespace velmora
