// Responses kept for later loads of the same address. The web view answers
// a GET from here before it asks the network, and keeps every complete 200
// answer it fetched; a caller that wants a fresh copy removes the entry
// first. In memory only and bounded: an answer above cMaximumEntryBytes is
// not kept, and past cMemoryCapacity the least recently used go first.
//
// Example:
//   auto& cache = ns::URLCache::sharedURLCache();
//   cache.removeCachedResponseForRequest(request);   // the next load asks the server
//   cache.removeAllCachedResponses();
#pragma once

#include "Platform/Net/HTTPURLResponse.hpp"
#include "Platform/Net/URLRequest.hpp"

#include <list>
#include <mutex>
#include <optional>

namespace ns {

struct CachedURLResponse {
    HTTPURLResponsePtr response;
    Data data;
};

class URLCache {
public:
    static constexpr std::size_t cMemoryCapacity = 8u << 20;
    static constexpr std::size_t cMaximumEntryBytes = 1u << 20;

    static URLCache& sharedURLCache();

    // Nil when nothing is kept for the request's address (GET only; the
    // fragment does not count).
    std::optional<CachedURLResponse> cachedResponseForRequest(const URLRequest& request);
    // Keeps a 200 answer of a GET; other answers and large bodies are not kept.
    void storeCachedResponse_forRequest(const CachedURLResponse& cached, const URLRequest& request);
    void removeCachedResponseForRequest(const URLRequest& request);
    void removeAllCachedResponses();
    std::size_t currentMemoryUsage() const;

private:
    struct Entry {
        std::string key;
        CachedURLResponse cached;
    };
    static std::optional<std::string> keyFor(const URLRequest& request);

    mutable std::mutex mutex_;
    std::list<Entry> entries_;  // most recently used first
    std::size_t usage_ = 0;
};

}  // namespace ns
