// The Drive fake: files, the API's calls, multipart bodies, errors and sign-in.
#include "Dockra/Providers/Testing/DXGoogleDriveFakeServer.hpp"
#include "Dockra/Providers/Testing/DXFakeServerForms.hpp"

#include "Platform/Foundation/Services/URLComponents.hpp"
#include "Platform/Security/Crypto.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <map>
#include <mutex>

using ns::testing::LoopbackResponse;
using ns::testing::RecordedRequest;
using nlohmann::json;

namespace {

constexpr const char* kItemFields = "id,name,mimeType,modifiedTime,createdTime,fileExtension,size,parents";
// The list handler compares the client's `fields` parameter with this text as a whole, so a change
// of order or spacing here must be made in the client's request too. The same item fields then
// select what each listed file carries.
const std::string kListFields = std::string("files(") + kItemFields + "),nextPageToken";

using DXFakeServerForms::jsonAnswer;

// Builds the nested error object of the API, for example {"error": {"code": 404, "message": "...",
// "errors": []}}. The HTTP status is repeated as the code, so the two can't differ.
LoopbackResponse errorAnswer(int status, const std::string& message) {
    return jsonAnswer(status, {{"error", {{"code", status}, {"message", message}, {"errors", json::array()}}}});
}

// Decoded name=value pairs of a query or form body.
std::map<std::string, std::string> fieldsOf(const std::string& text) {
    // The text is put behind "x:?" so that the URL parser takes it for the query of a URL. Text it
    // can't parse gives an empty map, a name without a value gives "", and of a repeated name the
    // last value stays.
    std::map<std::string, std::string> fields;
    auto parts = ns::URLComponents::componentsWithString(ns::String("x:?" + text));
    auto items = parts ? parts->queryItems() : std::nullopt;
    if (!items) return fields;
    for (const ns::URLQueryItem& item : *items) fields[item.name.UTF8String()] = item.value ? item.value->UTF8String() : std::string();
    return fields;
}

std::map<std::string, std::string> queryFieldsOf(const RecordedRequest& request) {
    // Works on `target`, which still carries the query; a target without "?" gives an empty map.
    // The handlers then read missing fields with operator[], which yields "".
    const auto mark = request.target.find('?');
    return mark == std::string::npos ? std::map<std::string, std::string>() : fieldsOf(request.target.substr(mark + 1));
}

// The folder id of "'<id>' in parents and trashed=false", with \' and \\ unescaped; nil for any other form.
std::optional<std::string> folderOfQuery(const std::string& q) {
    const std::string tail = "' in parents and trashed=false";
    // The length check leaves room for the opening quote besides the tail, which keeps the
    // subtraction below from wrapping. For "'root' in parents and trashed=false" the size is 35
    // and the tail 30, so `inner` is the 4 characters from position 1: "root".
    if (q.size() < tail.size() + 1 || q.front() != '\'' || q.compare(q.size() - tail.size(), tail.size(), tail) != 0) return std::nullopt;
    const std::string inner = q.substr(1, q.size() - tail.size() - 1);
    std::string id;
    for (std::size_t i = 0; i < inner.size(); ++i) {
        if (inner[i] == '\\') {
            // The backslash is dropped and the character after it is taken as it is, so \' doesn't
            // reach the quote check below. A backslash at the very end would have escaped the
            // closing quote, so the literal has no end and the query is refused.
            if (++i == inner.size()) return std::nullopt;
        } else if (inner[i] == '\'') {
            return std::nullopt;  // an unescaped quote ends the literal early
        }
        id += inner[i];
    }
    return id;
}

// The two parts of an upload once parseMultipart has taken them apart. `metadata` is a JSON object
// whenever the parse reported no problem, which the upload handlers rely on when they index it by
// name.
struct Multipart {
    json metadata;
    std::string metadataType;
    std::optional<std::string> mediaType;  // nil: the part had no Content-Type
    std::string media;
};

// Takes a multipart/related body apart; the problem, or "".
std::string parseMultipart(const RecordedRequest& request, Multipart& out) {
    const std::string type = request.header("Content-Type").value_or("");
    const std::string prefix = "multipart/related; boundary=";
    if (type.rfind(prefix, 0) != 0) return "not multipart/related";
    // Delimiter lines in the body carry two dashes more than the boundary named in the header:
    // "boundary=abc" is looked for as "--abc". The rest of the header is used verbatim, so quotes
    // or a further parameter would count as part of the boundary.
    const std::string boundary = "--" + type.substr(prefix.size());
    const std::string& body = request.body;
    std::vector<std::string> parts;
    std::size_t at = body.find(boundary);
    if (at != 0) return "no opening boundary";
    // At the top of each turn `at` stands on a delimiter. "--" after it closes the body, and a
    // line break opens the next part, which runs up to the line break before the next delimiter.
    // That line break belongs to the delimiter, so it isn't part of the contents.
    while (true) {
        at += boundary.size();
        if (body.compare(at, 2, "--") == 0) break;
        if (body.compare(at, 2, "\r\n") != 0) return "bad boundary line";
        at += 2;
        const std::size_t next = body.find("\r\n" + boundary, at);
        if (next == std::string::npos) return "unterminated part";
        parts.push_back(body.substr(at, next - at));
        // Skips the line break but not the delimiter, so that the next turn starts on the
        // delimiter again.
        at = next + 2;
    }
    if (parts.size() != 2) return "expected two parts";
    // Splits a part at its first blank line into headers and content; false if there is none.
    // Header names are kept as sent, so the lookups of "Content-Type" below depend on that exact
    // spelling, and a line without ": " is ignored.
    auto split = [](const std::string& part, std::map<std::string, std::string>& headers, std::string& content) {
        const std::size_t end = part.find("\r\n\r\n");
        const std::size_t start = part.rfind("\r\n", 0) == 0 ? 0 : std::string::npos;
        std::string head;
        // A part that begins with a line break has no headers. It has to be handled before the
        // search result is used, since a blank line found further on would belong to the content.
        if (start == 0) {
            content = part.substr(2);
            return true;
        }
        if (end == std::string::npos) return false;
        head = part.substr(0, end);
        content = part.substr(end + 4);
        std::size_t line = 0;
        while (line < head.size()) {
            std::size_t stop = head.find("\r\n", line);
            if (stop == std::string::npos) stop = head.size();
            const std::string field = head.substr(line, stop - line);
            const auto colon = field.find(": ");
            if (colon != std::string::npos) headers[field.substr(0, colon)] = field.substr(colon + 2);
            line = stop + 2;
        }
        return true;
    };
    std::map<std::string, std::string> first, second;
    std::string metadataText;
    if (!split(parts[0], first, metadataText) || !split(parts[1], second, out.media)) return "bad part";
    out.metadataType = first["Content-Type"];
    if (out.metadataType.rfind("application/json", 0) != 0) return "metadata part is not JSON";
    // With exceptions switched off a syntax error gives a discarded value, which isn't an object,
    // so broken JSON and a JSON array or number end in the same problem text below.
    out.metadata = json::parse(metadataText, nullptr, false);
    if (!out.metadata.is_object()) return "metadata is not a JSON object";
    // Asked with count() first, because operator[] would create the header and a missing type
    // would look like an empty one. The create call falls back to a default type for nil, and the
    // update call refuses it for a file that has a type.
    if (second.count("Content-Type")) out.mediaType = second["Content-Type"];
    return "";
}

}  // namespace

