// The Drive client: calls, paging, token refresh and error answers.
#include "Dockra/Providers/GoogleDrive/DXGoogleDriveService.hpp"

#include "Dockra/Core/DXDownloadLimit.hpp"
#include "Dockra/Core/DXLog.hpp"
#include "Dockra/Providers/GoogleDrive/DXGoogleDriveMultipart.hpp"
#include "Platform/Foundation/Runtime/DispatchQueue.hpp"
#include "Platform/Foundation/Services/URLComponents.hpp"
#include "Platform/Foundation/Values/Date.hpp"
#include "Platform/Foundation/Values/Format.hpp"

#include <algorithm>

namespace {

ns::URLSessionConfiguration sessionSettings(const std::string& caFile) {
    ns::URLSessionConfiguration configuration;
    configuration.caFile = caFile;
    // A redirect would carry the token elsewhere; the API never sends one.
    configuration.redirects = ns::URLSessionRedirects::None;
    // 160 MiB, which is 167772160 bytes, for each answer of this session; getFile sets a further
    // bound on a request for contents.
    configuration.maximumBodyLength = 160ll << 20;
    return configuration;
}

// Serves both the addresses and the token endpoint's form bodies, so a change to the escaping here
// alters both.
std::string encodedQuery(const std::vector<ns::URLQueryItem>& items) {
    ns::URLComponents parts;
    parts.setQueryItems(items);
    return parts.percentEncodedQuery().value_or("").UTF8String();
}

std::vector<ns::URLQueryItem> itemsOf(const DXGoogleDriveService::Query& query) {
    std::vector<ns::URLQueryItem> items;
    for (const auto& [name, value] : query) items.push_back({ns::String(name), ns::String(value)});
    return items;
}

// Percent-escapes an id as one path segment.
std::string pathSegment(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // The bytes are read as unsigned because a negative char would be undefined for isalnum and
    // would index outside the hex table. A slash, byte 0x2F, becomes %2F, so it cannot start a new
    // segment; a two-byte UTF-8 letter becomes two escapes.
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') out += static_cast<char>(c);
        else out += std::string("%") + hex[c >> 4] + hex[c & 15];
    }
    return out;
}

}  // namespace

// The flag is set before the task is stopped, so a completion handler run by the cancellation
// already finds it and stays silent. It also covers the time when no task exists yet: the block
// waiting in authorizedSend checks it before sending.
void DXGoogleDriveTicket::cancel() {
    cancelled_ = true;
    if (auto task = std::move(task_)) task->cancel();
}

DXGoogleDriveService::DXGoogleDriveService(DXGoogleDriveEndpoints endpoints, const std::string& caFile)
    : endpoints_(std::move(endpoints)), session_(std::make_shared<ns::URLSession>(sessionSettings(caFile))) {}

void DXGoogleDriveService::setClientCredentials(std::string clientId, sec::SecretData clientSecret) {
    clientId_ = std::move(clientId);
    clientSecret_ = std::move(clientSecret);
}

// Only the query is escaped here; the path must arrive with its ids already passed through
// pathSegment.
std::string DXGoogleDriveService::fileURL(const std::string& base, const std::string& path, const Query& query) {
    std::string address = base + path;
    if (!query.empty()) address += "?" + encodedQuery(itemsOf(query));
    return address;
}

// The session's own error comes first, then the service's message, then a general text: a 503
// without a readable message gives "Google Drive answered HTTP 503". For an answer the code is the
// HTTP status, which refresh relies on to recognise a refusal.
ns::ErrorPtr DXGoogleDriveService::errorForAnswer(ns::Integer status, const std::string& body, const ns::ErrorPtr& transferError) {
    if (transferError) return transferError;
    std::string message = DXGoogleDriveJSON::errorMessage(body);
    if (message.size() > 300) message = message.substr(0, 300) + "…";
    if (message.empty()) message = ns::stringWithFormat("Google Drive answered HTTP %ld", status).UTF8String();
    return ns::Error::errorWithDomain_code_message(DXGoogleDriveErrorDomain, status, ns::String(message));
}

