// The Box fake: tree, API calls, downloads, uploads, OAuth 2 and switches.
#include "Dockra/Providers/Testing/DXBoxFakeServer.hpp"
#include "Dockra/Providers/Testing/DXFakeServerForms.hpp"

#include "Platform/Security/Crypto.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <mutex>

using ns::testing::LoopbackResponse;
using ns::testing::RecordedRequest;
using nlohmann::json;

namespace {

using DXFakeServerForms::lowercased;

using DXFakeServerForms::jsonAnswer;

// Puts the status into the JSON body as well as handing it to jsonAnswer, so a handler names the
// number once and both places agree.
LoopbackResponse boxError(int status, const std::string& code, const std::string& message) {
    return jsonAnswer(status, {{"type", "error"}, {"status", status}, {"code", code}, {"message", message}});
}

using DXFakeServerForms::formFields;

// Reads the fields from the request target and returns a fresh map, so a handler may use [] on it.
// A missing field then reads as an empty string and fails the comparison it is used in.
std::map<std::string, std::string> queryOf(const RecordedRequest& request) { return DXFakeServerForms::queryFields(request.target); }

// The parts of a multipart/form-data body by their field name.
std::map<std::string, std::string> multipartFields(const RecordedRequest& request) {
    // Stays empty when the content type is not multipart/form-data or has no boundary. Callers
    // treat that like a body without the part they need and answer 400.
    std::map<std::string, std::string> parts;
    const std::string type = request.header("Content-Type").value_or("");
    const auto at = type.find("boundary=");
    if (type.rfind("multipart/form-data", 0) != 0 || at == std::string::npos) return parts;
    // The 9 is the length of "boundary=". All text after it is taken as the boundary, so that
    // parameter has to come last and unquoted: "boundary=XYZ" gives the delimiter "--XYZ".
    const std::string delimiter = "--" + type.substr(at + 9);
    std::size_t position = request.body.find(delimiter);
    while (position != std::string::npos) {
        std::size_t headersStart = position + delimiter.size();
        // The closing delimiter has two more dashes ("--XYZ--") and ends the loop. After a part's
        // delimiter a line break stands here instead.
        if (request.body.compare(headersStart, 2, "--") == 0) break;
        headersStart += 2;  // CRLF
        const std::size_t headersEnd = request.body.find("\r\n\r\n", headersStart);
        if (headersEnd == std::string::npos) break;
        const std::string headers = request.body.substr(headersStart, headersEnd - headersStart);
        // The line break before a delimiter belongs to the delimiter, not to the part. Searching
        // for both together keeps two extra bytes out of the contents and lets an empty part come
        // out as an empty string.
        const std::size_t next = request.body.find("\r\n" + delimiter, headersEnd + 4);
        if (next == std::string::npos) break;
        const auto nameAt = headers.find("name=\"");
        if (nameAt != std::string::npos) {
            // The first name=" in the headers wins, and filename=" contains the same characters,
            // so name has to stand before filename. From name="file"; filename="a.txt" this takes
            // "file"; 6 is the length of the searched text.
            const std::string name = headers.substr(nameAt + 6, headers.find('"', nameAt + 6) - nameAt - 6);
            parts[name] = request.body.substr(headersEnd + 4, next - headersEnd - 4);
        }
        // Skips the line break so that position again points at the first dash of a delimiter, as
        // it did on entering the loop.
        position = next + 2;
    }
    return parts;
}

using DXFakeServerForms::challengeOf;

}  // namespace

// The state that the HTTP handlers and the test's own calls share. Handlers reach it through
// route, which takes the mutex; the public methods of DXBoxFakeServer take it themselves. The
// helpers in here take no lock and expect the caller to hold it. Adding an item also registers the
// routes for its id, so the set of addresses grows with the tree.
struct DXBoxFakeServer::Impl {
    struct Node {
        std::string id;
        std::string parent;
        std::string name;
        std::string type;  // folder, file, web_link
        std::string contents;
        std::string etag;
        std::string created;
        std::string modified;
    };
    // What an authorise request leaves behind for its code. The token endpoint compares both
    // fields and erases the entry once the code has been exchanged.
    struct Grant {
        // Empty when the authorise request sent no code_challenge; the verifier is then not
        // checked.
        std::string challenge;
        std::string redirectUri;
    };