// The state behind the server, shared by the route handlers and the public methods. Files live in
// `nodes`, and `order` gives listings a stable sequence. Its methods don't lock: whoever calls
// them holds `mutex`, as route() does for the handlers and each public method does for itself.
struct DXGoogleDriveFakeServer::Impl {
    // One file or folder. The code fills it by position with braces, so a field added or moved
    // here changes every such list. `native` marks a document without downloadable bytes: it
    // reports no size and refuses alt=media.
    struct Node {
        std::string id;
        std::string name;
        std::string mimeType;
        std::vector<std::string> parents;
        bool trashed = false;
        bool native = false;
        std::string contents;
        std::string modifiedTime;
        std::string createdTime;
    };
    // A prepared answer for one path. `remaining` counts down with each use; 0 means used up, and
    // a negative number means it stays in force.
    struct Injected {
        LoopbackResponse answer;
        int remaining;
    };
    // What the sign-in page remembers for a code it gave out. The token call must bring the same
    // redirect URI and a verifier whose SHA-256 gives this challenge.
    struct Grant {
        std::string challenge;
        std::string redirectUri;
    };

    Options options;
    // Not recursive: a handler runs with it held, so it must work through Impl and not through the
    // server's public methods, which would lock it a second time.
    mutable std::mutex mutex;
    std::map<std::string, Node> nodes;
    // Ids of deleted files stay in here, so readers look each one up in `nodes` and skip those
    // that are gone.
    std::vector<std::string> order;  // ids in creation order
    std::map<std::string, Injected> injected;
    std::map<std::string, Grant> grants;
    std::map<std::string, std::size_t> pageTokens;  // token → offset (the folder is in the q)
    std::vector<std::string> accessTokens;
    std::vector<std::string> refreshTokens;
    // Overrides both token lists: once set, API calls and refreshes are refused even for tokens
    // that are still listed.
    bool revoked = false;
    AuthorizeAnswer authorizeAnswer = AuthorizeAnswer::Grant;
    std::size_t pageSize = 100;
    // One counter for ids, codes, tokens and times. Sharing it keeps each generated name unique,
    // and it means that issuing a token also moves the clock of nextTime on.
    unsigned counter = 0;
    std::function<void(const std::string& id)> registerRoutes;

