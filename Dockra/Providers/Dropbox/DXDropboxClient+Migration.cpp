// The one-time move of version-1 sign-ins: each old token and secret of this
// app key is exchanged for a version-2 token through /2/auth/token/from_oauth1
// (Basic credentials: app key and app secret). Moved entries leave the old
// store; the others stay for a later try. No token reaches the log.
#include "Dockra/Providers/Dropbox/DXDropboxClient.hpp"

#include "Platform/Foundation/Runtime/DispatchQueue.hpp"
#include "Platform/Security/Crypto.hpp"

namespace {

struct MigrationRun {
    DXDropboxClient::MigrationResponse response;
    std::vector<DXDropboxV1Entry> pending;
    std::vector<DXDropboxV1Entry> unmigrated;
    bool shouldRetry = false;
    bool invalidAppKeyOrSecret = false;
    std::string appKey;
    sec::SecretData appSecret;
};

}  // namespace

std::vector<DXDropboxV1Entry> DXDropboxClient::storedV1Entries() const {
    std::vector<DXDropboxV1Entry> entries;
    sec::KeychainRead read = keychain_.allItems();
    for (const sec::KeychainItem& item : read.items) {
        if (item.service != cV1KeychainService) continue;
        auto secret = nlohmann::json::parse(item.secret.reveal(), nullptr, false);
        if (!secret.is_object()) continue;
        DXDropboxV1Entry entry;
        entry.userId = item.account;
        entry.accessToken = sec::SecretData(secret.value("token", std::string()));
        entry.accessTokenSecret = sec::SecretData(secret.value("secret", std::string()));
        entry.appKey = secret.value("app_key", std::string());
        entries.push_back(std::move(entry));
    }
    return entries;
}

void DXDropboxClient::checkAndPerformV1TokenMigration(MigrationResponse response, const std::string& appKey,
                                                      const sec::SecretData& appSecret) {
    auto run = std::make_shared<MigrationRun>();
    run->response = std::move(response);
    run->appKey = appKey;
    run->appSecret = appSecret;
    for (DXDropboxV1Entry& entry : storedV1Entries()) {
        // Entries of another app key cannot be exchanged with ours.
        if (entry.appKey == appKey && !appKey.empty()) run->pending.push_back(std::move(entry));
        else run->unmigrated.push_back(std::move(entry));
    }
    std::weak_ptr<DXDropboxClient> weak = weak_from_this();
    auto next = std::make_shared<ns::Block<void()>>();
    *next = [weak, run, next] {
        auto client = weak.lock();
        if (!client || run->pending.empty() || run->invalidAppKeyOrSecret) {
            for (DXDropboxV1Entry& left : run->pending) run->unmigrated.push_back(std::move(left));
            run->pending.clear();
            // Clearing the block ends the cycle of it holding itself, and with
            // it this lambda's captures: only locals are used after that.
            const auto finished = run;
            const auto holder = next;
            auto answer = std::move(finished->response);
            *holder = nullptr;
            if (answer) answer(finished->shouldRetry, finished->invalidAppKeyOrSecret, finished->unmigrated);
            return;
        }
        DXDropboxV1Entry entry = std::move(run->pending.front());
        run->pending.erase(run->pending.begin());
        ns::URLRequest request(ns::URL::URLWithString(ns::String(client->settings_.endpoints.api + "/2/auth/token/from_oauth1")));
        request.setHTTPMethod("POST");
        request.setValue_forHTTPHeaderField("Basic " + sec::base64Encoded(run->appKey + ":" + std::string(run->appSecret.reveal())),
                                            "Authorization");
        request.setValue_forHTTPHeaderField("application/json", "Content-Type");
        nlohmann::json body = {{"oauth1_token", std::string(entry.accessToken.reveal())},
                               {"oauth1_token_secret", std::string(entry.accessTokenSecret.reveal())}};
        request.setHTTPBody(ns::Data::fromString(body.dump()));
        auto task = client->session_->dataTaskWithRequest_completionHandler(
            request, [weak, run, next, entry](std::optional<ns::Data> data, ns::HTTPURLResponsePtr reply, ns::ErrorPtr error) {
                const ns::Integer status = reply ? reply->statusCode() : 0;
                const std::string text = data ? std::string(data->bytes(), data->bytes() + data->length()) : std::string();
                nlohmann::json answer;
                auto owner = weak.lock();
                if (error || status >= 500 || status == 429 || status == 0) {
                    run->shouldRetry = true;
                    run->unmigrated.push_back(entry);
                } else if (status == 400 || status == 401) {
                    // The service refused our app key or secret, not the entry.
                    run->invalidAppKeyOrSecret = true;
                    run->unmigrated.push_back(entry);
                } else if (status == 200 && owner && !DXDropboxJSON::parseObject(text, answer) &&
                           answer.value("oauth2_token", nlohmann::json()).is_string()) {
                    owner->storeAccount(entry.userId, sec::SecretData(answer["oauth2_token"].get<std::string>()), sec::SecretData());
                    auto old = owner->keychain_.findItemWithService_account(cV1KeychainService, entry.userId);
                    if (old.item) owner->keychain_.deleteItemWithIdentifier(old.item->identifier);
                } else {
                    run->unmigrated.push_back(entry);  // the entry itself was refused (409) or the answer unreadable
                }
                if (*next) (*next)();
            });
        task->resume();
    };
    // The answer always comes on the main queue, never inside this call.
    ns::dispatchMain([next] {
        if (*next) (*next)();
    });
}
