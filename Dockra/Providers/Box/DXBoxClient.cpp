// The Box client: tokens, signing, expired-token handling and the grants.
#include "Dockra/Providers/Box/DXBoxClient.hpp"

#include "Dockra/Core/DXDownloadLimit.hpp"
#include "Dockra/Core/DXLog.hpp"
#include "Dockra/Core/DXStorageTypes.hpp"
#include "Platform/Foundation/Values/Format.hpp"
#include "Platform/Security/Crypto.hpp"

#include <fstream>
#include <sstream>

namespace {

ns::URLSessionConfiguration sessionSettings(const DXBoxClientSettings& settings) {
    ns::URLSessionConfiguration configuration;
    configuration.caFile = settings.caFile;
    // Results arrive off the main thread, on one serial queue of the session.
    configuration.completionQueue = ns::URLSessionCompletionQueue::SerialWorker;
    // Downloads are answered by another host; the token never follows a change of origin.
    configuration.redirects = ns::URLSessionRedirects::AnyOrigin;
    // Answers held in memory are JSON, read only up to 16 MiB anyway.
    configuration.maximumBodyLength = DXBoxJSON::cMaximumBodyLength;
    // This caps a file download, while the length above caps an answer held in memory. The default
    // is 1ll << 30, or 1,073,741,824 bytes; start() sets a further bound on each download request.
    configuration.maximumDownloadLength = settings.maximumDownloadLength;
    return configuration;
}

// Borrows the query encoder of URLComponents, so a grant's fields come out as name=value pairs
// joined by "&", percent-encoded. When there is no query the body is empty.
std::string formBody(const std::vector<ns::URLQueryItem>& items) {
    ns::URLComponents parts;
    parts.setQueryItems(items);
    return parts.percentEncodedQuery().value_or("").UTF8String();
}

// Makes a file name fit between the quotes of a header value. Quotes and backslashes get a
// backslash in front, so a"b becomes a\"b; a line break would end the header line, so each CR or
// LF turns into a space.
std::string escapedQuoted(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        if (c == '\r' || c == '\n') c = ' ';
        out += c;
    }
    return out;
}

// multipart/form-data with the "attributes" field first, as the service wants it.
std::string multipartBody(const std::string& boundary, const std::string& attributes, const std::string& fileName, const ns::Data& contents) {
    std::string body;
    // The 512 bytes leave room for the delimiters, headers and file name, so the contents are
    // normally copied without the string growing again.
    body.reserve(contents.length() + attributes.size() + 512);
    body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"attributes\"\r\n\r\n" + attributes + "\r\n";
    body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"" + escapedQuoted(fileName) +
            "\"\r\nContent-Type: application/octet-stream\r\n\r\n";
    // Appended with an explicit length because file contents may hold zero bytes.
    body.append(reinterpret_cast<const char*>(contents.bytes()), contents.length());
    // The two dashes after the boundary mark the end of the whole body; without them it would read
    // as the start of another part.
    body += "\r\n--" + boundary + "--\r\n";
    return body;
}

// Missing data and empty data both give an empty string. The explicit length keeps zero bytes.
std::string textOf(const std::optional<ns::Data>& data) {
    return data ? std::string(reinterpret_cast<const char*>(data->bytes()), data->length()) : std::string();
}

// Whether a 401 carries the challenge of a token that expired or was revoked.
bool rejectsToken(const ns::HTTPURLResponsePtr& response) {
    // A 401 without the invalid_token challenge gives false here, so answered() reports it as an
    // ordinary HTTP error and starts no refresh.
    if (!response || response->statusCode() != 401) return false;
    return response->valueForHTTPHeaderField("WWW-Authenticate").value_or("").find("invalid_token") != std::string::npos;
}