    // A made-up clock, so that two changes in quick succession still get different times. The
    // counter gives the seconds, the minutes and the milliseconds: 61 ends in "03:01:01.061Z". The
    // texts sort in order of change up to a counter of 3599, after which the minutes start again
    // at 00.
    std::string nextTime() {
        char text[40];
        ++counter;
        std::snprintf(text, sizeof text, "2026-01-02T03:%02u:%02u.%03uZ", (counter / 60) % 60, counter % 60, counter % 1000);
        return text;
    }

    // Stores a node under its own id or a new one, stamps both times and registers the routes for
    // it. On a fresh server the root takes counter 1 for its time, so the first file becomes "f2x"
    // with the time "03:00:03.003Z". The reference returned stays valid while others are added, as
    // map elements don't move.
    Node& add(Node node) {
        node.id = node.id.empty() ? "f" + std::to_string(++counter) + "x" : node.id;
        node.createdTime = node.modifiedTime = nextTime();
        // Copies the id before the node is moved into the map, after which `node` must not be read
        // any more.
        order.push_back(node.id);
        Node& stored = nodes[node.id] = std::move(node);
        if (registerRoutes) registerRoutes(stored.id);
        return stored;
    }

    Node* find(const std::string& id) {
        auto found = nodes.find(id);
        return found == nodes.end() ? nullptr : &found->second;
    }

    // Builds the full set of fields and then copies out those named in `fields`, a plain
    // comma-separated list. Unknown names are skipped silently, so "id,size" on a folder gives
    // just the id, and an empty list gives an empty object.
    json resource(const Node& node, const std::string& fields) const {
        json all = {{"kind", "drive#file"}, {"id", node.id}, {"name", node.name}, {"mimeType", node.mimeType}, {"parents", node.parents},
                    {"modifiedTime", node.modifiedTime}, {"createdTime", node.createdTime}, {"trashed", node.trashed}};
        // The last dot decides: "a.tar.gz" has the extension "gz". Without a dot the field is left
        // out, as size and extension both are for folders and native documents.
        const auto dot = node.name.find_last_of('.');
        if (!node.native && node.mimeType != "application/vnd.google-apps.folder") {
            all["size"] = std::to_string(node.contents.size());  // an int64 as a string, as the service sends it
            if (dot != std::string::npos) all["fileExtension"] = node.name.substr(dot + 1);
        }
        json out = json::object();
        std::size_t start = 0;
        while (start <= fields.size()) {
            std::size_t end = fields.find(',', start);
            if (end == std::string::npos) end = fields.size();
            const std::string field = fields.substr(start, end - start);
            if (all.contains(field)) out[field] = all[field];
            start = end + 1;
        }
        return out;
    }

    // The refusal to send, or nil when the call may go on. A missing header becomes "", which
    // fails the prefix test, and the test stops there, so substr(7) is reached only when the 7
    // characters of "Bearer " are present.
    std::optional<LoopbackResponse> refusedToken(const RecordedRequest& request) const {
        const std::string header = request.header("Authorization").value_or("");
        const bool known = header.rfind("Bearer ", 0) == 0 &&
                           std::find(accessTokens.begin(), accessTokens.end(), header.substr(7)) != accessTokens.end();
        if (known && !revoked) return std::nullopt;
        return errorAnswer(401, "Request had invalid authentication credentials.");
    }

    // Looks up by path alone, so a failure set for "/drive/v3/files" meets the listing and the
    // creation of files alike. A used-up entry stays in the map with 0 and is passed over.
    std::optional<LoopbackResponse> injectedFor(const std::string& path) {
        auto found = injected.find(path);
        if (found == injected.end() || found->second.remaining == 0) return std::nullopt;
        if (found->second.remaining > 0) --found->second.remaining;
        return found->second.answer;
    }

