// The shared session: stored sign-in, OAuth 1.0a, token exchange, log-out.
#include "Dockra/Providers/Evernote/DXEvernoteSession.hpp"

#include "Dockra/Core/DXDispatcher.hpp"
#include "Dockra/Core/DXLog.hpp"
#include "Dockra/Core/DXPendingSignIn.hpp"
#include "Dockra/Core/DXSignInAuthorizer.hpp"
#include "Dockra/Core/DXStorageTypes.hpp"
#include "Platform/Foundation/Runtime/DispatchQueue.hpp"

#include <mutex>

namespace {

// Carries an Evernote sign-in from the first request to a stored token, and holds the process's
// shared session. authenticate asks for temporary credentials, their answer leads to the service's
// page, handleOpenURL takes the callback, and exchange trades its verifier for the token that keep
// stores. pending_ marks the running sign-in and each step stops without it; finish clears it and
// answers everyone waiting. Network and timer callbacks hold weak pointers, so they do nothing
// once the session is gone. The mutex guards the shared pointer alone, not a session's own state.
std::mutex gSessionMutex;
std::shared_ptr<DXEvernoteSession> gSharedSession;

ns::ErrorPtr clientError(ns::Integer code, const std::string& text) {
    return ns::Error::errorWithDomain_code_message(DXEvernoteClientErrorDomain, code, ns::String(text));
}

std::shared_ptr<ns::URLSession> makeSession(const DXEvernoteClientSettings& settings) {
    ns::URLSessionConfiguration configuration;
    configuration.caFile = settings.caFile;
    // The answers change pending_, current_ and completions_ without a lock, so they have to
    // arrive on the main queue.
    configuration.completionQueue = ns::URLSessionCompletionQueue::Main;
    configuration.maximumBodyLength = DXEvernoteOAuth::cMaximumFormLength;
    // A redirect is not followed: it reaches requestOAuth as a status other than 200 and fails
    // that step.
    configuration.redirects = ns::URLSessionRedirects::None;
    return std::make_shared<ns::URLSession>(configuration);
}

}  // namespace

// The parameter is moved into settings_ first, so session_ is built from the member. This relies
// on settings_ being declared before session_.
DXEvernoteSession::DXEvernoteSession(DXEvernoteSessionSettings settings, sec::Keychain keychain)
    : settings_(std::move(settings)), tokens_(std::move(keychain), cKeychainService), session_(makeSession(settings_.client)) {
    current_ = tokens_.firstAccountTokens();
    // A stored record lacking the token or the address counts as signed out, because
    // createNoteStore needs both.
    if (current_ && (current_->accessToken.isEmpty() || current_->endpoint.empty())) current_.reset();
}

std::shared_ptr<DXEvernoteSession> DXEvernoteSession::sharedSession() {
    // The pointer is copied under the lock, so the caller's session stays alive even if another is
    // set right after.
    std::lock_guard lock(gSessionMutex);
    return gSharedSession;
}

void DXEvernoteSession::setSharedSession(std::shared_ptr<DXEvernoteSession> session) {
    std::lock_guard lock(gSessionMutex);
    gSharedSession = std::move(session);
}

bool DXEvernoteSession::isAuthenticated() const { return current_.has_value(); }

DXEvernoteNoteStorePtr DXEvernoteSession::createNoteStore() const {
    if (!current_) return nullptr;
    return std::make_shared<DXEvernoteNoteStore>(current_->endpoint, current_->accessToken, settings_.client);
}

void DXEvernoteSession::logout() {
    // Memory is cleared first, so isAuthenticated is false from here on even if the keychain
    // removal fails; that failure is logged, not returned.
    current_.reset();
    if (ns::ErrorPtr error = tokens_.removeAllAccounts()) {
        DXLogStorageError(DXStorageTypeEvernote, "The Evernote sign-in could not be removed: %@", error->localizedDescription());
    }
}

ns::ErrorPtr DXEvernoteSession::keep(const sec::SecretData& token, const std::string& noteStoreUrl) {
    DXAccountTokens tokens{cAccountId, token, {}, noteStoreUrl};
    // Stored before current_ changes: if the keychain refuses, the session keeps the state it had
    // and the caller gets the error.
    if (ns::ErrorPtr error = tokens_.storeTokens(tokens)) return error;
    current_ = tokens;
    return nullptr;
}