// Turns a refusal into an error with readable text: status 404 with code "not_found" and message
// "Not Found" gives "Box answered HTTP 404 (not_found): Not Found". The parts that the body does
// not supply are left out.
ns::ErrorPtr errorForAnswer(ns::Integer status, const std::string& body) {
    DXBoxErrorBody reason = DXBoxJSON::parseErrorBody(body);
    std::string text = "Box answered HTTP " + std::to_string(status);
    if (!reason.code.empty()) text += " (" + reason.code + ")";
    if (!reason.message.empty()) text += ": " + reason.message;
    // The statuses the library acts on keep their number as the code.
    switch (status) {
    case 400: case 401: case 403: case 404: case 405: case 409: case 412: case 429:
    case 500: case 502: case 503: case 504: return DXBoxClient::clientError(status, text);
    // A status outside the list, such as 418, gets the code DXBoxClientErrorUnexpectedStatus (3);
    // its number is then found in the text alone.
    default: return DXBoxClient::clientError(DXBoxClientErrorUnexpectedStatus, text);
    }
}

// Gives a failed transfer the client's own domain and code 1, so callers need not know the
// session's error codes. The original description survives in the text; a null error reads as "no
// answer".
ns::ErrorPtr transferError(const ns::ErrorPtr& error) {
    return DXBoxClient::clientError(DXBoxClientErrorNoAnswer,
                                    "Box could not be reached: " + (error ? error->localizedDescription().UTF8String() : std::string("no answer")));
}

}  // namespace

// ---- calls ----------------------------------------------------------------------------------------

void DXBoxCall::cancel() {
    // The task is taken out under the lock but cancelled after it is released. answered() locks
    // the same mutex, which is not recursive, so a completion run from within the cancel would
    // otherwise block.
    ns::URLSessionTaskPtr running;
    {
        std::lock_guard lock(mutex);
        // The flag outlives the task: start() checks it before resuming, answered() before calling
        // back, and refreshEnded() before sending a queued call again.
        cancelled = true;
        running = std::move(task);
        task = nullptr;
    }
    if (running) running->cancel();
}

bool DXBoxCall::repeatsAfterRefresh() const {
    std::lock_guard lock(mutex);
    // queuedForRefresh is not reset once the repeat has gone out, so this stays true after the
    // second answer too. A failed refresh or a cancel turns it false.
    return queuedForRefresh && !repeatDropped && !cancelled;
}

bool DXBoxCall::isCancelled() const {
    std::lock_guard lock(mutex);
    return cancelled;
}

// The session is configured from settings_, not from the parameter, which has been moved from by
// then. This relies on settings_ being declared before session_ in the class.
DXBoxClient::DXBoxClient(DXBoxClientSettings settings, sec::Keychain keychain)
    : settings_(std::move(settings)), keychain_(std::move(keychain)), session_(std::make_shared<ns::URLSession>(sessionSettings(settings_))) {
    // The handler looks up abandoned_ when it fires, so setAbandonedHandler() may be called after
    // construction. Capturing this works because the client owns the pending sign-in.
    pendingSignIn_ = std::make_unique<DXPendingSignIn>([this] {
        if (abandoned_) abandoned_();
    });
}

ns::ErrorPtr DXBoxClient::clientError(ns::Integer code, const std::string& text) {
    return ns::Error::errorWithDomain_code_message(DXBoxClientErrorDomain, code, ns::String(text));
}

// ---- OAuth 2 context ------------------------------------------------------------------------------

void DXBoxClient::setClientCredentials(const std::string& clientId, const sec::SecretData& clientSecret) {
    // The redirect scheme is derived from the client id, so changing the id also changes which
    // redirects handleRedirectURL() accepts. A sign-in address already handed out keeps the old
    // id.
    std::lock_guard lock(mutex_);
    settings_.clientId = clientId;
    settings_.clientSecret = clientSecret;
}

void DXBoxClient::setTokens(const sec::SecretData& accessToken, const sec::SecretData& refreshToken) {
    std::lock_guard lock(mutex_);
    accessToken_ = accessToken;
    refreshToken_ = refreshToken;
    // Raised with every change of the access token, so that answered() can tell a call signed with
    // an earlier token from one signed with the current token.
    ++tokenGeneration_;
}