    std::string newAccessToken() {
        const std::string token = "drive-access-" + std::to_string(++counter);
        accessTokens.push_back(token);
        return token;
    }
};

// Sets up the state first, then registerRoutes, then the root folder, and last the routes with
// fixed paths. The root must come after registerRoutes, because add() calls it to make the
// folder's own paths reachable.
DXGoogleDriveFakeServer::DXGoogleDriveFakeServer(Options options) : options_(std::move(options)), impl_(std::make_shared<Impl>()) {
    impl_->options = options_;
    impl_->accessTokens.push_back(options_.accessToken);
    impl_->refreshTokens.push_back(options_.refreshToken);
    // Handlers hold the state weakly. registerRoutes is itself stored in Impl, so a strong pointer
    // captured there would form a cycle and the state would not be freed.
    std::weak_ptr<Impl> weak = impl_;

    enum class Token { Checked, Unchecked };
    // Wraps a handler in the steps common to all routes: take the state, lock it, answer with an
    // injected failure if there is one, check the token if asked, then run the handler. An
    // injected answer therefore comes before the token check and also reaches the sign-in routes.
    auto route = [this, weak](const std::string& method, const std::string& path, Token token,
                              std::function<LoopbackResponse(Impl&, const RecordedRequest&)> handler) {
        server_.handle(method, path, [weak, path, token, handler](const RecordedRequest& request) {
            // Keeps the state alive for the length of the call. It's declared before the lock so
            // that the mutex is released before the state can go away.
            auto impl = weak.lock();
            if (!impl) return LoopbackResponse{503, {}, ""};
            std::lock_guard lock(impl->mutex);
            if (auto failure = impl->injectedFor(path)) return *failure;
            if (token == Token::Checked) {
                if (auto refused = impl->refusedToken(request)) return *refused;
            }
            return handler(*impl, request);
        });
    };

    // The routes of one id; registered when the id is made (the loopback server matches exact paths).
    impl_->registerRoutes = [route](const std::string& id) {
        const std::string path = "/drive/v3/files/" + id;
        route("GET", path, Token::Checked, [id](Impl& impl, const RecordedRequest& request) {
            Impl::Node* node = impl.find(id);
            if (!node) return errorAnswer(404, "File not found: " + id + ".");
            auto query = queryFieldsOf(request);
            // Decides between contents and metadata. Contents need no `fields`, while a metadata
            // request without it is refused, which shows a client that forgot to name what it
            // wants.
            if (query["alt"] == "media") {
                if (node->native) return errorAnswer(403, "Only files with binary content can be downloaded.");
                return LoopbackResponse{200, {{"Content-Type", node->mimeType}}, node->contents};
            }
            if (query["fields"].empty()) return errorAnswer(400, "fields missing");
            return jsonAnswer(200, impl.resource(*node, query["fields"]));
        });
        route("PATCH", path, Token::Checked, [id](Impl& impl, const RecordedRequest& request) {
            Impl::Node* node = impl.find(id);
            if (!node) return errorAnswer(404, "File not found: " + id + ".");
            json body = json::parse(request.body, nullptr, false);
            if (!body.is_object()) return errorAnswer(400, "Invalid JSON payload received.");
            auto query = queryFieldsOf(request);
            // The body changes the name and the trash flag, and absent fields leave the file as it
            // is. Parents are changed through the query, so a plain move still has to send an
            // object, if only {}.
            if (body.contains("name") && body["name"].is_string()) node->name = body["name"].get<std::string>();
            if (body.contains("trashed") && body["trashed"].is_boolean()) node->trashed = body["trashed"].get<bool>();
            // A move is both parameters together: with the parents {root}, addParents=f4x and
            // removeParents=root leave {f4x}. Each parameter is taken as one id, not as a list.
            // Adding comes first, so an id named in both ends up removed.
            if (!query["addParents"].empty()) {
                if (!impl.find(query["addParents"])) return errorAnswer(404, "File not found: " + query["addParents"] + ".");
                node->parents.push_back(query["addParents"]);
            }
            if (!query["removeParents"].empty()) std::erase(node->parents, query["removeParents"]);
            node->modifiedTime = impl.nextTime();
            return jsonAnswer(200, impl.resource(*node, query["fields"].empty() ? "id,name,mimeType,kind" : query["fields"]));
        });
        route("DELETE", path, Token::Checked, [id](Impl& impl, const RecordedRequest&) {
            // Takes out this node alone. Files inside a deleted folder stay in `nodes` with the
            // old parent id and can still be read by their own id.
            if (!impl.nodes.erase(id)) return errorAnswer(404, "File not found: " + id + ".");
            return LoopbackResponse{204, {}, ""};
        });
        route("POST", path + "/copy", Token::Checked, [id](Impl& impl, const RecordedRequest& request) {
            Impl::Node* node = impl.find(id);
            if (!node) return errorAnswer(404, "File not found: " + id + ".");
            json body = json::parse(request.body, nullptr, false);
            if (!body.is_object()) return errorAnswer(400, "Invalid JSON payload received.");
            Impl::Node copy = *node;
            // An empty id makes add() assign a new one, and add() sets new times as well.
            // Contents, type and `native` come from the original, as do name and parents unless
            // the body gives others.
            copy.id.clear();
            copy.trashed = false;
            if (body.contains("name")) copy.name = body.value("name", copy.name);
            if (body.contains("parents")) copy.parents = body["parents"].get<std::vector<std::string>>();
            const Impl::Node& made = impl.add(std::move(copy));
            return jsonAnswer(200, impl.resource(made, queryFieldsOf(request)["fields"]));
        });
        route("PATCH", "/upload/drive/v3/files/" + id, Token::Checked, [id](Impl& impl, const RecordedRequest& request) {
            Impl::Node* node = impl.find(id);
            if (!node) return errorAnswer(404, "File not found: " + id + ".");
            auto query = queryFieldsOf(request);
            if (query["uploadType"] != "multipart") return errorAnswer(400, "uploadType must be multipart");
            Multipart part;
            if (std::string problem = parseMultipart(request, part); !problem.empty()) return errorAnswer(400, "Bad multipart body: " + problem);
            // This route replaces contents only, so the metadata part must be an empty object. A
            // rename sent along is refused instead of being dropped unnoticed.
            if (!part.metadata.empty()) return errorAnswer(400, "The update carries metadata");
            // A part without a type compares as "", so the client has to repeat the type that the
            // file already has.
            if (part.mediaType.value_or("") != node->mimeType) return errorAnswer(400, "Media type differs from the file's");
            node->contents = part.media;
            node->modifiedTime = impl.nextTime();
            return jsonAnswer(200, impl.resource(*node, query["fields"]));
        });
    };
    // The one node with a fixed id, so that "root" works as a parent and in queries. The empty
    // times are filled in by add().
    impl_->add({"root", "My Drive", "application/vnd.google-apps.folder", {}, false, false, "", "", ""});

    route("GET", "/drive/v3/files", Token::Checked, [](Impl& impl, const RecordedRequest& request) {
        auto query = queryFieldsOf(request);
        auto folder = folderOfQuery(query["q"]);
        if (!folder) return errorAnswer(400, "Invalid Value");
        // The client's exact request is demanded here. The 1000 is checked but not used: pages
        // hold `pageSize` files, so a client that takes one page for the whole folder shows up.
        if (query["fields"] != kListFields || query["pageSize"] != "1000") return errorAnswer(400, "Unexpected fields or pageSize");
        std::size_t offset = 0;
        if (!query["pageToken"].empty()) {
            auto found = impl.pageTokens.find(query["pageToken"]);
            if (found == impl.pageTokens.end()) return errorAnswer(400, "Invalid page token");
            offset = found->second;
        }
        // An unknown folder is an error and not an empty list. Deleted folders end here too, since
        // their node is gone.
        if (!impl.find(*folder)) return errorAnswer(404, "File not found: " + *folder + ".");
        // Collected afresh for each page in creation order. The offset in a token counts the
        // children of this moment, so a file removed between two pages moves the later ones
        // forward by one.
        std::vector<const Impl::Node*> children;
        for (const std::string& id : impl.order) {
            const Impl::Node* node = impl.find(id);
            if (node && !node->trashed && std::find(node->parents.begin(), node->parents.end(), *folder) != node->parents.end()) {
                children.push_back(node);
            }
        }
        json files = json::array();
        for (std::size_t i = offset; i < children.size() && i < offset + impl.pageSize; ++i) files.push_back(impl.resource(*children[i], kItemFields));
        json page = {{"files", files}};
        // A token is sent only if something is left. With a page size of 2 and 5 children the
        // offsets are 0, 2 and 4, and the third page has no token; with 4 children the second page
        // is the last, as 2 + 2 < 4 fails.
        if (offset + impl.pageSize < children.size()) {
            const std::string token = "page-" + std::to_string(++impl.counter);
            impl.pageTokens[token] = offset + impl.pageSize;
            page["nextPageToken"] = token;
        }
        return jsonAnswer(200, page);
    });
    route("POST", "/drive/v3/files", Token::Checked, [](Impl& impl, const RecordedRequest& request) {
        json body = json::parse(request.body, nullptr, false);
        // The object test has to come first, as indexing other JSON by name throws. On an object a
        // missing name or parent list reads as null and fails the type test.
        if (!body.is_object() || !body["name"].is_string() || !body["parents"].is_array()) return errorAnswer(400, "Invalid JSON payload received.");
        // Each parent must exist at this moment, though it need not be a folder. An empty list
        // passes and makes a file that appears in no folder's listing.
        for (const auto& parent : body["parents"]) {
            if (!parent.is_string() || !impl.find(parent.get<std::string>())) return errorAnswer(404, "File not found: parent.");
        }
        Impl::Node node{"", body["name"].get<std::string>(), body.value("mimeType", std::string("application/octet-stream")),
                        body["parents"].get<std::vector<std::string>>(), false, false, "", "", ""};
        return jsonAnswer(200, impl.resource(impl.add(std::move(node)), queryFieldsOf(request)["fields"]));
    });
    route("POST", "/upload/drive/v3/files", Token::Checked, [](Impl& impl, const RecordedRequest& request) {
        auto query = queryFieldsOf(request);
        if (query["uploadType"] != "multipart") return errorAnswer(400, "uploadType must be multipart");
        Multipart part;
        if (std::string problem = parseMultipart(request, part); !problem.empty()) return errorAnswer(400, "Bad multipart body: " + problem);
        // The parse already made sure that the metadata is an object, so indexing it can't throw
        // here. The rules for name and parents are those of the plain create call.
        if (!part.metadata["name"].is_string() || !part.metadata["parents"].is_array()) return errorAnswer(400, "name and parents needed");
        for (const auto& parent : part.metadata["parents"]) {
            if (!parent.is_string() || !impl.find(parent.get<std::string>())) return errorAnswer(404, "File not found: parent.");
        }
        // Without a media type the service decides; this fake says octet-stream.
        Impl::Node node{"", part.metadata["name"].get<std::string>(), part.mediaType.value_or("application/octet-stream"),
                        part.metadata["parents"].get<std::vector<std::string>>(), false, false, part.media, "", ""};
        return jsonAnswer(200, impl.resource(impl.add(std::move(node)), query["fields"]));
    });

    // The sign-in page grants at once: a redirect with a code (or the user's refusal).
    route("GET", "/o/oauth2/auth", Token::Unchecked, [](Impl& impl, const RecordedRequest& request) {
        // Opened by a browser and not by the API client, hence no token check. Code flow, S256
        // challenge and scope must be as expected, and a wrong request gets a plain 400 without a
        // redirect.
        auto fields = queryFieldsOf(request);
        if (fields["client_id"] != impl.options.clientId || fields["response_type"] != "code" || fields["code_challenge_method"] != "S256" ||
            fields["code_challenge"].empty() || fields["scope"] != "https://www.googleapis.com/auth/drive" || fields["redirect_uri"].empty()) {
            return LoopbackResponse{400, {{"Content-Type", "text/plain"}}, "invalid authorize request"};
        }
        std::string location = fields["redirect_uri"] + "?state=" + fields["state"];
        if (impl.authorizeAnswer == AuthorizeAnswer::Deny) {
            location += "&error=access_denied";
        } else {
            const std::string code = "code-" + std::to_string(++impl.counter);
            // Kept until the token call redeems it. Challenge and redirect URI are stored as
            // received, since that call must match both.
            impl.grants[code] = {fields["code_challenge"], fields["redirect_uri"]};
            location += "&code=" + code;
        }
        return LoopbackResponse{302, {{"Location", location}}, ""};
    });
    route("POST", "/token", Token::Unchecked, [](Impl& impl, const RecordedRequest& request) {
        auto fields = fieldsOf(request.body);
        if (fields["client_id"] != impl.options.clientId) return jsonAnswer(401, {{"error", "invalid_client"}});
        // A refresh gives a new access token and no new refresh token, so the old one stays in
        // use. Earlier access tokens remain valid too.
        if (fields["grant_type"] == "refresh_token") {
            const auto& known = impl.refreshTokens;
            if (impl.revoked || std::find(known.begin(), known.end(), fields["refresh_token"]) == known.end()) {
                return jsonAnswer(400, {{"error", "invalid_grant"}, {"error_description", "Token has been expired or revoked."}});
            }
            return jsonAnswer(200, {{"access_token", impl.newAccessToken()}, {"expires_in", 3599}, {"token_type", "Bearer"}});
        }
        auto grant = impl.grants.find(fields["code"]);
        // The test for a missing grant stands before the uses of `grant`, which must not be
        // followed when the code is unknown. The verifier is hashed the way the client made its
        // challenge, so the two texts can be compared directly.
        if (fields["grant_type"] != "authorization_code" || grant == impl.grants.end() || grant->second.redirectUri != fields["redirect_uri"] ||
            sec::base64URLEncoded(sec::sha256Digest(fields["code_verifier"])) != grant->second.challenge) {
            return jsonAnswer(400, {{"error", "invalid_grant"}, {"error_description", "Bad Request"}});
        }
        // A code works once. It's erased only after all checks held, so an attempt with a wrong
        // verifier doesn't use it up.
        impl.grants.erase(grant);
        const std::string refresh = "drive-refresh-" + std::to_string(++impl.counter);
        impl.refreshTokens.push_back(refresh);
        return jsonAnswer(200, {{"access_token", impl.newAccessToken()}, {"expires_in", 3599}, {"refresh_token", refresh},
                                {"scope", "https://www.googleapis.com/auth/drive"}, {"token_type", "Bearer"}});
    });
}

