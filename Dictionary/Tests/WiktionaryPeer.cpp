// The MediaWiki test peer.
#include "Dictionary/Tests/WiktionaryPeer.hpp"

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

namespace {

using ns::testing::LoopbackResponse;
using ns::testing::RecordedRequest;

const std::map<std::string, std::string> cFixtures = {
    {"Haus", "Haus.wikitext"},   {"gehen", "gehen.wikitext"}, {"schön", "schoen.wikitext"},
    {"Häuser", "Haeuser.wikitext"}, {"Bank", "Bank.wikitext"}, {"Apple", "Apple.wikitext"},
    {"apple", "apple.wikitext"}, {"run", "run.wikitext"},
};

// The value of one hex digit in either case, or -1 for another character; decode() uses the -1 to
// tell an escape from a plain percent sign.
int hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string decode(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // An escape needs two hex digits behind the percent sign. "%C3%B6" gives the two UTF-8
        // bytes of "ö", while the "%" in "100%" or "%zz" is copied as it stands.
        if (text[i] == '%' && i + 2 < text.size() + 0 && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
            out += static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace

std::string queryValue(const std::string& target, const std::string& key) {
    const auto question = target.find('?');
    if (question == std::string::npos) return {};
    std::stringstream query(target.substr(question + 1));
    std::string pair;
    while (std::getline(query, pair, '&')) {
        const auto equal = pair.find('=');
        // The first pair with the key wins, and the key is compared without decoding. A key
        // without "=" answers the same empty text as an absent one.
        if (pair.substr(0, equal) == key) return equal == std::string::npos ? "" : decode(pair.substr(equal + 1));
    }
    return {};
}

std::string WiktionaryPeer::fixtureFor(const std::string& title) {
    // The match is exact: "Apple" and "apple" lead to different fixtures and "haus" to none.
    auto found = cFixtures.find(title);
    return found == cFixtures.end() ? std::string() : found->second;
}

std::string WiktionaryPeer::readFixture(const std::string& file) {
    std::ifstream in(std::string(WIKTIONARY_DATA_DIR) + "/" + file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

WiktionaryPeer::WiktionaryPeer() {
    server_.handle("GET", "/w/api.php", [this](const RecordedRequest& request) {
        const std::string title = queryValue(request.target, "titles");
        // Both lookups take the whole decoded value, so a failure set for "Haus" leaves
        // "Haus|gehen" alone. A title in both sets answers with the error status.
        if (auto failing = failing_.find(title); failing != failing_.end()) return LoopbackResponse{failing->second, {}, "oops"};
        // The status is 200 and the JSON is cut off, so the failure shows only when the body is
        // parsed.
        if (broken_.contains(title)) return LoopbackResponse{200, {{"Content-Type", "application/json"}}, "{\"query\": {\"pages\": "};
        nlohmann::json pages = nlohmann::json::object();
        int missing = -1;
        std::stringstream titles(title);
        std::string one;
        // Found pages count up from 1000, missing ones down from -1. The right side of an
        // assignment is evaluated before the key, so the first found page has 1000 both as key and
        // as pageid.
        int id = 1000;
        while (std::getline(titles, one, '|')) {
            if (fixtureFor(one).empty())
                pages[std::to_string(missing--)] = {{"ns", 0}, {"title", one}, {"missing", ""}};
            else
                pages[std::to_string(id++)] = {{"pageid", id}, {"ns", 0}, {"title", one}};
        }
        nlohmann::json answer = {{"batchcomplete", ""}, {"query", {{"pages", pages}}}};
        return LoopbackResponse{200, {{"Content-Type", "application/json; charset=utf-8"}}, answer.dump()};
    });
    server_.handle("GET", "/w/index.php", [](const RecordedRequest& request) {
        const std::string file = fixtureFor(queryValue(request.target, "title"));
        if (file.empty()) return LoopbackResponse{404, {}, "no such article"};
        return LoopbackResponse{200, {{"Content-Type", "text/x-wiki; charset=UTF-8"}}, readFixture(file)};
    });
    server_.handle("GET", "/search", [this](const RecordedRequest& request) {
        std::string query = queryValue(request.target, "q");
        // Words are one more than the spaces outside quotes, so a quoted phrase counts as one:
        // "rotes Haus" kaufen gives 2. A limit of 2 still answers with results, a limit of 1 with
        // the no-result page.
        int words = query.empty() ? 0 : 1;
        bool quoted = false;
        for (char c : query) {
            if (c == '"') quoted = !quoted;
            if (c == ' ' && !quoted) ++words;
        }
        if (words > resultsFrom_.load())
            return LoopbackResponse{200, {{"Content-Type", "text/html; charset=UTF-8"}},
                                    "<html><body><p>Es wurden keine mit deiner Suchanfrage - " + query +
                                        " - übereinstimmenden Dokumente gefunden.</p></body></html>"};
        return LoopbackResponse{200, {{"Content-Type", "text/html; charset=UTF-8"}},
                                searchBody_.empty() ? "<html><body><p>Results</p></body></html>" : searchBody_};
    });
}

void WiktionaryPeer::delayArticles(double seconds) {
    // The delay is set for the raw article path alone, not for page queries or searches.
    server_.setFault("/w/index.php", ns::testing::LoopbackFault::Delay, seconds);
}