bool DXBoxClient::hasRefreshToken() const {
    std::lock_guard lock(mutex_);
    return !refreshToken_.isEmpty();
}

sec::SecretData DXBoxClient::currentRefreshToken() const {
    std::lock_guard lock(mutex_);
    return refreshToken_;
}

// Clearing counts as a token change and raises the generation too. Afterwards refreshTokens() ends
// as a failure without sending a request.
void DXBoxClient::clearTokens() { setTokens({}, {}); }

void DXBoxClient::setObserver(std::weak_ptr<DXBoxContextObserver> observer) {
    std::lock_guard lock(mutex_);
    observer_ = std::move(observer);
}

// Returns a strong reference, or null once the observer is gone. Callers invoke it after mutex_ is
// released, so an observer may call back into the client from an announcement.
std::shared_ptr<DXBoxContextObserver> DXBoxClient::observer() const {
    std::lock_guard lock(mutex_);
    return observer_.lock();
}

ns::URLPtr DXBoxClient::beginSignIn() {
    const DXOAuthPKCE& secrets = pendingSignIn_->begin();
    auto parts = ns::URLComponents::componentsWithString(ns::String(settings_.endpoints.oauth + "/api/oauth2/authorize"));
    if (!parts || settings_.clientId.empty()) {
        // Without a usable address or client id no page can be shown, so the sign-in just begun is
        // ended rather than left pending.
        pendingSignIn_->end();
        return nullptr;
    }
    // Only the challenge goes into the address. The matching verifier stays with the pending
    // sign-in and is sent later, in the code grant.
    parts->setQueryItems(std::vector<ns::URLQueryItem>{
        {"response_type", ns::String("code")},
        {"client_id", ns::String(settings_.clientId)},
        {"state", ns::String(secrets.state)},
        {"redirect_uri", ns::String(redirectURI())},
        {"code_challenge", ns::String(secrets.codeChallenge)},
        {"code_challenge_method", ns::String(DXOAuthPKCE::cChallengeMethod)},
    });
    return parts->URL();
}

// True means the redirect belonged to the pending sign-in, even if it carried a refusal; the
// outcome itself is announced to the observer. With client id "abc" the scheme must be exactly
// "boxsdk-abc".
bool DXBoxClient::handleRedirectURL(const ns::URLPtr& url) {
    if (!url || !url->scheme() || url->scheme()->UTF8String() != redirectScheme()) return false;
    DXSignInRedirect redirect = pendingSignIn_->acceptRedirect(*url);
    if (redirect.kind == DXSignInRedirectKind::Stray) {
        DXLogStorageInfo(DXStorageTypeBox, "Ignored a sign-in redirect that no sign-in was waiting for");
        return false;
    }
    if (redirect.kind != DXSignInRedirectKind::Code) {
        // An error in the redirect, or no code: an authentication error at once.
        const std::string why = redirect.error.empty() ? std::string("no code came back") : redirect.error;
        // No HTTP answer exists here; 401 is chosen so that a refused sign-in looks like any other
        // authentication error.
        if (auto listener = observer()) listener->boxAPIAuthenticationDidFail(clientError(401, "Box refused the sign-in: " + why));
        return true;
    }
    // OAuth wants the same redirect URI here as in the sign-in address, and the verifier must
    // match the challenge sent there, or the service refuses the code.
    tokenGrant({{"grant_type", ns::String("authorization_code")},
                {"code", ns::String(redirect.code)},
                {"client_id", ns::String(settings_.clientId)},
                {"client_secret", ns::String(std::string(settings_.clientSecret.reveal()))},
                {"redirect_uri", ns::String(redirectURI())},
                {"code_verifier", ns::String(redirect.codeVerifier)}},
               false);
    return true;
}