DXGoogleDriveFakeServer::~DXGoogleDriveFakeServer() = default;

// Reads the server's own record and so takes no lock on the state. It compares `path` exactly; a
// query has to be looked up in the `target` of the requests returned.
std::vector<RecordedRequest> DXGoogleDriveFakeServer::requestsTo(const std::string& method, const std::string& path) const {
    std::vector<RecordedRequest> matching;
    for (RecordedRequest& request : server_.requests()) {
        if (request.method == method && request.path == path) matching.push_back(std::move(request));
    }
    return matching;
}

std::string DXGoogleDriveFakeServer::addFolder(const std::string& parentId, const std::string& name) {
    std::lock_guard lock(impl_->mutex);
    // Unlike the create call over HTTP, the test-side methods take the parent id unchecked. The id
    // is copied into the result while the lock is still held.
    return impl_->add({"", name, "application/vnd.google-apps.folder", {parentId}, false, false, "", "", ""}).id;
}

std::string DXGoogleDriveFakeServer::addFile(const std::string& parentId, const std::string& name, const std::string& contents,
                                             const std::string& mimeType) {
    std::lock_guard lock(impl_->mutex);
    return impl_->add({"", name, mimeType, {parentId}, false, false, contents, "", ""}).id;
}

std::string DXGoogleDriveFakeServer::addNativeDocument(const std::string& parentId, const std::string& name) {
    std::lock_guard lock(impl_->mutex);
    // The second flag sets `native`: the document is listed like a file, but without a size, and
    // its download answers 403.
    return impl_->add({"", name, "application/vnd.google-apps.document", {parentId}, false, true, "", "", ""}).id;
}