    Options options;
    // Both pointers refer to members of the owning DXBoxFakeServer, which sets them before it
    // registers the first route.
    ns::testing::LoopbackServer* server = nullptr;
    ns::testing::LoopbackServer* downloads = nullptr;
    // Handlers hold this weak pointer, so the routes stored in the servers do not keep the state
    // alive.
    std::weak_ptr<Impl> weakSelf;
    // Not recursive: a handler already runs with it held, so calling a public method of
    // DXBoxFakeServer that locks it from a handler would deadlock.
    mutable std::mutex mutex;
    std::map<std::string, Node> nodes;  // by id
    // Ids of deleted items stay in here and the listing skips them. The root is not in it, since
    // the constructor does not create it through add.
    std::vector<std::string> order;     // ids in creation order (listing order)
    std::vector<std::string> accessTokens;
    // Tokens handed out by the token endpoint. Expiring the access tokens leaves this list as it
    // is, so a test can still see what was issued.
    std::vector<std::string> issuedTokens;
    std::vector<std::string> refreshTokens;
    std::map<std::string, Grant> grants;
    int rejectCalls = 0;
    std::string rejectPrefix;
    AuthorizeAnswer authorizeAnswer = AuthorizeAnswer::Grant;
    std::size_t pageSize = 100;
    bool totalCountSent = true;
    // One counter feeds ids, etags, timestamps, download addresses, codes and tokens, so any of
    // these steps shifts the values that follow. It is raised before use, which makes 101 the
    // first number given out.
    unsigned counter = 100;

    // Derives minutes and seconds from the counter instead of the clock, so runs with the same
    // steps give the same times. A counter of 101 gives 03:01:41. It does not advance the counter;
    // callers raise it first when they want a new time.
    std::string stamp() {
        char text[40];
        std::snprintf(text, sizeof text, "2026-01-02T03:%02u:%02u-08:00", (counter / 60) % 60, counter % 60);
        return text;
    }

    // Web links and raw entries also get a size and dates here, since the test is for "not a
    // folder" rather than for "file".
    json item(const Node& node) const {
        json value = {{"type", node.type}, {"id", node.id}, {"etag", node.etag}, {"name", node.name}};
        if (node.type != "folder") {
            value["size"] = node.contents.size();
            value["created_at"] = node.created;
            value["modified_at"] = node.modified;
        }
        return value;
    }

    // The pointer stays good while other items are added, because std::map does not move its
    // elements, but not after this item is erased.
    const Node* find(const std::string& id) const {
        auto found = nodes.find(id);
        return found == nodes.end() ? nullptr : &found->second;
    }

    // Compares without regard to case, so "Notes" blocks "notes" in the same folder. Passing the
    // item's own id as except lets it keep its name or change just the case, as from "a.txt" to
    // "A.txt".
    bool nameTaken(const std::string& parent, const std::string& name, const std::string& except = {}) const {
        for (const auto& [id, node] : nodes) {
            if (node.parent == parent && id != except && id != "0" && lowercased(node.name) == lowercased(name)) return true;
        }
        return false;
    }

    // Checks neither the parent nor the name, which lets a test build entries the API would
    // refuse. HTTP handlers do their own checks before they call it.
    std::string add(const std::string& parent, const std::string& name, const std::string& type, const std::string& contents) {
        // The braces evaluate from left to right, so the raised counter is what the etag and both
        // stamps see. The first item gets id "101", etag "3" (101 % 7) and the time 03:01:41.
        Node node{std::to_string(++counter), parent, name, type, contents, std::to_string(counter % 7), stamp(), stamp()};
        nodes[node.id] = node;
        order.push_back(node.id);
        registerRoutes(node.id, type == "folder");
        return node.id;
    }

    void removeTree(const std::string& id) {
        // The children are collected first because the recursive calls erase from nodes, which
        // must not happen while the loop walks it.
        std::vector<std::string> children;
        for (const auto& [childId, node] : nodes) {
            if (node.parent == id && childId != id) children.push_back(childId);
        }
        for (const std::string& child : children) removeTree(child);
        nodes.erase(id);
    }