void DXBoxClient::refreshTokens() {
    sec::SecretData refreshToken;
    {
        std::lock_guard lock(mutex_);
        // One refresh runs at a time. If three calls are refused together, the first starts the
        // grant and the other two just wait in waitingForRefresh_ for its outcome.
        if (refreshing_) return;
        refreshing_ = true;
        refreshToken = refreshToken_;
    }
    // Called with the lock released, since refreshEnded() takes mutex_ itself. Going through it
    // also resets refreshing_ and gives up the waiting calls.
    if (refreshToken.isEmpty()) return refreshEnded(false);
    tokenGrant({{"grant_type", ns::String("refresh_token")},
                {"refresh_token", ns::String(std::string(refreshToken.reveal()))},
                {"client_id", ns::String(settings_.clientId)},
                {"client_secret", ns::String(std::string(settings_.clientSecret.reveal()))}},
               true);
}

// Serves both grants. The refreshing flag decides where the outcome goes: a refresh ends in
// refreshEnded(), which deals with the waiting calls, while a code grant is announced as an
// authentication success or failure.
void DXBoxClient::tokenGrant(std::vector<ns::URLQueryItem> fields, bool refreshing) {
    ns::URLRequest request(ns::URL::URLWithString(ns::String(settings_.endpoints.api + "/oauth2/token")));
    request.setHTTPMethod("POST");
    request.setValue_forHTTPHeaderField("application/x-www-form-urlencoded", "Content-Type");
    request.setHTTPBody(ns::Data::fromString(formBody(fields)));
    // The handler holds the client weakly, so an open request does not keep it alive; an answer
    // that comes after the client is gone is dropped.
    std::weak_ptr<DXBoxClient> weak = weak_from_this();
    auto task = session_->dataTaskWithRequest_completionHandler(
        request, [weak, refreshing](std::optional<ns::Data> body, ns::HTTPURLResponsePtr response, ns::ErrorPtr error) {
            auto client = weak.lock();
            if (!client) return;
            const std::string text = textOf(body);
            const ns::Integer status = response ? response->statusCode() : 0;
            DXBoxTokenAnswer answer;
            // The order matters: a transfer error leaves no status worth reporting, and the body
            // is parsed as tokens only after a 200. Unlike answered(), which takes any 2xx, a
            // grant counts no other status as success.
            ns::ErrorPtr failure = error ? transferError(error) : status != 200 ? errorForAnswer(status, text) : nullptr;
            if (!failure) failure = DXBoxJSON::parseTokenAnswer(text, answer);
            if (failure) {
                DXLogStorageError(DXStorageTypeBox, "Box token grant failed: %@", failure->localizedDescription());
                // A failed refresh is not announced as a failed authentication;
                // refreshEnded(false) asks the observer to start a login instead.
                if (refreshing) return client->refreshEnded(false);
                if (auto listener = client->observer()) listener->boxAPIAuthenticationDidFail(failure);
                return;
            }
            sec::SecretData refreshToken;
            {
                std::lock_guard lock(client->mutex_);
                client->accessToken_ = sec::SecretData(answer.accessToken);
                ++client->tokenGeneration_;
                // A rotated refresh token replaces the old one; none sent keeps it.
                if (!answer.refreshToken.empty()) client->refreshToken_ = sec::SecretData(answer.refreshToken);
                // Copied under the lock so that the observer can be told after it is released. The
                // copy is the token now in force, whether it was rotated or kept.
                refreshToken = client->refreshToken_;
            }
            if (refreshing) {
                // The observer hears of the new refresh token before the waiting calls are sent
                // again.
                if (auto listener = client->observer()) listener->boxTokensDidRefresh(refreshToken);
                return client->refreshEnded(true);
            }
            if (auto listener = client->observer()) listener->boxAPIAuthenticationDidSucceed();
        });
    task->resume();
}