void DXGoogleDriveFakeServer::addParent(const std::string& id, const std::string& parentId) {
    std::lock_guard lock(impl_->mutex);
    // Puts the file in one more folder without touching its modified time. An unknown id is
    // ignored here, as it is in setTrashed, remove and changeElsewhere.
    if (auto* node = impl_->find(id)) node->parents.push_back(parentId);
}

void DXGoogleDriveFakeServer::setTrashed(const std::string& id, bool trashed) {
    std::lock_guard lock(impl_->mutex);
    if (auto* node = impl_->find(id)) node->trashed = trashed;
}

void DXGoogleDriveFakeServer::remove(const std::string& id) {
    std::lock_guard lock(impl_->mutex);
    // Works like the DELETE call but needs no token and leaves no request behind. The id in
    // `order` and the routes stay, and both cope with the missing node.
    impl_->nodes.erase(id);
}

void DXGoogleDriveFakeServer::changeElsewhere(const std::string& id, const std::string& contents) {
    std::lock_guard lock(impl_->mutex);
    if (auto* node = impl_->find(id)) {
        node->contents = contents;
        // The new time is what lets a client notice the change, so contents and time are set under
        // one lock.
        node->modifiedTime = impl_->nextTime();
    }
}

bool DXGoogleDriveFakeServer::exists(const std::string& id) const {
    std::lock_guard lock(impl_->mutex);
    return impl_->find(id) != nullptr;
}

