// The shared in-memory response cache.
#include "Platform/Net/URLCache.hpp"

namespace ns {

URLCache& URLCache::sharedURLCache() {
    static URLCache cache;
    return cache;
}

std::optional<std::string> URLCache::keyFor(const URLRequest& request) {
    if (!request.URL() || request.HTTPMethod() != "GET") return std::nullopt;
    std::string key = request.URL()->absoluteString().UTF8String();
    key = key.substr(0, key.find('#'));
    return key;
}

std::optional<CachedURLResponse> URLCache::cachedResponseForRequest(const URLRequest& request) {
    auto key = keyFor(request);
    if (!key) return std::nullopt;
    std::lock_guard lock(mutex_);
    for (auto entry = entries_.begin(); entry != entries_.end(); ++entry) {
        if (entry->key != *key) continue;
        entries_.splice(entries_.begin(), entries_, entry);
        return entries_.front().cached;
    }
    return std::nullopt;
}

void URLCache::storeCachedResponse_forRequest(const CachedURLResponse& cached, const URLRequest& request) {
    auto key = keyFor(request);
    if (!key || !cached.response || cached.response->statusCode() != 200 || static_cast<std::size_t>(cached.data.length()) > cMaximumEntryBytes) return;
    removeCachedResponseForRequest(request);
    std::lock_guard lock(mutex_);
    entries_.push_front(Entry{*key, cached});
    usage_ += static_cast<std::size_t>(cached.data.length());
    while (usage_ > cMemoryCapacity && !entries_.empty()) {
        usage_ -= static_cast<std::size_t>(entries_.back().cached.data.length());
        entries_.pop_back();
    }
}

void URLCache::removeCachedResponseForRequest(const URLRequest& request) {
    auto key = keyFor(request);
    if (!key) return;
    std::lock_guard lock(mutex_);
    for (auto entry = entries_.begin(); entry != entries_.end(); ++entry) {
        if (entry->key != *key) continue;
        usage_ -= static_cast<std::size_t>(entry->cached.data.length());
        entries_.erase(entry);
        return;
    }
}

void URLCache::removeAllCachedResponses() {
    std::lock_guard lock(mutex_);
    entries_.clear();
    usage_ = 0;
}

std::size_t URLCache::currentMemoryUsage() const {
    std::lock_guard lock(mutex_);
    return usage_;
}

}  // namespace ns