void DXBoxClient::refreshEnded(bool succeeded) {
    std::vector<DXBoxCallPtr> waiting;
    {
        // Resetting the flag and taking the list are one locked step, so a call queued later
        // belongs to the next refresh. Working on the moved list also leaves mutex_ free for
        // start(), which locks it.
        std::lock_guard lock(mutex_);
        refreshing_ = false;
        waiting = std::move(waitingForRefresh_);
        waitingForRefresh_.clear();
    }
    if (!succeeded) {
        for (const DXBoxCallPtr& call : waiting) {
            std::lock_guard lock(call->mutex);
            // These callers already got code 20000 with a promise of a second result. Marking the
            // call makes repeatsAfterRefresh() false, which tells them that none will come.
            call->repeatDropped = true;
        }
        DXLogStorageInfo(DXStorageTypeBox, "Box could not refresh its tokens");
        if (auto listener = observer()) listener->boxAPIInitiateLogin();
        return;
    }
    for (const DXBoxCallPtr& call : waiting) {
        if (call->isCancelled()) continue;
        // Set before the call is sent, so a second refusal ends with code 20002 instead of
        // queueing the call and refreshing once more.
        call->repeated = true;
        start(call);
    }
}

// ---- stored refresh token -----------------------------------------------------------------------------

ns::ErrorPtr DXBoxClient::storeRefreshToken(const sec::SecretData& refreshToken) const {
    // The server is stored next to the token, so that a reader can tell which server the token
    // belongs to.
    nlohmann::json secret = {{"refresh_token", std::string(refreshToken.reveal())}, {"endpoint", settings_.endpointOverride}};
    std::string text = secret.dump();
    // The identifier is service, dot, account: "org.velmora.dockra.box.box". Reading and removing
    // match on the service and account fields instead.
    sec::KeychainItem item{std::string(cKeychainService) + "." + cKeychainAccount, cKeychainService, cKeychainAccount, sec::SecretData(text)};
    std::fill(text.begin(), text.end(), '\0');
    return keychain_.storeItem(item);
}

std::optional<std::pair<sec::SecretData, std::string>> DXBoxClient::storedRefreshToken() const {
    sec::KeychainRead read = keychain_.allItems();
    if (read.error) {
        DXLogError("The keychain could not be read: %@", read.error->localizedDescription());
        return std::nullopt;
    }
    for (const sec::KeychainItem& item : read.items) {
        if (item.service != cKeychainService || item.account != cKeychainAccount) continue;
        // With exceptions turned off, broken JSON yields a discarded value, which is not an object
        // and so fails the check below. That check must test for an object first, because value()
        // throws on other types.
        auto secret = nlohmann::json::parse(item.secret.reveal(), nullptr, false);
        if (!secret.is_object() || !secret.value("refresh_token", nlohmann::json()).is_string()) {
            DXLogError("The Box sign-in in the keychain could not be read");
            return std::nullopt;
        }
        sec::SecretData token(secret["refresh_token"].get<std::string>());
        if (token.isEmpty()) return std::nullopt;
        // A missing or non-text endpoint does not invalidate the token; it reads as empty, which
        // stands for the service itself.
        const std::string endpoint = secret.value("endpoint", nlohmann::json()).is_string() ? secret["endpoint"].get<std::string>() : "";
        return std::make_pair(token, endpoint);
    }
    return std::nullopt;
}

ns::ErrorPtr DXBoxClient::removeStoredRefreshToken() const {
    sec::KeychainRead read = keychain_.allItems();
    if (read.error) return read.error;
    for (const sec::KeychainItem& item : read.items) {
        if (item.service == cKeychainService && item.account == cKeychainAccount) return keychain_.deleteItemWithIdentifier(item.identifier);
    }
    // Nothing stored counts as success, so removal can be repeated without an error.
    return nullptr;
}

// ---- calls ---------------------------------------------------------------------------------------------