    // nil when the call may go on; else the 401 of a refused token.
    std::optional<LoopbackResponse> refusedToken(const RecordedRequest& request) {
        // A missing header becomes an empty string, which fails the "Bearer " test below and so
        // ends in the same 401 as an unknown token.
        const std::string header = request.header("Authorization").value_or("");
        const bool known = header.rfind("Bearer ", 0) == 0 &&
                           std::find(accessTokens.begin(), accessTokens.end(), header.substr(7)) != accessTokens.end();
        const bool rejected = rejectCalls > 0 && request.path.rfind(rejectPrefix, 0) == 0;
        if (known && !rejected) return std::nullopt;
        // The count drops for matching paths alone, and also when the token was bad anyway. After
        // rejectNextCalls(1, "/2.0/files/") a call to a folder passes and the next file call gets
        // the 401.
        if (rejected) --rejectCalls;
        LoopbackResponse answer{401, {}, ""};
        answer.headers.emplace_back("WWW-Authenticate",
                                    "Bearer realm=\"Service\", error=\"invalid_token\", error_description=\"The access token provided is invalid.\"");
        return answer;
    }

    using Handler = std::function<LoopbackResponse(Impl&, const RecordedRequest&)>;
    // A call under the fake's lock, after the token check.
    void route(ns::testing::LoopbackServer& on, const std::string& method, const std::string& path, bool checked, Handler handler) {
        std::weak_ptr<Impl> weak = weakSelf;
        on.handle(method, path, [weak, checked, handler](const RecordedRequest& request) {
            // Holds the state for the length of the call. impl_ is declared after the servers and
            // so is destroyed before them; a request arriving in between finds nothing to lock and
            // gets the 503.
            auto impl = weak.lock();
            if (!impl) return LoopbackResponse{503, {}, ""};
            // Held through the token check and the handler, so each call sees and changes the tree
            // as one step.
            std::lock_guard lock(impl->mutex);
            if (checked) {
                if (auto refused = impl->refusedToken(request)) return *refused;
            }
            return handler(*impl, request);
        });
    }

    // A call on one item: 404 when it is gone.
    void itemRoute(const std::string& method, const std::string& path, const std::string& id, bool folder, bool upload,
                   std::function<LoopbackResponse(Impl&, Node&, const RecordedRequest&)> handler) {
        // Captures the id and looks the node up on each request, because the route outlives the
        // item: after a delete the address still has a handler, which then answers 404.
        route(*server, method, path, true, [id, folder, upload, handler](Impl& impl, const RecordedRequest& request) {
            auto found = impl.nodes.find(id);
            if (found == impl.nodes.end() || (found->second.type == "folder") != folder) {
                return boxError(404, "not_found", "Not Found");
            }
            (void)upload;
            return handler(impl, found->second, request);
        });
    }

    // Serves move, rename and copy. A field missing from the body keeps the item's present value,
    // so {"name": "b.txt"} renames in place and a body with just a parent moves under the old
    // name.
    LoopbackResponse relocate(Node& node, const json& body, bool copying) {
        std::string parent = node.parent;
        std::string name = node.name;
        if (body.contains("parent") && body["parent"].is_object()) parent = body["parent"].value("id", std::string());
        if (body.contains("name") && body["name"].is_string()) name = body["name"].get<std::string>();
        // A parent object without an id gives an empty id, which matches no node and ends in the
        // 404 below.
        const Node* target = find(parent);
        if (!target || target->type != "folder") return boxError(404, "not_found", "Not Found");
        if (name.empty() || name.find('/') != std::string::npos) return boxError(400, "bad_request", "Bad name");
        // A copy excludes no item from the check, so copying into the same folder without a new
        // name collides with the source itself and gives 409.
        if (nameTaken(parent, name, copying ? std::string() : node.id)) return boxError(409, "item_name_in_use", "Item with the same name already exists");
        if (copying) {
            // Inserting into the map leaves the node reference valid, so the source's type and
            // contents can be passed straight to add.
            std::string id = add(parent, name, node.type, node.contents);
            return jsonAnswer(201, item(nodes[id]));
        }
        node.parent = parent;
        node.name = name;
        // The ranges are kept apart: creation gives 0 to 6, a move or rename 10 to 16, an upload
        // 20 to 26 and changeFile 30 to 36. The first move of a new item therefore changes its
        // etag for certain.
        node.etag = std::to_string(++counter % 7 + 10);
        return jsonAnswer(200, item(node));
    }