bool DXGoogleDriveFakeServer::isTrashed(const std::string& id) const {
    std::lock_guard lock(impl_->mutex);
    auto* node = impl_->find(id);
    return node && node->trashed;
}

std::optional<std::string> DXGoogleDriveFakeServer::contentsOf(const std::string& id) const {
    std::lock_guard lock(impl_->mutex);
    auto* node = impl_->find(id);
    // Nil means that there is no such file, while an empty file gives an empty string. nameOf,
    // mimeTypeOf and modifiedTimeOf answer "" for an unknown id instead.
    return node ? std::optional<std::string>(node->contents) : std::nullopt;
}

std::string DXGoogleDriveFakeServer::nameOf(const std::string& id) const {
    std::lock_guard lock(impl_->mutex);
    auto* node = impl_->find(id);
    return node ? node->name : std::string();
}

std::string DXGoogleDriveFakeServer::mimeTypeOf(const std::string& id) const {
    std::lock_guard lock(impl_->mutex);
    auto* node = impl_->find(id);
    return node ? node->mimeType : std::string();
}

std::string DXGoogleDriveFakeServer::modifiedTimeOf(const std::string& id) const {
    std::lock_guard lock(impl_->mutex);
    auto* node = impl_->find(id);
    return node ? node->modifiedTime : std::string();
}