// ---- sending ------------------------------------------------------------------------------

void DXGoogleDriveService::authorizedSend(const DXGoogleDriveTicketPtr& ticket, RequestMaker make, BodyCallback callback) {
    // The waiting block does not keep the service alive. If the service is released before the
    // block runs, the call ends without an answer, just as for a cancelled ticket.
    std::weak_ptr<DXGoogleDriveService> weak = weak_from_this();
    auto go = [weak, ticket, make, callback](const ns::ErrorPtr& refreshError) {
        auto service = weak.lock();
        if (ticket->isCancelled() || !service) return;
        if (refreshError) return callback("", refreshError);
        // Without any token no refresh is due, so the call arrives here and gets the same 401 code
        // as a refusal by the server, with no request sent.
        if (!service->authorization_.canAuthorize() || service->authorization_.accessToken.isEmpty()) {
            return callback("", ns::Error::errorWithDomain_code_message(DXGoogleDriveErrorDomain, 401, u"Google Drive - Not signed in."));
        }
        // The request is built only now, after any refresh, so that the header carries the renewed
        // token and not the one held when the call was made.
        ns::URLRequest request = make();
        request.setValue_forHTTPHeaderField("Bearer " + std::string(service->authorization_.accessToken.reveal()), "Authorization");
        auto task = service->session_->dataTaskWithRequest_completionHandler(
            request, [ticket, callback](std::optional<ns::Data> body, ns::HTTPURLResponsePtr response, ns::ErrorPtr error) {
                if (ticket->isCancelled()) return;
                // The finished task is let go before the callback runs; a listing puts the task of
                // its next page into the same ticket.
                ticket->setTask(nullptr);
                const std::string text = body ? std::string(body->asStringView()) : std::string();
                const ns::Integer status = response ? response->statusCode() : 0;
                if (!error && status >= 200 && status < 300) return callback(text, nullptr);
                // With neither an error nor a response there is no status to report, so the error
                // carries code 0.
                if (!error && !response) error = ns::Error::errorWithDomain_code_message(DXGoogleDriveErrorDomain, 0, u"Google Drive - No answer.");
                callback("", errorForAnswer(status, text, error));
            });
        // The ticket holds the task before it starts, so a cancel can reach it from the first
        // moment.
        ticket->setTask(task);
        task->resume();
    };
    // A refresh is due from 60 seconds before the expiry: with an expiry of 5000 it is due from
    // 4940 on. An unknown expiry, 0, makes it due only when the access token is empty. The call
    // itself waits in the block until the refresh has answered.
    if (authorization_.needsRefresh(ns::Date::now().timeIntervalSince1970())) return refresh(go);
    // Never inside the call: the caller keeps its ticket first.
    ns::dispatchMain([go] { go(nullptr); });
}

DXGoogleDriveTicketPtr DXGoogleDriveService::getFile(const std::string& id, const Query& query, BodyCallback callback) {
    auto ticket = std::make_shared<DXGoogleDriveTicket>();
    const std::string address = fileURL(endpoints_.api, "/drive/v3/files/" + pathSegment(id), query);
    // A file's contents ("alt=media") keep to every storage's download bound,
    // within the session's own cap on bodies held in memory.
    const bool contents = std::find(query.begin(), query.end(), std::pair<std::string, std::string>("alt", "media")) != query.end();
    authorizedSend(ticket, [address, contents] {
        ns::URLRequest request(ns::URL::URLWithString(ns::String(address)));
        // The limit is looked up as the request is built, after any refresh, and not when getFile
        // is called.
        if (contents) request.setMaximumResponseLength(DXDownloadLimit::transferBound(DXDownloadLimit::current().bytes));
        return request;
    }, std::move(callback));
    return ticket;
}