void DXEvernoteSession::finish(ns::ErrorPtr error) {
    // The state is reset and the list moved out before any completion runs. A completion may then
    // call authenticate again and start a new sign-in, without joining the ended one or growing
    // the list being walked.
    pending_.reset();
    auto completions = std::move(completions_);
    completions_.clear();
    for (const Completion& completion : completions) completion(error);
}

void DXEvernoteSession::authenticate(Completion completion) {
    std::weak_ptr<DXEvernoteSession> weak = weak_from_this();
    if (isAuthenticated()) {
        ns::dispatchMain([completion] {
            if (completion) completion(nullptr);
        });
        return;
    }
    // Queued before the pending check, so a call during a sign-in joins it: two calls make one
    // request and finish answers both. Empty completions are left out because finish calls each
    // without a test.
    if (completion) completions_.push_back(std::move(completion));
    if (pending_) return;
    pending_ = Pending{};
    // Tells sign-ins apart for the grace timer: one started during sign-in 1 finds generation 2
    // during the next and does nothing.
    pending_->generation = ++generation_;
    requestOAuth({{"oauth_callback", callbackScheme() + "://response"}}, {}, [weak](std::string body, ns::ErrorPtr error) {
        if (auto session = weak.lock()) session->temporaryCredentialsAnswered(std::move(body), std::move(error));
    });
}

void DXEvernoteSession::requestOAuth(DXOAuth1Parameters parameters, std::string_view tokenSecret,
                                     ns::Block<void(std::string, ns::ErrorPtr)> done) {
    const std::string address = settings_.host + "/oauth";
    // The signature covers the method and the address without its query; the signed query is
    // appended afterwards. For the first request tokenSecret is empty, as no token exists yet.
    const std::string query = DXEvernoteOAuth::signedQuery("GET", address, std::move(parameters), settings_.consumerKey,
                                                           settings_.consumerSecret.reveal(), tokenSecret);
    ns::URLPtr url = ns::URL::URLWithString(ns::String(address + "?" + query));
    if (!url) {
        // Sent through the main queue so that done never runs inside requestOAuth, just as with a
        // network answer.
        ns::dispatchMain([done] { done({}, clientError(DXEvernoteClientErrorTransport, "Evernote: the service host is no URL")); });
        return;
    }
    ns::URLRequest request(url);
    auto task = session_->dataTaskWithRequest_completionHandler(
        request, [done](std::optional<ns::Data> body, ns::HTTPURLResponsePtr response, ns::ErrorPtr error) {
            if (error || !response) {
                const std::string why = error ? error->localizedDescription().UTF8String() : std::string("no answer");
                return done({}, clientError(DXEvernoteClientErrorTransport, "Evernote could not be reached: " + why));
            }
            if (response->statusCode() != 200) {
                return done({}, clientError(DXEvernoteClientErrorTransport,
                                            "Evernote refused the sign-in step (HTTP " + std::to_string(response->statusCode()) + ")"));
            }
            // A 200 without a body is passed on as empty text; the callers' checks for required
            // fields then reject it.
            done(body ? std::string(body->asStringView()) : std::string(), nullptr);
        });
    task->resume();
}

void DXEvernoteSession::temporaryCredentialsAnswered(std::string body, ns::ErrorPtr error) {
    // Without a pending sign-in the answer is dropped; the code below reads pending_ without
    // testing it again.
    if (!pending_) return;
    if (error) return finish(error);
    auto form = DXEvernoteOAuth::parseForm(body);
    if (!form || (*form)["oauth_token"].empty() || (*form)["oauth_callback_confirmed"] != "true") {
        return finish(clientError(DXEvernoteClientErrorUnreadable, "Evernote's sign-in answer lacks the temporary credentials"));
    }
    // Kept for the later steps: handleOpenURL compares the callback's token with this one, and
    // exchange signs with the secret.
    pending_->token = (*form)["oauth_token"];
    pending_->tokenSecret = sec::SecretData((*form)["oauth_token_secret"]);
    auto authorizer = DXSignInAuthorizer::shared();
    if (!authorizer) return finish(clientError(DXEvernoteClientErrorTransport, "Evernote: no sign-in page can be shown"));
    ns::URLPtr page = ns::URL::URLWithString(
        ns::String(settings_.host + "/OAuth.action?oauth_token=" + DXEvernoteOAuth::percentEncoded(pending_->token)));
    if (!page) return finish(clientError(DXEvernoteClientErrorTransport, "Evernote: the service host is no URL"));
    // Set before the page is presented, because handleOpenURL ignores a callback that arrives
    // while this is false.
    pending_->pageShown = true;
    authorizer->presentSignInPage(page, ns::String(callbackScheme()));
}

