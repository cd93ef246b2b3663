// The Dropbox client: tokens, sign-in and redirects.
#include "Dockra/Providers/Dropbox/DXDropboxClient.hpp"

#include "Dockra/Core/DXErrors.hpp"
#include "Dockra/Core/DXLog.hpp"
#include "Dockra/Core/DXSignInAuthorizer.hpp"
#include "Platform/Foundation/Services/URLComponents.hpp"

namespace {

// The body limit set here is 160 << 20 = 167,772,160 bytes, which leaves 10 MiB above the largest
// upload.
ns::URLSessionConfiguration sessionSettings(const std::string& caFile) {
    ns::URLSessionConfiguration configuration;
    configuration.caFile = caFile;
    // The service never redirects its API; a redirect would carry the token elsewhere.
    configuration.redirects = ns::URLSessionRedirects::None;
    // Downloads are held in memory; uploads stop at the service's 150 MiB.
    configuration.maximumBodyLength = 160ll << 20;
    return configuration;
}

// "a=1&b=2" with each value escaped, for an x-www-form-urlencoded body.
std::string formBody(const std::vector<ns::URLQueryItem>& items) {
    // URLComponents does the escaping and the joining with "&"; only its query part is used, and a
    // missing query becomes an empty body.
    ns::URLComponents parts;
    parts.setQueryItems(items);
    return parts.percentEncodedQuery().value_or("").UTF8String();
}

}  // namespace

// The session reads caFile from settings_, not from the parameter, which has been moved from by
// then. That works because settings_ is declared before session_ and so is initialised first; keep
// that order in the class.
DXDropboxClient::DXDropboxClient(DXDropboxClientSettings settings, sec::Keychain keychain)
    : settings_(std::move(settings)), keychain_(keychain), tokenStore_(keychain, cKeychainService),
      session_(std::make_shared<ns::URLSession>(sessionSettings(settings_.caFile))) {
    // abandoned_ is looked up when the sign-in is given up, not here, so a handler set after
    // construction is still the one that runs.
    pendingSignIn_ = std::make_unique<DXPendingSignIn>([this] {
        if (abandoned_) abandoned_();
    });
}

// ---- set-up and the signed-in client ------------------------------------------------------

void DXDropboxClient::setupWithAppKey(const std::string& appKey) { settings_.appKey = appKey; }

// A server recorded with the tokens wins over the current settings, so an account keeps talking to
// the server it signed in at. An empty record means the endpoints of the settings.
DXDropboxEndpoints DXDropboxClient::endpointsFor(const std::string& storedEndpoint) const {
    return storedEndpoint.empty() ? settings_.endpoints : DXDropboxEndpoints::atServer(storedEndpoint);
}

// Each call builds a new client from the tokens stored at that moment, over the one shared
// session. A client obtained earlier is not updated by a later sign-in or unlink, so ask again
// after either.
DXDropboxUserClientPtr DXDropboxClient::authorizedClient() const {
    auto tokens = tokenStore_.firstAccountTokens();
    if (!tokens) return nullptr;
    return std::make_shared<DXDropboxUserClient>(session_, endpointsFor(tokens->endpoint), tokens->accountId, tokens->accessToken);
}

void DXDropboxClient::unlinkAndResetClients() {
    // The caller gets no result, so the log line is the only trace of a failed removal.
    if (ns::ErrorPtr error = tokenStore_.removeAllAccounts()) {
        DXLogStorageError(DXStorageTypeDropbox, "The Dropbox sign-in could not be removed: %@", error->localizedDescription());
    }
}

ns::ErrorPtr DXDropboxClient::storeAccount(const std::string& accountId, const sec::SecretData& accessToken,
                                           const sec::SecretData& refreshToken) {
    // authorizedClient takes the first account in the store, so the old one has to go before the
    // new one is written; otherwise the old tokens could be picked up again.
    tokenStore_.removeAllAccounts();
    return tokenStore_.storeTokens({accountId, accessToken, refreshToken, settings_.endpointOverride});
}

