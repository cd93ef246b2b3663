// A loopback server that speaks the MediaWiki API as the online dictionary
// calls it: the page query in the default JSON shape (one page per title,
// "missing" as a string, two pages for a title with "|"), raw articles from
// the hand-written fixtures in data/wiktionary, 404 for unknown titles, and
// chosen titles answering 500 or broken JSON. A search endpoint answers the
// engine's German no-result page while the query holds more words than a
// given count.
#pragma once

#include "Platform/Testing/Net/LoopbackServer.hpp"

#include <atomic>
#include <map>
#include <set>
#include <string>

class WiktionaryPeer {
public:
    WiktionaryPeer();

    std::string base() const { return server_.url(""); }
    ns::testing::LoopbackServer& server() { return server_; }

    // Titles whose page query answers with an error status or broken JSON.
    void failPageQuery(const std::string& title, int status) { failing_[title] = status; }
    void breakPageQueryJSON(const std::string& title) { broken_.insert(title); }
    // Articles answer after this many real seconds (forces the late merge).
    void delayArticles(double seconds);
    // The search answers "no results" while the query has more than `words` words.
    void setSearchResultsFrom(int words) { resultsFrom_ = words; }
    void setSearchBody(std::string body) { searchBody_ = std::move(body); }

    // The fixture file of a title, empty when there is none.
    static std::string fixtureFor(const std::string& title);
    static std::string readFixture(const std::string& file);

private:
    ns::testing::LoopbackServer server_;
    std::map<std::string, int> failing_;
    std::set<std::string> broken_;
    std::atomic<int> resultsFrom_{1000};
    std::string searchBody_;
};

// The query value of `key` in a request target, percent-decoded ("+" stays).
std::string queryValue(const std::string& target, const std::string& key);