DXBoxCallPtr DXBoxClient::apiCall(const std::string& method, const std::string& pathAndQuery, const nlohmann::json& body, Callback callback) {
    auto call = std::make_shared<DXBoxCall>();
    call->method = method;
    call->url = settings_.endpoints.api + "/2.0/" + pathAndQuery;
    if (!body.is_null()) {
        call->headers.emplace_back("Content-Type", "application/json");
        call->body = ns::Data::fromString(body.dump());
    }
    call->callback = std::move(callback);
    // The callback runs on the session's worker queue, so it may be called before the caller has
    // received the returned call.
    start(call);
    return call;
}

DXBoxCallPtr DXBoxClient::download(const std::string& fileId, Callback callback) {
    auto call = std::make_shared<DXBoxCall>();
    call->method = "GET";
    call->url = settings_.endpoints.api + "/2.0/files/" + fileId + "/content";
    call->kind = DXBoxCall::Kind::Download;
    // A refused token then gives code 20001: the refresh still starts, but this call is not queued
    // behind it and the caller has to ask again.
    call->repeatable = false;
    call->callback = std::move(callback);
    start(call);
    return call;
}

DXBoxCallPtr DXBoxClient::upload(const std::string& path, const nlohmann::json& attributes, const std::string& fileName,
                                 const ns::Data& contents, const std::string& ifMatch, Callback callback) {
    auto call = std::make_shared<DXBoxCall>();
    call->method = "POST";
    call->url = settings_.endpoints.upload + "/api/2.0/" + path;
    call->repeatable = false;
    // A boundary that cannot occur in the parts: random, and checked.
    const std::string attributesText = attributes.dump();
    std::string boundary;
    const std::string_view bytes(reinterpret_cast<const char*>(contents.bytes()), contents.length());
    do {
        // 18 random bytes give 24 base64 characters, so with "dockra-" the boundary has 31, well
        // within the 70 that multipart allows. The URL alphabet needs no quoting in the header.
        boundary = "dockra-" + sec::base64URLEncoded(sec::randomBytes(18));
    } while (bytes.find(boundary) != std::string_view::npos || attributesText.find(boundary) != std::string::npos);
    call->headers.emplace_back("Content-Type", "multipart/form-data; boundary=" + boundary);
    // Makes the upload conditional on the ETag the caller last saw; an empty value sends it
    // without a condition.
    if (!ifMatch.empty()) call->headers.emplace_back("If-Match", ifMatch);
    call->body = ns::Data::fromString(multipartBody(boundary, attributesText, fileName, contents));
    call->callback = std::move(callback);
    start(call);
    return call;
}