// ---- sign-in -------------------------------------------------------------------------------

ns::URLPtr DXDropboxClient::authorizationURL(const DXOAuthPKCE& secrets) const {
    auto parts = ns::URLComponents::componentsWithString(ns::String(settings_.endpoints.web + "/oauth2/authorize"));
    if (!parts) return nullptr;
    parts->setQueryItems(std::vector<ns::URLQueryItem>{
        {"client_id", ns::String(settings_.appKey)},
        {"response_type", ns::String("code")},
        {"redirect_uri", ns::String(redirectScheme() + cRedirectPath)},
        {"state", ns::String(secrets.state)},
        {"code_challenge", ns::String(secrets.codeChallenge)},
        {"code_challenge_method", ns::String(DXOAuthPKCE::cChallengeMethod)},
        {"token_access_type", ns::String("offline")},
    });
    return parts->URL();
}

ns::ErrorPtr DXDropboxClient::authorize() {
    // Both checks come before begin(), so a sign-in that cannot start leaves the pending state
    // untouched.
    if (settings_.appKey.empty()) {
        return NSError_Additions::dockraErrorWithCode_andMessage(
            DXErrorCodeAuthorizationFailed, "Dropbox sign-in needs the app key (VELMORA_DROPBOX_APP_KEY or services.json)");
    }
    auto authorizer = DXSignInAuthorizer::shared();
    if (!authorizer) {
        return NSError_Additions::dockraErrorWithCode_andMessage(DXErrorCodeAuthorizationFailed, "No sign-in page can be shown here");
    }
    ns::URLPtr page = authorizationURL(pendingSignIn_->begin());
    if (!page) {
        // begin() has already made this sign-in the pending one; without end() it would go on
        // waiting for a redirect that no page can send.
        pendingSignIn_->end();
        return NSError_Additions::dockraErrorWithCode_andMessage(DXErrorCodeAuthorizationFailed, "The Dropbox sign-in address is not valid");
    }
    // Returning no error means only that the page was handed over. The outcome arrives later,
    // through handleRedirectURL or the abandoned handler.
    authorizer->presentSignInPage(page, ns::String(redirectScheme()));
    return nullptr;
}

std::shared_ptr<DXDropboxAuthResult> DXDropboxClient::handleRedirectURL(const ns::URLPtr& url) {
    using Kind = DXDropboxAuthResult::Kind;
    if (!url) return nullptr;
    // Another app key's scheme is never ours, whatever it carries.
    if (!url->scheme() || url->scheme()->UTF8String() != redirectScheme()) return std::make_shared<DXDropboxAuthResult>(Kind::Stray);
    DXSignInRedirect redirect = pendingSignIn_->acceptRedirect(*url);
    switch (redirect.kind) {
    case DXSignInRedirectKind::Stray:
        DXLogStorageInfo(DXStorageTypeDropbox, "Ignored a sign-in redirect that no sign-in was waiting for");
        return std::make_shared<DXDropboxAuthResult>(Kind::Stray);
    case DXSignInRedirectKind::Unreadable:
        return nullptr;
    case DXSignInRedirectKind::Cancelled:
        return std::make_shared<DXDropboxAuthResult>(Kind::Cancelled);
    case DXSignInRedirectKind::Refused:
        return std::make_shared<DXDropboxAuthResult>(Kind::Error, "Dropbox refused the sign-in: " + redirect.error);
    case DXSignInRedirectKind::Code: break;
    }
    // The result goes back to the caller while still Exchanging; the request's handler holds the
    // same object and settles it later. The other kinds above are final from the start.
    auto result = std::make_shared<DXDropboxAuthResult>(Kind::Exchanging);
    exchangeCode(redirect.code, redirect.codeVerifier, result);
    return result;
}