    // Builds the routes around one literal id, so it has to run once for the root and for each new
    // item. Whatever is not a folder gets the file addresses, web links included.
    void registerRoutes(const std::string& id, bool folder) {
        const std::string base = std::string(folder ? "/2.0/folders/" : "/2.0/files/") + id;
        itemRoute("GET", base, id, folder, false, [](Impl& impl, Node& node, const RecordedRequest&) { return jsonAnswer(200, impl.item(node)); });
        itemRoute("PUT", base, id, folder, false, [](Impl& impl, Node& node, const RecordedRequest& request) {
            // The false turns parse exceptions off: broken JSON yields a discarded value, which is
            // not an object and so falls into the 400.
            json body = json::parse(request.body, nullptr, false);
            if (!body.is_object()) return boxError(400, "bad_request", "Could not parse JSON");
            return impl.relocate(node, body, false);
        });
        itemRoute("DELETE", base, id, folder, false, [folder](Impl& impl, Node& node, const RecordedRequest& request) {
            if (node.id == "0") return boxError(403, "access_denied_insufficient_permissions", "The root is kept");
            // Without recursive=true a folder is deleted only when empty. The check comes before
            // removeTree, so a refused call leaves the tree untouched.
            if (folder && queryOf(request)["recursive"] != "true") {
                for (const auto& [childId, child] : impl.nodes) {
                    if (child.parent == node.id && childId != node.id) return boxError(400, "folder_not_empty", "Folder is not empty");
                }
            }
            impl.removeTree(node.id);
            return LoopbackResponse{204, {}, ""};
        });
        if (folder) {
            itemRoute("GET", base + "/items", id, true, false, [](Impl& impl, Node& node, const RecordedRequest& request) {
                auto query = queryOf(request);
                const std::size_t offset = query.count("offset") ? std::stoul(query["offset"]) : 0;
                // Gathers all children before cutting the page, so total_count covers the whole
                // folder. With five children, a page size of 2 and offset 4, the answer has one
                // entry and a total of 5.
                std::vector<json> all;
                for (const std::string& childId : impl.order) {
                    // Null for an id whose item was deleted, since order keeps such ids.
                    const Node* child = impl.find(childId);
                    if (child && child->parent == node.id && childId != node.id) all.push_back(impl.item(*child));
                }
                json entries = json::array();
                for (std::size_t i = offset; i < all.size() && i < offset + impl.pageSize; ++i) entries.push_back(all[i]);
                json page = {{"entries", entries}, {"offset", offset}, {"limit", impl.pageSize}};
                if (impl.totalCountSent) page["total_count"] = all.size();
                return jsonAnswer(200, page);
            });
            return;
        }
        itemRoute("POST", base + "/copy", id, false, false, [](Impl& impl, Node& node, const RecordedRequest& request) {
            json body = json::parse(request.body, nullptr, false);
            if (!body.is_object()) return boxError(400, "bad_request", "Could not parse JSON");
            return impl.relocate(node, body, true);
        });
        itemRoute("GET", base + "/content", id, false, false, [](Impl& impl, Node& node, const RecordedRequest&) {
            // The bytes come from another host, at an address good for one file.
            const std::string path = "/d/" + node.id + "/" + std::to_string(++impl.counter);
            const std::string contents = node.contents;
            // Registered directly on the second server and not through route, so no token is asked
            // for there. The response is built from the bytes as they are now, so a later change
            // to the file does not alter it.
            impl.downloads->serve("GET", path, {200, {{"Content-Type", "application/octet-stream"}}, contents});
            return LoopbackResponse{302, {{"Location", impl.downloads->url(path)}}, ""};
        });
        // Uses route instead of itemRoute because it demands the type "file" exactly; a web link
        // gets 404 here although it has the other file addresses.
        route(*server, "POST", "/api" + base + "/content", true, [id](Impl& impl, const RecordedRequest& request) {
            auto found = impl.nodes.find(id);
            if (found == impl.nodes.end() || found->second.type != "file") return boxError(404, "not_found", "Not Found");
            Node& node = found->second;
            // Without the header the upload overwrites whatever is there. With it, the bare text
            // must equal the etag, and the check comes before any change, so a 412 leaves the file
            // as it was.
            if (auto ifMatch = request.header("If-Match"); ifMatch && *ifMatch != node.etag) {
                return boxError(412, "precondition_failed", "The resource has been modified. Please retrieve the resource again and retry");
            }
            auto parts = multipartFields(request);
            if (!parts.count("file")) return boxError(400, "bad_request", "No file part");
            node.contents = parts["file"];
            node.etag = std::to_string(++impl.counter % 7 + 20);
            // Read after the counter was raised, so the new time reflects this upload.
            node.modified = impl.stamp();
            return jsonAnswer(201, {{"total_count", 1}, {"entries", json::array({impl.item(node)})}});
        });
    }
};