DXGoogleDriveTicketPtr DXGoogleDriveService::send(const std::string& method, const std::string& path, const Query& query,
                                                  const std::optional<nlohmann::json>& metadata, BodyCallback callback) {
    auto ticket = std::make_shared<DXGoogleDriveTicket>();
    // The path's segments after /drive/v3/files are ids: escaped.
    std::string escaped = path;
    const std::string root = "/drive/v3/files/";
    // Tests for the prefix, then escapes the text up to the next slash and keeps what follows:
    // "/drive/v3/files/a b/copy" has its slash at 3 in the rest and becomes
    // "/drive/v3/files/a%20b/copy". The bare "/drive/v3/files" of a creating call lacks the final
    // slash and passes unchanged.
    if (path.rfind(root, 0) == 0) {
        std::string rest = path.substr(root.size());
        const auto slash = rest.find('/');
        escaped = root + pathSegment(rest.substr(0, slash)) + (slash == std::string::npos ? "" : rest.substr(slash));
    }
    const std::string address = fileURL(endpoints_.api, escaped, query);
    const std::string body = metadata ? metadata->dump() : std::string();
    authorizedSend(
        ticket,
        [address, method, body, hasBody = metadata.has_value()] {
            ns::URLRequest request(ns::URL::URLWithString(ns::String(address)));
            request.setHTTPMethod(method);
            // Tells absent metadata from an empty object: without metadata neither body nor
            // content type is set, while an empty object is sent as {}.
            if (hasBody) {
                request.setValue_forHTTPHeaderField("application/json; charset=UTF-8", "Content-Type");
                request.setHTTPBody(ns::Data::fromString(body));
            }
            return request;
        },
        std::move(callback));
    return ticket;
}

DXGoogleDriveTicketPtr DXGoogleDriveService::upload(const std::string& id, const nlohmann::json& metadata, const std::string& media,
                                                    const std::string& mediaType, const std::string& fields, BodyCallback callback) {
    auto ticket = std::make_shared<DXGoogleDriveTicket>();
    // An empty id means a new file: the path then ends at the collection and the method below is
    // POST. With an id the same call changes that file by PATCH.
    const std::string path = "/upload/drive/v3/files" + (id.empty() ? std::string() : "/" + pathSegment(id));
    const std::string address = fileURL(endpoints_.upload, path, {{"uploadType", "multipart"}, {"fields", fields}});
    // Shared because the block that builds the request is copied on its way through
    // authorizedSend; each copy would otherwise duplicate the whole media.
    auto part = std::make_shared<DXGoogleDriveMultipart>(DXGoogleDriveMultipart::make(metadata.dump(), media, mediaType));
    authorizedSend(
        ticket,
        [address, part, method = id.empty() ? "POST" : "PATCH"] {
            ns::URLRequest request(ns::URL::URLWithString(ns::String(address)));
            request.setHTTPMethod(method);
            request.setValue_forHTTPHeaderField(part->contentType, "Content-Type");
            request.setHTTPBody(ns::Data::fromString(part->body));
            return request;
        },
        std::move(callback));
    return ticket;
}

// ---- listing --------------------------------------------------------------------------------

DXGoogleDriveTicketPtr DXGoogleDriveService::listFiles(const std::string& q, const std::string& fields, FilesCallback callback) {
    auto ticket = std::make_shared<DXGoogleDriveTicket>();
    // All pages share this one ticket and one vector, so a single cancel stops the listing at
    // whatever page it has reached.
    listPage(ticket, q, fields, "", 0, std::make_shared<std::vector<DXGoogleDriveFile>>(), std::move(callback));
    return ticket;
}