std::vector<std::string> DXGoogleDriveFakeServer::parentsOf(const std::string& id) const {
    std::lock_guard lock(impl_->mutex);
    auto* node = impl_->find(id);
    return node ? node->parents : std::vector<std::string>();
}

// Includes trashed files, which the listing over HTTP leaves out, so a test can tell a file moved
// to the trash from one that was deleted.
std::vector<std::string> DXGoogleDriveFakeServer::childrenOf(const std::string& parentId) const {
    std::lock_guard lock(impl_->mutex);
    std::vector<std::string> ids;
    for (const std::string& id : impl_->order) {
        auto* node = impl_->find(id);
        if (node && std::find(node->parents.begin(), node->parents.end(), parentId) != node->parents.end()) ids.push_back(id);
    }
    return ids;
}

void DXGoogleDriveFakeServer::setPageSize(std::size_t files) {
    std::lock_guard lock(impl_->mutex);
    // With 0 a page would be empty and its token would point to the same offset again, so a client
    // would page without end.
    impl_->pageSize = std::max<std::size_t>(files, 1);
}

void DXGoogleDriveFakeServer::injectFailure(const std::string& path, LoopbackResponse answer, int times) {
    std::lock_guard lock(impl_->mutex);
    // Replaces what was set for this path before. 0 times cancels it, and a negative number keeps
    // it in force until it is replaced. The path must be the registered one, without a query, such
    // as "/drive/v3/files/f2x".
    impl_->injected[path] = {std::move(answer), times};
}

void DXGoogleDriveFakeServer::revokeTokens() {
    std::lock_guard lock(impl_->mutex);
    // Meets access and refresh tokens alike, so the client has to sign in again. Nothing here
    // resets the flag.
    impl_->revoked = true;
}

void DXGoogleDriveFakeServer::expireAccessTokens() {
    std::lock_guard lock(impl_->mutex);
    // Refresh tokens stay, so the next API call gets a 401 and a client can recover through a
    // refresh at /token. That is the difference from revokeTokens.
    impl_->accessTokens.clear();
}

void DXGoogleDriveFakeServer::setAuthorizeAnswer(AuthorizeAnswer answer) {
    std::lock_guard lock(impl_->mutex);
    impl_->authorizeAnswer = answer;
}

std::vector<std::string> DXGoogleDriveFakeServer::validTokens() const {
    std::lock_guard lock(impl_->mutex);
    // Access tokens come first, then refresh tokens, each in the order they were issued. After
    // expireAccessTokens the first group is empty until /token issues a new one.
    std::vector<std::string> tokens = impl_->accessTokens;
    tokens.insert(tokens.end(), impl_->refreshTokens.begin(), impl_->refreshTokens.end());
    return tokens;
}