DXBoxFakeServer::DXBoxFakeServer(Options options) : options_(std::move(options)), impl_(std::make_shared<Impl>()) {
    // Copied from options_, since the parameter has already been moved from.
    impl_->options = options_;
    impl_->server = &server_;
    impl_->downloads = &downloads_;
    // Must be set before any route is registered: route copies this pointer, and a handler holding
    // an empty one would answer 503 to each request.
    impl_->weakSelf = impl_;
    impl_->accessTokens.push_back(options_.accessToken);
    impl_->refreshTokens.push_back(options_.refreshToken);
    // Written directly instead of through add, which would give it a counted id and put it into
    // order. Its empty parent matches no id, so the root turns up in no listing.
    impl_->nodes["0"] = {"0", "", "All Files", "folder", "", "0", "", ""};
    impl_->registerRoutes("0", true);

    impl_->route(server_, "POST", "/2.0/folders", true, [](Impl& impl, const RecordedRequest& request) {
        json body = json::parse(request.body, nullptr, false);
        // A missing name reads as JSON null, so it gets the same 400 as a name that is not a
        // string.
        if (!body.is_object() || !body.value("name", json()).is_string()) return boxError(400, "bad_request", "Could not parse JSON");
        const std::string parent = body.contains("parent") && body["parent"].is_object() ? body["parent"].value("id", std::string()) : "";
        const std::string name = body["name"].get<std::string>();
        const Impl::Node* folder = impl.find(parent);
        if (!folder || folder->type != "folder") return boxError(404, "not_found", "Not Found");
        if (impl.nameTaken(parent, name)) return boxError(409, "item_name_in_use", "Item with the same name already exists");
        return jsonAnswer(201, impl.item(impl.nodes[impl.add(parent, name, "folder", "")]));
    });
    impl_->route(server_, "POST", "/api/2.0/files/content", true, [](Impl& impl, const RecordedRequest& request) {
        auto parts = multipartFields(request);
        // A missing attributes part reads as an empty string, which does not parse as JSON and so
        // leads to the 400 below.
        json attributes = json::parse(parts["attributes"], nullptr, false);
        if (!attributes.is_object() || !parts.count("file")) return boxError(400, "bad_request", "attributes and file are needed");
        const std::string name = attributes.value("name", std::string());
        const std::string parent = attributes.contains("parent") && attributes["parent"].is_object() ? attributes["parent"].value("id", std::string()) : "";
        const Impl::Node* folder = impl.find(parent);
        if (!folder || folder->type != "folder") return boxError(404, "not_found", "Not Found");
        if (impl.nameTaken(parent, name)) return boxError(409, "item_name_in_use", "Item with the same name already exists");
        const std::string id = impl.add(parent, name, "file", parts["file"]);
        return jsonAnswer(201, {{"total_count", 1}, {"entries", json::array({impl.item(impl.nodes[id])})}});
    });

    // The sign-in page grants at once: a redirect with a code (or the user's refusal).
    impl_->route(server_, "GET", "/api/oauth2/authorize", false, [](Impl& impl, const RecordedRequest& request) {
        auto fields = queryOf(request);
        if (fields["client_id"] != impl.options.clientId || fields["response_type"] != "code" ||
            fields["redirect_uri"].rfind("boxsdk-" + impl.options.clientId + "://", 0) != 0) {
            return LoopbackResponse{400, {{"Content-Type", "text/plain"}}, "invalid authorize request"};
        }
        std::string location = fields["redirect_uri"] + "?state=" + fields["state"];
        if (impl.authorizeAnswer == AuthorizeAnswer::Deny) {
            location += "&error=access_denied&error_description=The+user+denied+access";
        } else {
            const std::string code = "boxcode-" + std::to_string(++impl.counter);
            // Kept so that the token endpoint can hold the exchange to the same redirect address
            // and to the verifier behind this challenge.
            impl.grants[code] = {fields["code_challenge"], fields["redirect_uri"]};
            location += "&code=" + code;
        }
        return LoopbackResponse{302, {{"Location", location}}, ""};
    });
    impl_->route(server_, "POST", "/oauth2/token", false, [](Impl& impl, const RecordedRequest& request) {
        auto fields = formFields(request.body);
        // The client is checked before the grant, so a call with wrong credentials uses up neither
        // a refresh token nor a code.
        if (fields["client_id"] != impl.options.clientId || fields["client_secret"] != impl.options.clientSecret) {
            return jsonAnswer(400, {{"error", "invalid_client"}, {"error_description", "The client credentials are invalid"}});
        }
        if (fields["grant_type"] == "refresh_token") {
            auto found = std::find(impl.refreshTokens.begin(), impl.refreshTokens.end(), fields["refresh_token"]);
            if (found == impl.refreshTokens.end()) return jsonAnswer(400, {{"error", "invalid_grant"}, {"error_description", "Invalid refresh token"}});
            impl.refreshTokens.erase(found);  // rotated: good once
        } else if (fields["grant_type"] == "authorization_code") {
            auto grant = impl.grants.find(fields["code"]);
            // The redirect address must equal the one from the authorise request. A failed attempt
            // returns before the erase, so the code stays usable; a successful one removes it.
            if (grant == impl.grants.end() || grant->second.redirectUri != fields["redirect_uri"] ||
                (!grant->second.challenge.empty() && challengeOf(fields["code_verifier"]) != grant->second.challenge)) {
                return jsonAnswer(400, {{"error", "invalid_grant"}, {"error_description", "Auth code doesn't exist or is invalid for the client"}});
            }
            impl.grants.erase(grant);
        } else {
            return jsonAnswer(400, {{"error", "unsupported_grant_type"}});
        }
        // Raises the counter once and the next line reads it again, so a pair shares its number,
        // as in "box-access-105" and "box-refresh-105".
        const std::string access = "box-access-" + std::to_string(++impl.counter);
        const std::string refresh = "box-refresh-" + std::to_string(impl.counter);
        // Older access tokens stay in the list and go on working until expireAccessTokens clears
        // it. The expires_in below is just reported; no timer here acts on it.
        impl.accessTokens.push_back(access);
        impl.issuedTokens.push_back(access);
        impl.refreshTokens.push_back(refresh);
        return jsonAnswer(200, {{"access_token", access}, {"expires_in", 3600}, {"restricted_to", json::array()},
                                {"refresh_token", refresh}, {"token_type", "bearer"}});
    });
}

