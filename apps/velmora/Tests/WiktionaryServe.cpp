// Test helper of the end-to-end checks: the MediaWiki test peer of the
// dictionary's tests on a loopback port; runs the command given after "--"
// with every "{url}" replaced by the peer's address and exits with its status.
//   velmora-wiktionary-serve -- velmora dict lookup Haus --language de_DE --online {url}
// Search answers are the engine's German no-result page while the query has
// more than the words given with --results-from (default: always results).
#include "Dictionary/Tests/WiktionaryPeer.hpp"

#include <cstring>
#include <iostream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

int main(int argc, char** argv) {
    WiktionaryPeer peer;
    int start = 1;
    for (; start < argc && std::strcmp(argv[start], "--") != 0; ++start)
        if (std::strcmp(argv[start], "--results-from") == 0 && start + 1 < argc) peer.setSearchResultsFrom(std::atoi(argv[++start]));
    if (start + 1 >= argc) {
        std::cerr << "usage: velmora-wiktionary-serve [--results-from N] -- COMMAND [ARGS…]\n";
        return 2;
    }
    std::vector<std::string> command;
    for (int i = start + 1; i < argc; ++i) {
        std::string part = argv[i];
        for (auto at = part.find("{url}"); at != std::string::npos; at = part.find("{url}")) part.replace(at, 5, peer.base());
        command.push_back(part);
    }
    std::vector<char*> arguments;
    for (auto& part : command) arguments.push_back(part.data());
    arguments.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, arguments[0], nullptr, nullptr, arguments.data(), environ) != 0) {
        std::cerr << "cannot start " << command[0] << "\n";
        return 2;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {}
    return WIFEXITED(status) ? WEXITSTATUS(status) : 2;
}