bool DXEvernoteSession::handleOpenURL(const ns::URLPtr& url) {
    if (!url || !url->scheme() || url->scheme()->UTF8String() != callbackScheme()) return false;
    auto token = DXPendingSignIn::redirectParameter(*url, "oauth_token");
    // pageShown is true only from showing the page to the first matching callback, so one arriving
    // during either network request is ignored.
    if (!pending_ || !pending_->pageShown || !token || *token != pending_->token) {
        DXLogStorageInfo(DXStorageTypeEvernote, "Ignored a sign-in callback that no sign-in was waiting for");
        return false;
    }
    auto verifier = DXPendingSignIn::redirectParameter(*url, "oauth_verifier");
    pending_->pageShown = false;  // a replay of this callback finds nothing to continue
    // An empty verifier counts as a missing one. The result is still true, since the URL did
    // belong to this sign-in.
    if (!verifier || verifier->empty()) {
        finish(clientError(DXEvernoteClientErrorCancelled, "The Evernote sign-in was cancelled"));
        return true;
    }
    // With pageShown now false the grace timer cannot end the sign-in, even if the exchange takes
    // longer than the grace.
    exchange(*verifier);
    return true;
}

void DXEvernoteSession::exchange(const std::string& verifier) {
    std::weak_ptr<DXEvernoteSession> weak = weak_from_this();
    // requestOAuth takes a view of the secret and uses it before returning, so this local copy
    // lives long enough.
    const std::string secret(pending_->tokenSecret.reveal());
    requestOAuth({{"oauth_token", pending_->token}, {"oauth_verifier", verifier}}, secret, [weak](std::string body, ns::ErrorPtr error) {
        if (auto session = weak.lock()) session->exchangeAnswered(std::move(body), std::move(error));
    });
}

void DXEvernoteSession::exchangeAnswered(std::string body, ns::ErrorPtr error) {
    if (!pending_) return;
    if (error) return finish(error);
    auto form = DXEvernoteOAuth::parseForm(body);
    // Both fields are required: a record without either would be discarded by the constructor at
    // the next start.
    if (!form || (*form)["oauth_token"].empty() || (*form)["edam_noteStoreUrl"].empty()) {
        return finish(clientError(DXEvernoteClientErrorUnreadable, "Evernote's token answer lacks the token or the note store address"));
    }
    // keep's result becomes the outcome: null is success, and a keychain failure is reported as a
    // failed sign-in.
    finish(keep(sec::SecretData((*form)["oauth_token"]), (*form)["edam_noteStoreUrl"]));
}

void DXEvernoteSession::handleDidBecomeActive() {
    // Becoming active while a request is running starts no timer, as no page is waiting for the
    // user.
    if (!pending_ || !pending_->pageShown) return;
    // The callback, if any, arrives right after the app becomes active; none within the grace is a sign-in left behind.
    std::weak_ptr<DXEvernoteSession> weak = weak_from_this();
    const unsigned generation = pending_->generation;
    DXDispatcher::dispatchAfter_block(cBecomeActiveGraceSeconds, [weak, generation] {
        auto session = weak.lock();
        // Everything is tested again because the grace has passed: a callback after 0.3 s has
        // cleared pageShown, so the timer firing at 1 s changes nothing.
        if (!session || !session->pending_ || session->pending_->generation != generation || !session->pending_->pageShown) return;
        session->finish(clientError(DXEvernoteClientErrorTransport, "Transport Error"));
    });
}

void DXEvernoteSession::authenticateWithToken(const sec::SecretData& token, Completion completion) {
    std::weak_ptr<DXEvernoteSession> weak = weak_from_this();
    // Runs apart from the page sign-in: it neither reads nor sets pending_, and its completion is
    // called directly, not through finish.
    DXEvernoteNoteStore::getNoteStoreUrl(settings_.host, token, settings_.client,
                                         [weak, token, completion](std::string url, ns::ErrorPtr error) {
                                             auto session = weak.lock();
                                             if (!session) return;
                                             // error is reused, so a keychain failure in keep
                                             // reaches the completion just like a failed lookup.
                                             if (!error) error = session->keep(token, url);
                                             if (completion) completion(error);
                                         });
}