void DXBoxClient::start(const DXBoxCallPtr& call) {
    ns::URLRequest request(ns::URL::URLWithString(ns::String(call->url)));
    request.setHTTPMethod(call->method);
    {
        // Signed also without a token: the service's refusal starts the sign-in.
        std::lock_guard lock(mutex_);
        request.setValue_forHTTPHeaderField("Bearer " + std::string(accessToken_.reveal()), "Authorization");
        // Read under the same lock as the token, so the number belongs to exactly the token this
        // request was signed with.
        call->tokenGeneration = tokenGeneration_;
    }
    for (const auto& [name, value] : call->headers) request.setValue_forHTTPHeaderField(value, name);
    if (call->body) request.setHTTPBody(*call->body);
    std::weak_ptr<DXBoxClient> weak = weak_from_this();
    ns::URLSessionTaskPtr task;
    if (call->kind == DXBoxCall::Kind::Download) {
        // Every storage's download bound, within the client's own cap.
        request.setMaximumResponseLength(DXDownloadLimit::transferBound(DXDownloadLimit::current().bytes));
        task = session_->downloadTaskWithRequest_completionHandler(
            request, [weak, call](std::optional<ns::String> path, ns::HTTPURLResponsePtr response, ns::ErrorPtr error) {
                auto client = weak.lock();
                if (!client) return;
                DXBoxResponse answer;
                answer.status = response ? response->statusCode() : 0;
                if (!error && path) {
                    // The session's temporary file is removed when this returns: read it now.
                    std::ifstream in(path->UTF8String(), std::ios::binary);
                    std::ostringstream bytes;
                    bytes << in.rdbuf();
                    // A file that cannot be opened leaves the stream failed without end-of-file
                    // and becomes an error here. An empty file leaves it good and gives an empty
                    // body.
                    if (!in.good() && !in.eof()) error = ns::Error::errorWithDomain_code_message(DXBoxClientErrorDomain, 0, "unreadable");
                    answer.body = bytes.str();
                }
                if (error) answer.error = transferError(error);
                client->answered(call, std::move(answer), rejectsToken(response));
            });
    } else {
        task = session_->dataTaskWithRequest_completionHandler(
            request, [weak, call](std::optional<ns::Data> body, ns::HTTPURLResponsePtr response, ns::ErrorPtr error) {
                auto client = weak.lock();
                if (!client) return;
                DXBoxResponse answer;
                answer.status = response ? response->statusCode() : 0;
                answer.body = textOf(body);
                if (response) answer.etag = response->valueForHTTPHeaderField("ETag").value_or("");
                if (error) answer.error = transferError(error);
                client->answered(call, std::move(answer), rejectsToken(response));
            });
    }
    {
        std::lock_guard lock(call->mutex);
        // Checked under the same lock that stores the task: either cancel() finds the task and
        // stops it, or its flag is seen here and the request is never resumed.
        if (call->cancelled) return;
        call->task = task;
    }
    task->resume();
}

void DXBoxClient::answered(const DXBoxCallPtr& call, DXBoxResponse response, bool tokenRejected) {
    {
        // A finished task is let go: only running ones are cancelled when the session ends.
        std::lock_guard lock(call->mutex);
        call->task = nullptr;
        if (call->cancelled) return;
    }
    if (tokenRejected) {
        bool renewedMeanwhile = false;
        {
            std::lock_guard lock(mutex_);
            // A call signed at generation 3 and refused when the count is already 4 failed only
            // because its token was old. While a refresh is still running the call has to wait for
            // it instead.
            renewedMeanwhile = !refreshing_ && call->tokenGeneration != tokenGeneration_;
        }
        if (renewedMeanwhile && !call->repeated) {
            // Signed with a token that a refresh replaced meanwhile: sent again with the new one.
            call->repeated = true;
            // No result has been delivered yet, so the caller notices nothing. This comes before
            // the repeatable check and therefore covers uploads and downloads as well.
            return start(call);
        }
        ns::Integer code = DXBoxClientErrorExpiredTokenNotRepeatable;
        if (call->repeated) {
            code = DXBoxClientErrorExpiredTokenRepeated;
        } else if (call->repeatable) {
            code = DXBoxClientErrorExpiredTokenQueued;
            {
                std::lock_guard lock(call->mutex);
                // Set before the callback runs, so the caller can ask repeatsAfterRefresh() from
                // inside it to learn whether to expect a second result.
                call->queuedForRefresh = true;
            }
            std::lock_guard lock(mutex_);
            // Queued before refreshTokens() is called below; with no refresh token that call ends
            // at once and must already find this one in the list.
            waitingForRefresh_.push_back(call);
        }
        response.error = clientError(code, "Box no longer accepts the access token");
        response.body.clear();
        call->callback(response);
        // Runs after the callback, so the caller has the first result before a repeat or a login
        // request can follow. A call refused twice starts no refresh, which keeps a token the
        // service keeps rejecting from causing an endless loop.
        if (code != DXBoxClientErrorExpiredTokenRepeated) refreshTokens();
        return;
    }
    // Any status from 200 to 299 passes. A transfer error is left as it is; its status may be 0,
    // which would otherwise replace it with a less useful error.
    if (!response.error && (response.status < 200 || response.status >= 300)) {
        response.error = errorForAnswer(response.status, response.body);
        response.body.clear();
    }
    call->callback(response);
}