void DXGoogleDriveService::listPage(const DXGoogleDriveTicketPtr& ticket, const std::string& q, const std::string& fields,
                                    const std::string& pageToken, std::size_t pages, std::shared_ptr<std::vector<DXGoogleDriveFile>> files,
                                    FilesCallback callback) {
    // The search and the fields are sent again with each page token, so that every page answers
    // the same question.
    Query query{{"q", q}, {"fields", fields}, {"pageSize", cListPageSize}};
    if (!pageToken.empty()) query.emplace_back("pageToken", pageToken);
    const std::string address = fileURL(endpoints_.api, "/drive/v3/files", query);
    std::weak_ptr<DXGoogleDriveService> weak = weak_from_this();
    authorizedSend(
        ticket, [address] { return ns::URLRequest(ns::URL::URLWithString(ns::String(address))); },
        [weak, ticket, q, fields, pages, files, callback](const std::string& body, const ns::ErrorPtr& error) {
            // A failure on a later page drops the files gathered so far: the caller gets the whole
            // listing or an error, never a part that looks complete.
            if (error) return callback({}, error);
            DXGoogleDriveListPage page;
            if (ns::ErrorPtr unreadable = DXGoogleDriveJSON::parseListPage(body, page)) return callback({}, unreadable);
            // Warnings do not fail the listing; they are logged and the page's files still count.
            for (const std::string& warning : page.warnings) DXLogWarning("%@", ns::String(warning));
            for (DXGoogleDriveFile& file : page.files) files->push_back(std::move(file));
            if (page.nextPageToken.empty()) return callback(*files, nullptr);
            // A server that never stops paging gets an end instead of all the memory.
            if (pages + 1 >= cMaximumPages) {
                return callback({}, ns::Error::errorWithDomain_code_message(DXGoogleDriveErrorDomain, 0,
                                                                            u"Google Drive - The listing did not end after 10000 pages."));
            }
            // Each page goes through authorizedSend again, so a token that expires during a long
            // listing is refreshed between pages.
            if (auto service = weak.lock()) service->listPage(ticket, q, fields, page.nextPageToken, pages + 1, files, callback);
        });
}

// ---- tokens ---------------------------------------------------------------------------------

ns::URLPtr DXGoogleDriveService::authorizationURL(const std::string& redirectURI, const std::string& state, const std::string& challenge) const {
    auto parts = ns::URLComponents::componentsWithString(ns::String(endpoints_.authorize));
    if (!parts) return nullptr;
    // The challenge must be the SHA-256 form of the verifier that exchangeCode sends later, as
    // S256 declares. The offline access type asks Google for a refresh token, without which
    // needsRefresh stays false and the sign-in lasts only as long as its access token.
    parts->setQueryItems(std::vector<ns::URLQueryItem>{
        {"client_id", ns::String(clientId_)},
        {"response_type", ns::String("code")},
        {"redirect_uri", ns::String(redirectURI)},
        {"scope", ns::String("https://www.googleapis.com/auth/drive")},
        {"state", ns::String(state)},
        {"code_challenge", ns::String(challenge)},
        {"code_challenge_method", ns::String("S256")},
        {"access_type", ns::String("offline")},
    });
    return parts->URL();
}

// Changes the given authorisation in place, so its endpoint survives. The answer is parsed into a
// separate value first: an unreadable one leaves the authorisation untouched.
ns::ErrorPtr DXGoogleDriveService::authorizationFromTokenAnswer(const std::string& body, DXGoogleDriveAuthorization& authorization) {
    DXGoogleDriveTokenAnswer answer;
    if (ns::ErrorPtr unreadable = DXGoogleDriveJSON::parseTokenAnswer(body, answer)) return unreadable;
    authorization.accessToken = sec::SecretData(answer.accessToken);
    // A refresh answer usually carries no new refresh token: the old one stays.
    if (!answer.refreshToken.empty()) authorization.refreshToken = sec::SecretData(answer.refreshToken);
    // The lifetime becomes a point in time: an answer at 1000000 with 3600 seconds gives 1003600,
    // so a refresh is due from 1003540. Without a lifetime the expiry is 0, unknown.
    authorization.expiry = answer.expiresIn ? ns::Date::now().timeIntervalSince1970() + *answer.expiresIn : 0;
    return nullptr;
}

