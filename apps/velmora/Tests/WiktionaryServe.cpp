// Test helper of the end-to-end checks: the MediaWiki test peer of the
// dictionary's tests on a loopback port; runs the command given after "--"
// with every "{url}" replaced by the peer's address and exits with its status.
//   velmora-wiktionary-serve -- velmora dict lookup Haus --language de_DE --online {url}
// Search answers are the engine's German no-result page while the query has
// more than the words given with --results-from (default: always results).
#include "Dictionary/Tests/WiktionaryPeer.hpp"
#include "apps/velmora/Tests/ServeCommand.hpp"

#include <cstdlib>

#include <cstring>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    WiktionaryPeer peer;
    int start = 1;
    for (; start < argc && std::strcmp(argv[start], "--") != 0; ++start)
        if (std::strcmp(argv[start], "--results-from") == 0 && start + 1 < argc) peer.setSearchResultsFrom(std::atoi(argv[++start]));
    if (start + 1 >= argc) {
        std::cerr << "usage: velmora-wiktionary-serve [--results-from N] -- COMMAND [ARGS…]\n";
        return 2;
    }
    return runServedCommand(argc, argv, start + 1, peer.base());
}
