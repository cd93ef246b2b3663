// The WebDAV client over a URLSession: request forming, status errors, and
// the listing's entries turned into decoded server paths.
#include "Platform/Net/WebDAV/WebDAVClient.hpp"

#include "Platform/Foundation/Runtime/DispatchQueue.hpp"
#include "Platform/Foundation/Services/Bundle.hpp"
#include "Platform/Foundation/Values/Format.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Platform/Net/RedirectPolicy.hpp"
#include "Platform/Net/URLError.hpp"
#include "Platform/Net/WebDAV/WebDAVLock.hpp"
#include "Platform/Net/WebDAV/WebDAVPaths.hpp"

#include <cmath>
#include <cstdio>
#include <ctime>

namespace ns {

namespace {

// The properties the listing asks for, in this order, and the entity tag.
constexpr const char* cPropfindBody =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<D:propfind xmlns:D=\"DAV:\"><D:prop>"
    "<D:resourcetype/><D:creationdate/><D:getlastmodified/><D:displayname/><D:getcontentlength/>"
    "<D:getcontenttype/><D:lockdiscovery/><D:supportedlock/><D:getetag/>"
    "</D:prop></D:propfind>\n";

// "/dav/Notes/" becomes "/dav/Notes", while "/" stays as it is. The listing compares paths in this
// form, because servers differ on whether a collection ends with a slash.
std::string withoutTrailingSlashKeepingRoot(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// "/dav/Notes" gives "/dav"; "/dav" gives "/", as its only slash is at position 0. The path must
// have lost its trailing slash first, since "/dav/" would give "/dav".
std::string parentOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos || slash == 0 ? "/" : path.substr(0, slash);
}

// A path that still ends with a slash would give an empty name, so callers strip it first.
std::string lastSegment(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The href is the server's text and can be of any length, so the log gets at most its first 200
// bytes.
void warn(const std::string& problem, const std::string& href) {
    Log(u"[WebDAV] left out of a listing: %@ (%@)", String(problem), String(href.substr(0, 200)));
}

// Replaces the platform's cancellation error, so that callers find code -1 in the WebDAV domain.
ErrorPtr cancelledError() {
    return Error::errorWithDomain_code_message(WebDAVErrorDomain, WebDAVErrorCodeCancelled, u"The request was cancelled");
}

}  // namespace

// Takes the entries by value, so their tags can be moved into the items. Both sides of each
// comparison lose their trailing slash, but the item keeps the path as the server wrote it.
std::vector<WebDAVItem> webDAVItemsOfListing(const URL& server, const std::string& requested, WebDAVDepth depth,
                                             WebDAVListing listing, std::vector<WebDAVEntry> entries) {
    const std::string listed = withoutTrailingSlashKeepingRoot(requested);
    std::vector<WebDAVItem> items;
    items.reserve(entries.size());
    for (WebDAVEntry& entry : entries) {
        WebDAVHref href = webDAVPathOfHref(server, entry.href);
        // An unusable href costs just that entry; the rest of the listing is still delivered.
        if (!href.path) {
            warn(href.problem, entry.href);
            continue;
        }
        const std::string path = withoutTrailingSlashKeepingRoot(*href.path);
        // This mode skips the checks below, so the listed resource, deeper entries and names
        // beginning with "." all stay in.
        if (listing == WebDAVListing::AsSent) {
            items.push_back({*href.path, entry.isCollection, entry.contentLength, entry.lastModified, std::move(entry.etag)});
            continue;
        }
        if (depth == WebDAVDepth::One) {
            // Asked for "/dav/Notes", a server usually also lists "/dav/Notes/" itself. That is
            // expected, so it is dropped without a log line.
            if (path == listed) continue;  // the collection itself
            // With "/dav/Notes" listed, "/dav/Notes/a.txt" has the right parent and stays, while
            // "/dav/Notes/a/b" has the parent "/dav/Notes/a" and is left out.
            if (parentOf(path) != listed) {
                warn("an entry outside the listed folder", entry.href);
                continue;
            }
        }
        // Hidden names stay out of listings; asked for by name (depth 0) the entry counts.
        if (depth == WebDAVDepth::One && lastSegment(path).starts_with(".")) continue;
        items.push_back({*href.path, entry.isCollection, entry.contentLength, entry.lastModified, std::move(entry.etag)});
    }
    return items;
}

// The status itself becomes the error code, so callers can tell a 412 from a 423 without reading
// the message. The location matters only for a 3xx.
ErrorPtr webDAVStatusError(Integer status, const std::optional<std::string>& location) {
    auto main = Bundle::mainBundle();
    // Without a main bundle the key itself is the message, which is why the keys are readable
    // English.
    auto text = [&](const char16_t* key) {
        return main ? main->localizedStringForKey_value_table(key, std::nullopt, std::nullopt) : String(key);
    };
    String message;
    if (status >= 300 && status < 400) {
        // A Location may be missing, unparsable or relative: "/login" has no host, so the message
        // then says "another address". Otherwise only the origin is shown, which keeps the
        // target's path and query out of the message.
        URLPtr target = location ? URL::URLWithString(String(*location)) : nullptr;
        const std::string host = target && target->host() ? originOfURL(*target) : std::string("another address");
        message = stringWithFormat("The server redirects to %@; give that address instead (redirects are not followed)",
                                   String(host));
    } else if (status == 401) {
        message = u"The server did not accept the user name and password";
    } else if (status == 403) {
        message = text(u"Forbidden Request");
    } else if (status == 404) {
        message = u"The server has nothing at that path";
    } else if (status == 412) {
        message = u"The server refused the change: its precondition failed";
    } else if (status == 423) {
        message = u"The resource is locked on the server";
    } else if (status == 500) {
        message = text(u"Unexpected condition, Internal Server Error");
    } else {
        message = stringWithFormat("The server answered with status %ld", status);
    }
    return Error::errorWithDomain_code_message(WebDAVErrorDomain, status, message);
}

// The password goes into the session's configuration and is not kept as a member; the user name
// is, because user() hands it out.
WebDAVClient::WebDAVClient(URLPtr server, std::string user, std::string password, WebDAVClientSettings settings)
    : server_(std::move(server)), user_(std::move(user)), listing_(settings.listing) {
    URLSessionConfiguration configuration;
    configuration.timeoutIntervalForRequest = settings.timeout;
    configuration.maximumConcurrentTasks = settings.maximumConcurrentRequests;
    configuration.completionQueue = URLSessionCompletionQueue::Main;
    configuration.caFile = settings.caFile;
    configuration.authentication =
        settings.preemptiveBasic ? URLSessionAuthentication::BasicPreemptive : URLSessionAuthentication::AnswerChallenge;
    // Uses the member user_, as the parameter has already been moved from.
    configuration.credential = {user_, std::move(password)};
    // With redirects off, a 3xx arrives as an ordinary response, and answer() turns it into an
    // error naming the new host.
    configuration.redirects = URLSessionRedirects::None;
    // Answers held in memory (listings, get, the writes' answers) are
    // bounded; files of any size come down through downloadToFile.
    configuration.maximumBodyLength = cWebDAVListingLimit;
    configuration.maximumDownloadLength = settings.maximumDownloadLength;
    // The client alone holds the session, so destroying the client cancels its unfinished
    // requests.
    session_ = std::make_shared<URLSession>(configuration);
}

std::string WebDAVClient::origin() const { return server_ ? originOfURL(*server_) : std::string(); }

// Without a server the request gets a null URL. Such a request must not be started: send(), and
// the methods that start their own task, check server_ first.
URLRequest WebDAVClient::requestFor(const std::string& path, const std::string& method) const {
    URLRequest request(server_ ? URL::URLWithString(String(webDAVRequestAddress(*server_, path))) : nullptr);
    request.setHTTPMethod(method);
    return request;
}

namespace {

// What a finished transfer means for the caller: status errors, the
// listing read, or the body handed on.
void answer(const URLPtr& server, std::optional<WebDAVDepth> listing, WebDAVListing filter, const std::string& requested,
            const WebDAVClient::Completion& completion, std::optional<Data> body, const HTTPURLResponsePtr& response,
            const ErrorPtr& error, std::optional<String> downloadedFile = std::nullopt) {
    WebDAVResult result;
    // Status 0 means no response arrived. It also fails the test for 300 and more below, so the
    // response is known to exist where its Location is read.
    result.status = response ? response->statusCode() : 0;
    if (response) result.etag = response->valueForHTTPHeaderField("ETag");
    // Tested first, because a cancelled transfer may already have a response, and its status must
    // not hide the cancellation.
    if (error && error->domain() == NSURLErrorDomain && error->code() == NSURLErrorCancelled) {
        return completion(std::move(result), cancelledError());
    }
    // Comes before the transport error: the session does not count a 404 as an error, and if
    // reading the body of a 500 breaks off, the status still tells the caller more.
    if (result.status >= 300) {
        return completion(std::move(result), webDAVStatusError(result.status, response->valueForHTTPHeaderField("Location")));
    }
    // Only a listing gets this wording; a get that is too large falls through to the next check
    // and keeps the transport's error. The shift turns bytes into megabytes: 64 << 20 becomes 64.
    if (listing && error && error->domain() == NSURLErrorDomain && error->code() == NSURLErrorDataLengthExceedsMaximum) {
        return completion(std::move(result), Error::errorWithDomain_code_message(
                                                  WebDAVErrorDomain, WebDAVErrorCodeUnreadableAnswer,
                                                  stringWithFormat("The server's listing is larger than %lld MB",
                                                                   static_cast<long long>(cWebDAVListingLimit >> 20))));
    }
    if (error) return completion(std::move(result), error);
    if (listing) {
        // A WebDAV listing is answered with 207 Multi-Status. A plain 200, such as a web page at
        // that address, is refused before any parsing.
        if (result.status != 207) {
            return completion(std::move(result),
                              Error::errorWithDomain_code_message(
                                  WebDAVErrorDomain, WebDAVErrorCodeUnreadableAnswer,
                                  stringWithFormat("The server's answer is no WebDAV listing (status %ld)", result.status)));
        }
        WebDAVMultistatus multistatus = parseWebDAVMultistatus(body ? body->asStringView() : std::string_view());
        if (multistatus.error) return completion(std::move(result), multistatus.error);
        // The server is dereferenced without a test, so no request may be started while it is
        // null.
        result.items = webDAVItemsOfListing(*server, requested, *listing, filter, std::move(multistatus.entries));
        return completion(std::move(result), nullptr);
    }
    // A success without a listing has a body set even when nothing came, as after a download to a
    // file, so callers can tell it from a failure.
    result.body = body ? std::move(body) : std::optional<Data>(Data());
    result.downloadedFile = std::move(downloadedFile);
    completion(std::move(result), nullptr);
}

// An HTTP date ("Tue, 15 Dec 2026 18:00:00 GMT"), whole seconds as servers keep them.
std::string httpDateOf(const Date& date) {
    // floor rounds towards the past on both sides of 1970: 1.9 becomes 1 and -0.5 becomes -1,
    // where the cast alone would give 0.
    const auto seconds = static_cast<std::time_t>(std::floor(date.timeIntervalSince1970()));
    std::tm parts{};
    // Works in UTC, as the fixed "GMT" below requires, and fills a local buffer instead of the one
    // gmtime shares between callers.
    gmtime_r(&seconds, &parts);
    // The names are HTTP's, whatever the process's locale.
    static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char text[64];
    // tm_year counts from 1900 and tm_mon from 0, so 126 and 11 give 2026 and "Dec". The
    // remainders keep the indexes within the two name tables.
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d GMT", days[parts.tm_wday % 7], parts.tm_mday,
                  months[parts.tm_mon % 12], parts.tm_year + 1900, parts.tm_hour, parts.tm_min, parts.tm_sec);
    return text;
}

// Used by put and putFile, so both guard a write alike. Each condition adds its own header, and
// with none set the server is free to overwrite what is there.
void setUploadHeaders(URLRequest& request, const WebDAVPreconditions& conditions) {
    request.setValue_forHTTPHeaderField("application/octet-stream", "Content-Type");
    // The tag is sent as it stands, so it must still have its quotes. WebDAVResult's etag, taken
    // straight from the answer's header, can be passed back here.
    if (conditions.ifMatch) request.setValue_forHTTPHeaderField(*conditions.ifMatch, "If-Match");
    if (conditions.ifNoneMatchAny) request.setValue_forHTTPHeaderField("*", "If-None-Match");
    if (conditions.ifUnmodifiedSince)
        request.setValue_forHTTPHeaderField(httpDateOf(*conditions.ifUnmodifiedSince), "If-Unmodified-Since");
    // A server refuses a write to a locked resource with 423 unless the request names the lock's
    // token, even when the writer holds the lock.
    if (conditions.lockToken) request.setValue_forHTTPHeaderField(webDAVIfHeader(*conditions.lockToken), "If");
}

// An unconfigured client answers like a failed request, in a later turn.
WebDAVRequestPtr failUnconfigured(const WebDAVClient::Completion& completion) {
    // The block runs after this function has returned, so it holds its own copy of the completion.
    dispatchMain([completion] {
        completion({}, Error::errorWithDomain_code_message(WebDAVErrorDomain, WebDAVErrorCodeUnreadableAnswer,
                                                           u"No WebDAV server is set"));
    });
    // The handle wraps no task, so cancel() on it does nothing and the completion still reports
    // code 0.
    return std::make_shared<WebDAVRequest>(nullptr);
}

}  // namespace

// The shared way out for requests whose answer needs no special handling. A depth in `listing`
// makes answer() parse a multistatus; nullopt hands the body on as it came.
WebDAVRequestPtr WebDAVClient::send(const URLRequest& request, std::optional<WebDAVDepth> listing,
                                    const std::string& path, Completion completion) {
    if (!server_) return failUnconfigured(completion);
    // The block captures copies and not the client, so an answer, including the cancellation
    // caused by the client's destruction, can still be delivered once the client is gone.
    auto task = session_->dataTaskWithRequest_completionHandler(
        request, [server = server_, listing, filter = listing_, requested = webDAVServerPath(*server_, path), completion](
                     std::optional<Data> body, HTTPURLResponsePtr response, ErrorPtr error) {
            answer(server, listing, filter, requested, completion, std::move(body), response, error);
        });
    // Tasks start suspended, and the returned handle can only cancel, so the task has to be
    // started here.
    task->resume();
    return std::make_shared<WebDAVRequest>(task);
}

WebDAVRequestPtr WebDAVClient::downloadToFile(const std::string& path, Completion completion, std::int64_t maximumLength) {
    if (!server_) return failUnconfigured(completion);
    URLRequest request = requestFor(path, "GET");
    request.setMaximumResponseLength(maximumLength);
    auto task = session_->downloadTaskWithRequest_completionHandler(
        request, [server = server_, completion](std::optional<String> file, HTTPURLResponsePtr response,
                                                                ErrorPtr error) {
            // answer() calls the completion before it returns. That order matters, because the
            // session removes the file once this block is done; a completion that wants to keep it
            // must move it first.
            answer(server, std::nullopt, {}, {}, completion, std::nullopt, response, error, std::move(file));
        });
    task->resume();
    return std::make_shared<WebDAVRequest>(task);
}

WebDAVRequestPtr WebDAVClient::putFile(const std::string& path, const String& file, const WebDAVPreconditions& conditions,
                                       Completion completion) {
    if (!server_) return failUnconfigured(completion);
    URLRequest request = requestFor(path, "PUT");
    setUploadHeaders(request, conditions);
    // Only the path is handed over, so the file is not loaded into memory as put's body is. The
    // answer's own body is still kept in memory, within the listing limit.
    auto task = session_->uploadTaskWithRequest_fromFile_completionHandler(
        request, file, [server = server_, completion](std::optional<Data> body, HTTPURLResponsePtr response, ErrorPtr error) {
            answer(server, std::nullopt, {}, {}, completion, std::move(body), response, error);
        });
    task->resume();
    return std::make_shared<WebDAVRequest>(task);
}

WebDAVRequestPtr WebDAVClient::propfind(const std::string& path, WebDAVDepth depth, Completion completion) {
    URLRequest request = requestFor(path, "PROPFIND");
    // The same depth goes to send() below, so the filter applied to the answer matches what the
    // server was asked for.
    request.setValue_forHTTPHeaderField(depth == WebDAVDepth::One ? "1" : "0", "Depth");
    request.setValue_forHTTPHeaderField("application/xml", "Content-Type");
    request.setValue_forHTTPHeaderField("close", "Connection");
    request.setHTTPBody(Data::fromString(cPropfindBody));
    return send(request, depth, path, std::move(completion));
}

WebDAVRequestPtr WebDAVClient::get(const std::string& path, Completion completion) {
    return send(requestFor(path, "GET"), std::nullopt, path, std::move(completion));
}

WebDAVRequestPtr WebDAVClient::put(const std::string& path, const Data& body, const WebDAVPreconditions& conditions,
                                   Completion completion) {
    URLRequest request = requestFor(path, "PUT");
    setUploadHeaders(request, conditions);
    request.setHTTPBody(body);
    return send(request, std::nullopt, path, std::move(completion));
}

// Starts its own task instead of using send(), because the token is in the Lock-Token header,
// which WebDAVResult does not carry over from the response.
WebDAVRequestPtr WebDAVClient::lock(const std::string& path, int timeoutSeconds, const std::string& owner,
                                    Completion completion) {
    if (!server_) return failUnconfigured(completion);
    URLRequest request = requestFor(path, "LOCK");
    request.setValue_forHTTPHeaderField("0", "Depth");
    // 600 gives "Second-600". This is a request: the server may grant a different time.
    request.setValue_forHTTPHeaderField("Second-" + std::to_string(timeoutSeconds), "Timeout");
    request.setValue_forHTTPHeaderField("*", "If-Match");
    request.setValue_forHTTPHeaderField("application/xml; charset=utf-8", "Content-Type");
    request.setHTTPBody(Data::fromString(webDAVLockRequestBody(owner)));
    auto task = session_->dataTaskWithRequest_completionHandler(
        request, [server = server_, completion](std::optional<Data> body, HTTPURLResponsePtr response, ErrorPtr error) {
            // Read before answer() runs, since the completion passed to it sees only the result.
            // After a transport failure there may be no response at all.
            std::optional<std::string> header = response ? response->valueForHTTPHeaderField("Lock-Token") : std::nullopt;
            // Stands between answer() and the caller: status and transport errors are settled
            // first, and the token is looked for only on success. A failed lock therefore leaves
            // lockToken empty and lockConfirmed false.
            answer(server, std::nullopt, {}, {}, [completion, header](WebDAVResult result, ErrorPtr failure) {
                if (!failure) {
                    WebDAVLockAnswer lock = webDAVLockOfAnswer(header, result.body ? result.body->asStringView() : std::string_view());
                    result.lockToken = std::move(lock.token);
                    result.lockConfirmed = lock.confirmed;
                }
                completion(std::move(result), failure);
            }, std::move(body), response, error);
        });
    task->resume();
    return std::make_shared<WebDAVRequest>(task);
}

WebDAVRequestPtr WebDAVClient::unlock(const std::string& path, const std::string& token, Completion completion) {
    URLRequest request = requestFor(path, "UNLOCK");
    // Expects the bare token and adds the brackets that the header requires; a token that already
    // had them would get two pairs.
    request.setValue_forHTTPHeaderField("<" + token + ">", "Lock-Token");
    return send(request, std::nullopt, path, std::move(completion));
}

// Servers answer 405 when something already exists at the path and 409 when the parent is missing.
// Callers tell these apart by the error's code, as both get the general status message.
WebDAVRequestPtr WebDAVClient::mkcol(const std::string& path, Completion completion) {
    return send(requestFor(path, "MKCOL"), std::nullopt, path, std::move(completion));
}

// On a collection, DELETE takes everything inside it as well.
WebDAVRequestPtr WebDAVClient::remove(const std::string& path, Completion completion) {
    return send(requestFor(path, "DELETE"), std::nullopt, path, std::move(completion));
}

WebDAVRequestPtr WebDAVClient::copy(const std::string& path, const std::string& destination, Completion completion,
                                    WebDAVOverwrite overwrite) {
    URLRequest request = requestFor(path, "COPY");
    // The destination is formed by the same function as the request's own address, so both are
    // decoded server paths for the caller. The test is needed because send() looks for a missing
    // server only afterwards.
    if (server_) request.setValue_forHTTPHeaderField(webDAVRequestAddress(*server_, destination), "Destination");
    // Sent in both cases, because a server treats a missing Overwrite header as "T" and would
    // replace the target. With "F", an existing target gives 412.
    request.setValue_forHTTPHeaderField(overwrite == WebDAVOverwrite::Replace ? "T" : "F", "Overwrite");
    return send(request, std::nullopt, path, std::move(completion));
}

WebDAVRequestPtr WebDAVClient::move(const std::string& path, const std::string& destination, Completion completion,
                                    WebDAVOverwrite overwrite) {
    URLRequest request = requestFor(path, "MOVE");
    if (server_) request.setValue_forHTTPHeaderField(webDAVRequestAddress(*server_, destination), "Destination");
    // As in copy, "F" must be stated outright: otherwise a move onto an existing name would
    // replace what is there.
    request.setValue_forHTTPHeaderField(overwrite == WebDAVOverwrite::Replace ? "T" : "F", "Overwrite");
    return send(request, std::nullopt, path, std::move(completion));
}

}  // namespace ns