// Members go in reverse order of declaration: the state first, then the two servers.
DXBoxFakeServer::~DXBoxFakeServer() = default;

// The path must match exactly: "/2.0/folders/0" leaves out requests to "/2.0/folders/0/items",
// which countRequests would include with the same text as prefix.
std::vector<RecordedRequest> DXBoxFakeServer::requestsTo(const std::string& path) const {
    std::vector<RecordedRequest> matching;
    for (RecordedRequest& request : server_.requests()) {
        if (request.path == path) matching.push_back(std::move(request));
    }
    return matching;
}

// A plain text prefix, so "/2.0/files/10" also counts calls to "/2.0/files/101"; end it with a
// slash to count whole path segments.
std::size_t DXBoxFakeServer::countRequests(const std::string& method, const std::string& pathPrefix) const {
    std::size_t count = 0;
    for (const RecordedRequest& request : server_.requests()) {
        if (request.method == method && request.path.rfind(pathPrefix, 0) == 0) ++count;
    }
    return count;
}

std::string DXBoxFakeServer::addFolder(const std::string& parentId, const std::string& name) {
    std::lock_guard lock(impl_->mutex);
    return impl_->add(parentId, name, "folder", "");
}

// Goes straight to add, so a second file of the same name is accepted where the API would answer
// 409.
std::string DXBoxFakeServer::addFile(const std::string& parentId, const std::string& name, const std::string& contents) {
    std::lock_guard lock(impl_->mutex);
    return impl_->add(parentId, name, "file", contents);
}