namespace {

ns::URLRequest tokenRequest(const std::string& address, std::vector<ns::URLQueryItem> fields) {
    ns::URLRequest request(ns::URL::URLWithString(ns::String(address)));
    request.setHTTPMethod("POST");
    request.setValue_forHTTPHeaderField("application/x-www-form-urlencoded", "Content-Type");
    request.setHTTPBody(ns::Data::fromString(encodedQuery(fields)));
    return request;
}

}  // namespace

void DXGoogleDriveService::postToToken(std::vector<ns::URLQueryItem> fields, TokenAnswerCallback done) {
    fields.push_back({"client_id", ns::String(clientId_)});
    // A client without a secret leaves the field out altogether instead of sending it empty.
    if (!clientSecret_.isEmpty()) fields.push_back({"client_secret", ns::String(std::string(clientSecret_.reveal()))});
    std::weak_ptr<DXGoogleDriveService> weak = weak_from_this();
    auto task = session_->dataTaskWithRequest_completionHandler(
        tokenRequest(endpoints_.token, std::move(fields)),
        [weak, done](std::optional<ns::Data> body, ns::HTTPURLResponsePtr response, ns::ErrorPtr error) {
            // The live service is handed to the callback, so callers need not capture it; once it
            // is gone, the callback does not run.
            auto service = weak.lock();
            if (!service) return;
            const std::string text = body ? std::string(body->asStringView()) : std::string();
            const ns::Integer status = response ? response->statusCode() : 0;
            // Only 200 counts as success here, while API calls accept the whole 2xx range. The
            // body goes along with the error because refresh reads the message from it again.
            if (error || status != 200) return done(*service, text, errorForAnswer(status, text, error));
            done(*service, text, nullptr);
        });
    task->resume();
}

void DXGoogleDriveService::refresh(ns::Block<void(const ns::ErrorPtr& error)> done) {
    postToToken({{"grant_type", ns::String("refresh_token")}, {"refresh_token", ns::String(std::string(authorization_.refreshToken.reveal()))}},
                [done](DXGoogleDriveService& service, const std::string& text, const ns::ErrorPtr& error) {
                    if (error) {
                        // A refused refresh token means the sign-in is gone: the same as a refused call.
                        const bool refused = error->domain() == DXGoogleDriveErrorDomain && (error->code() == 400 || error->code() == 401);
                        // A 400 comes back as 401 with the service's message kept. Transport
                        // errors and other statuses, such as 503, pass unchanged, so a passing
                        // failure is not taken for a lost sign-in.
                        return done(refused ? errorForAnswer(401, text, nullptr) : error);
                    }
                    // Works on a copy, which carries over the old refresh token and endpoint; if
                    // the answer is unreadable, the current tokens stay in place.
                    DXGoogleDriveAuthorization renewed = service.authorization_;
                    if (ns::ErrorPtr unreadable = authorizationFromTokenAnswer(text, renewed)) return done(unreadable);
                    service.authorization_ = std::move(renewed);
                    // Runs after the new tokens are installed, so the handler can read them from
                    // authorization(), and before the waiting call is sent.
                    if (service.changed_) service.changed_();
                    done(nullptr);
                });
}

// The redirect address must be the one given to authorizationURL, and the verifier the one behind
// its challenge, or the server refuses the code.
void DXGoogleDriveService::exchangeCode(const std::string& code, const std::string& verifier, const std::string& redirectURI,
                                        AuthorizationCallback done) {
    postToToken({{"grant_type", ns::String("authorization_code")},
                 {"code", ns::String(code)},
                 {"code_verifier", ns::String(verifier)},
                 {"redirect_uri", ns::String(redirectURI)}},
                [done](DXGoogleDriveService& service, const std::string& text, const ns::ErrorPtr& error) {
                    if (error) return done(std::nullopt, error);
                    DXGoogleDriveAuthorization fresh;
                    // Recorded with the tokens, so that a later restore can tell which server they
                    // belong to.
                    fresh.endpoint = service.endpointOverride_;
                    if (ns::ErrorPtr unreadable = authorizationFromTokenAnswer(text, fresh)) return done(std::nullopt, unreadable);
                    done(fresh, nullptr);
                });
}