// The verifier proves that this client began the sign-in, so the app secret is not sent.
void DXDropboxClient::exchangeCode(const std::string& code, const std::string& verifier, const std::shared_ptr<DXDropboxAuthResult>& result) {
    ns::URLRequest request(ns::URL::URLWithString(ns::String(settings_.endpoints.api + "/oauth2/token")));
    request.setHTTPMethod("POST");
    request.setValue_forHTTPHeaderField("application/x-www-form-urlencoded", "Content-Type");
    request.setHTTPBody(ns::Data::fromString(formBody({
        {"grant_type", ns::String("authorization_code")},
        {"code", ns::String(code)},
        {"client_id", ns::String(settings_.appKey)},
        {"code_verifier", ns::String(verifier)},
        {"redirect_uri", ns::String(redirectScheme() + cRedirectPath)},
    })));
    // A running exchange does not keep the client alive, but it does hold the result that callers
    // wait on.
    std::weak_ptr<DXDropboxClient> weak = weak_from_this();
    auto task = session_->dataTaskWithRequest_completionHandler(
        request, [weak, result](std::optional<ns::Data> body, ns::HTTPURLResponsePtr response, ns::ErrorPtr error) {
            using Kind = DXDropboxAuthResult::Kind;
            auto client = weak.lock();
            const std::string text = body ? std::string(body->bytes(), body->bytes() + body->length()) : std::string();
            // Status 0 stands for no response at all, so it fails the test for 200 below.
            const ns::Integer status = response ? response->statusCode() : 0;
            if (!client || error || status != 200) {
                ns::ErrorPtr failure = DXDropboxUserClient::requestErrorForAnswer(status, text, response, error);
                return result->settle(Kind::Error, failure->localizedDescription().UTF8String());
            }
            DXDropboxTokenAnswer answer;
            if (ns::ErrorPtr unreadable = DXDropboxJSON::parseTokenAnswer(text, answer)) {
                return result->settle(Kind::Error, unreadable->localizedDescription().UTF8String());
            }
            // An answer without an account id is stored under the name "dropbox", so the tokens
            // still have an account to belong to.
            if (ns::ErrorPtr stored = client->storeAccount(answer.accountId.empty() ? std::string("dropbox") : answer.accountId,
                                                           sec::SecretData(answer.accessToken), sec::SecretData(answer.refreshToken))) {
                return result->settle(Kind::Error, "The Dropbox sign-in could not be stored: " + stored->localizedDescription().UTF8String());
            }
            // Success comes after the tokens are stored, so a block waiting on the result can
            // already call authorizedClient.
            result->settle(Kind::Success);
        });
    task->resume();
}

// ---- account check -------------------------------------------------------------------------

void DXDropboxClient::fetchAccountIdForToken(const sec::SecretData& token,
                                             ns::Block<void(const std::string& accountId, const ns::ErrorPtr& error)> done) {
    // The account id is left empty because it is what this call asks for. The token is only tried
    // here, not stored.
    auto client = std::make_shared<DXDropboxUserClient>(session_, endpointsFor(settings_.endpointOverride), "", token);
    // The block holds the client, which would otherwise lose its last local owner when this method
    // returns, before the answer is in.
    client->rpc("users/get_current_account", nullptr, [client, done](const DXDropboxResponse& response) {
        if (response.requestError) return done("", response.requestError);
        if (response.routeError) {
            return done("", DXDropboxUserClient::requestError(DXDropboxRequestErrorHTTP, "Dropbox refused the account query: " +
                                                                                             response.routeError->summary));
        }
        nlohmann::json object;
        ns::ErrorPtr error = DXDropboxJSON::parseObject(response.body, object);
        const auto id = object.is_object() ? object.find("account_id") : object.end();
        // An empty id counts as missing, so done gets either a usable id or an error.
        if (error || id == object.end() || !id->is_string() || id->get<std::string>().empty()) {
            return done("", DXDropboxUserClient::requestError(DXDropboxRequestErrorUnreadable, "Dropbox sent no account id"));
        }
        done(id->get<std::string>(), nullptr);
    });
}