std::string DXBoxFakeServer::addWebLink(const std::string& parentId, const std::string& name) {
    std::lock_guard lock(impl_->mutex);
    return impl_->add(parentId, name, "web_link", "");
}

// The type is stored as given. Any text other than "folder" makes the entry a non-folder with the
// file addresses.
std::string DXBoxFakeServer::addRawEntry(const std::string& parentId, const std::string& type, const std::string& name) {
    std::lock_guard lock(impl_->mutex);
    return impl_->add(parentId, name, type, "");
}

std::string DXBoxFakeServer::idAt(const std::string& path) const {
    std::lock_guard lock(impl_->mutex);
    std::string current = "0";
    // Starts behind the leading slash, so "/" and an empty path both give the root's id "0".
    // "/Notes/a.txt" takes "Notes" from 1 to 6 and then goes on at 7 with "a.txt".
    std::size_t start = 1;
    while (start < path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        const std::string name = path.substr(start, end - start);
        std::string next;
        for (const auto& [id, node] : impl_->nodes) {
            // Case matters here, unlike in nameTaken. Where several items share a name, the last
            // in the text order of their ids wins.
            if (node.parent == current && id != "0" && node.name == name) next = id;
        }
        if (next.empty()) return {};
        current = next;
        start = end + 1;
    }
    return current;
}

// Gives nullopt for an unknown id and for a folder, while an empty file or a web link gives an
// empty string.
std::optional<std::string> DXBoxFakeServer::contentsOf(const std::string& id) const {
    std::lock_guard lock(impl_->mutex);
    const Impl::Node* node = impl_->find(id);
    if (!node || node->type == "folder") return std::nullopt;
    return node->contents;
}

std::string DXBoxFakeServer::etagOf(const std::string& id) const {
    std::lock_guard lock(impl_->mutex);
    const Impl::Node* node = impl_->find(id);
    return node ? node->etag : std::string();
}

bool DXBoxFakeServer::exists(const std::string& id) const {
    std::lock_guard lock(impl_->mutex);
    return impl_->find(id) != nullptr;
}

void DXBoxFakeServer::setPageSize(std::size_t entries) {
    std::lock_guard lock(impl_->mutex);
    // A page holds at least one entry; with zero, a client adding up entries could not get past
    // the first page.
    impl_->pageSize = std::max<std::size_t>(entries, 1);
}

void DXBoxFakeServer::setTotalCountSent(bool sent) {
    std::lock_guard lock(impl_->mutex);
    impl_->totalCountSent = sent;
}

void DXBoxFakeServer::changeFile(const std::string& id, const std::string& contents) {
    std::lock_guard lock(impl_->mutex);
    auto found = impl_->nodes.find(id);
    // An unknown id is ignored without a sign to the test.
    if (found == impl_->nodes.end()) return;
    found->second.contents = contents;
    found->second.etag = std::to_string(++impl_->counter % 7 + 30);
}

// Refresh tokens stay valid, so a client meets a 401 and can then fetch a new access token.
void DXBoxFakeServer::expireAccessTokens() {
    std::lock_guard lock(impl_->mutex);
    impl_->accessTokens.clear();
}

// Access tokens already handed out go on working; just the next refresh fails, with invalid_grant.
void DXBoxFakeServer::revokeRefreshTokens() {
    std::lock_guard lock(impl_->mutex);
    impl_->refreshTokens.clear();
}

// Replaces what was left of an earlier setting instead of adding to it; zero switches the
// rejection off.
void DXBoxFakeServer::rejectNextCalls(int times, const std::string& pathPrefix) {
    std::lock_guard lock(impl_->mutex);
    impl_->rejectCalls = times;
    impl_->rejectPrefix = pathPrefix;
}

std::vector<std::string> DXBoxFakeServer::validRefreshTokens() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->refreshTokens;
}

// Leaves out the access token from Options, which was valid from the start and did not come from
// the token endpoint.
std::vector<std::string> DXBoxFakeServer::issuedAccessTokens() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->issuedTokens;
}

// Read when an authorise request arrives, so codes granted before the change can still be
// exchanged.
void DXBoxFakeServer::setAuthorizeAnswer(AuthorizeAnswer answer) {
    std::lock_guard lock(impl_->mutex);
    impl_->authorizeAnswer = answer;
}
