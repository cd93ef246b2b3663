// The Dropbox fake: tree, routes, errors, sign-in and injected failures.
#include "Dockra/Providers/Testing/DXDropboxFakeServer.hpp"
#include "Dockra/Providers/Testing/DXFakeServerForms.hpp"

#include "Platform/Security/Crypto.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>

using ns::testing::LoopbackResponse;
using ns::testing::RecordedRequest;
using nlohmann::json;

namespace {

using DXFakeServerForms::lowercased;

// The parent of "/Notes/a.txt" is "/Notes". A top-level path such as "/Notes", a path without a
// slash and the empty path give "", which is the key of the root node.
std::string parentOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos || slash == 0 ? std::string() : path.substr(0, slash);
}

// Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole text comes back
// as the name.
std::string nameOf(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

using DXFakeServerForms::jsonAnswer;

// A route error: {"error_summary": "tag/reason/..", "error": {".tag": tag, tag: {".tag": reason}}}.
LoopbackResponse routeError(const std::string& tag, const std::string& reason) {
    // The status is 409 whatever went wrong, so a client has to read the tags to tell the cases
    // apart. routeError("path", "not_found") has the summary "path/not_found/..".
    return jsonAnswer(409, {{"error_summary", tag + "/" + reason + "/.."}, {"error", {{".tag", tag}, {tag, {{".tag", reason}}}}}});
}

using DXFakeServerForms::challengeOf;

using DXFakeServerForms::formFields;

}  // namespace

// The state behind the routes and the test's setters. The methods here take no lock themselves:
// the route wrapper and the public methods hold the mutex before they call them. A node's key must
// stay the lower-case form of its display path, because find() looks it up that way.
struct DXDropboxFakeServer::Impl {
    // Nodes are built by position, as in {path, true, "", "", ""}, so the order of these fields
    // matters. A folder has an empty rev and an empty modified date.
    struct Node {
        std::string display;
        bool folder = false;
        std::string contents;
        std::string rev;
        std::string modified;
    };
    // A positive count goes down by one per answer. At 0 the entry stays in the map but has no
    // effect, and a negative count is left alone, so the answer repeats until it is cleared or
    // replaced.
    struct Injected {
        LoopbackResponse answer;
        int remaining;
    };
    // A place in a listing, not a copy of it. The children are collected again for the next page,
    // so an item added or removed between two pages shifts what the offset points at.
    struct Cursor {
        std::string folder;
        std::size_t offset;
    };
    // What a code is bound to. The token route compares both values before it hands out a token.
    struct Grant {
        std::string challenge;
        std::string redirectUri;
    };

    Options options;
    mutable std::mutex mutex;
    std::map<std::string, Node> nodes;           // by lower-case path ("" is the root)
    // Filled by addDeletedEntry() alone. Deleting through the API takes the nodes away and adds
    // nothing here.
    std::vector<std::string> deletedEntries;     // display paths
    std::map<std::string, Cursor> cursors;
    std::map<std::string, Injected> injected;
    std::map<std::string, Grant> grants;         // code → what the page was given
    std::map<std::string, std::string> v1Tokens;  // token + "\n" + secret → oauth2 token
    std::vector<std::string> tokens;
    // Empty means tokens are looked up in the list. Any other text refuses them all, known or not,
    // with this tag.
    std::string revokedTag;
    AuthorizeAnswer authorizeAnswer = AuthorizeAnswer::Grant;
    std::size_t pageSize = 100;
    // One counter numbers revs, cursors, codes and tokens, so each value is new, but the numbers
    // of one kind need not follow one another.
    unsigned counter = 0;

    // The counter is written as nine hexadecimal digits after "015": a counter of 26 gives
    // "01500000001a".
    std::string nextRev() {
        char text[32];
        std::snprintf(text, sizeof text, "015%09x", ++counter);
        return text;
    }
    // Reads the counter without moving it on, so callers take nextRev() first to get a new time. A
    // counter of 75 gives 03:01:15, and the times repeat after 3600 steps.
    std::string nextDate() {
        char text[32];
        std::snprintf(text, sizeof text, "2026-01-02T03:%02u:%02uZ", (counter / 60) % 60, counter % 60);
        return text;
    }

    // Pass tagged = false where the route returns one known kind of item, as upload, download and
    // folder creation do. Lists, look-ups and moves need the tag to tell files from folders. The
    // id is built from the lower-case path, so a rename that only changes case keeps it.
    json metadata(const Node& node, bool tagged = true) const {
        json value = {{"name", nameOf(node.display)}, {"path_display", node.display}, {"path_lower", lowercased(node.display)},
                      {"id", "id:" + lowercased(node.display)}};
        if (tagged) value[".tag"] = node.folder ? "folder" : "file";
        if (!node.folder) {
            value["rev"] = node.rev;
            value["size"] = node.contents.size();
            value["server_modified"] = node.modified;
            value["client_modified"] = node.modified;
        }
        return value;
    }

    // The pointer leads into the map. It holds while other nodes are added, but not once its own
    // node is erased, and it shows the new values if that node is overwritten.
    const Node* find(const std::string& path) const {
        auto found = nodes.find(lowercased(path));
        return found == nodes.end() ? nullptr : &found->second;
    }

    // False for a missing parent and for a parent that is a file. The root node is put in by the
    // constructor, so a top-level path such as "/Notes" passes.
    bool parentIsFolder(const std::string& path) const {
        const Node* parent = find(parentOf(path));
        return parent && parent->folder;
    }

    // Children in path order, then the deleted entries of the folder.
    std::vector<json> children(const std::string& folder) const {
        std::vector<json> entries;
        const std::string key = lowercased(folder);
        for (const auto& [path, node] : nodes) {
            // The root's own parent also comes out as "", so without the test for an empty path
            // the root would be listed as its own child.
            if (!path.empty() && lowercased(parentOf(path)) == key) entries.push_back(metadata(node));
        }
        for (const std::string& deleted : deletedEntries) {
            if (lowercased(parentOf(deleted)) == key) {
                entries.push_back({{".tag", "deleted"}, {"name", nameOf(deleted)}, {"path_display", deleted}, {"path_lower", lowercased(deleted)}});
            }
        }
        return entries;
    }

    // With five children and a page size of 2 the offsets are 0, 2 and 4, and has_more is true,
    // true and then false, as 4 + 2 is not below 5. The last page hands out a cursor too.
    // Following it gives an empty page, since its offset lies past the end.
    LoopbackResponse page(const std::string& folder, std::size_t offset) {
        std::vector<json> all = children(folder);
        json entries = json::array();
        for (std::size_t i = offset; i < all.size() && i < offset + pageSize; ++i) entries.push_back(all[i]);
        const bool more = offset + pageSize < all.size();
        const std::string cursor = "cursor-" + std::to_string(++counter);
        cursors[cursor] = {folder, offset + pageSize};
        return jsonAnswer(200, {{"entries", entries}, {"cursor", cursor}, {"has_more", more}});
    }

    void removeTree(const std::string& path) {
        // The key has to be a copy: files/delete_v2 passes the display path held inside the node
        // itself, and that text goes when the loop erases the node.
        const std::string key = lowercased(path);
        for (auto it = nodes.begin(); it != nodes.end();) {
            // The slash after the key keeps neighbours apart: removing "/note" takes "/note/a" but
            // leaves "/notes". rfind with position 0 is a test for a prefix.
            if (it->first == key || it->first.rfind(key + "/", 0) == 0) it = nodes.erase(it);
            else ++it;
        }
    }

    void copyTree(const std::string& from, const std::string& to, bool keepRev) {
        const std::string key = lowercased(from);
        // The copies are collected first and stored after the loop, so the loop can't meet a node
        // it has just added and copy it again.
        std::vector<Node> copies;
        for (const auto& [path, node] : nodes) {
            if (path == key || path.rfind(key + "/", 0) == 0) {
                Node copy = node;
                // The source's length is cut off and the target put in front: from "/Notes" to
                // "/Old", "/Notes/a.txt" becomes "/Old/a.txt". This needs the source as a path of
                // the same length as the stored display path, which relocate passes.
                copy.display = to + node.display.substr(from.size());
                if (!keepRev && !copy.folder) copy.rev = nextRev();
                copies.push_back(copy);
            }
        }
        for (Node& copy : copies) nodes[lowercased(copy.display)] = copy;
    }

    // nil when the bearer token is valid; else the 401 answer.
    std::optional<LoopbackResponse> refusedToken(const RecordedRequest& request) const {
        const std::string header = request.header("Authorization").value_or("");
        // "Bearer " is seven characters long. The prefix is tested first, so substr(7) is reached
        // only for a header that has at least those seven.
        const bool known = header.rfind("Bearer ", 0) == 0 && std::find(tokens.begin(), tokens.end(), header.substr(7)) != tokens.end();
        if (known && revokedTag.empty()) return std::nullopt;
        const std::string tag = revokedTag.empty() ? "invalid_access_token" : revokedTag;
        return jsonAnswer(401, {{"error_summary", tag + "/.."}, {"error", {{".tag", tag}}}});
    }

    std::optional<LoopbackResponse> injectedFor(const std::string& path) {
        auto found = injected.find(path);
        // With a count of 2 the first two requests get the injected answer and the third finds 0
        // here and goes on to the normal handler.
        if (found == injected.end() || found->second.remaining == 0) return std::nullopt;
        if (found->second.remaining > 0) --found->second.remaining;
        return found->second.answer;
    }
};

DXDropboxFakeServer::DXDropboxFakeServer(Options options) : options_(std::move(options)), impl_(std::make_shared<Impl>()) {
    impl_->options = options_;
    impl_->tokens.push_back(options_.accessToken);
    // The root must exist before the first request, because listing "" and creating top-level
    // items both look it up. Its empty display path is also how the routes recognise it and refuse
    // to move or delete it.
    impl_->nodes[""] = {"", true, "", "", ""};
    // Handlers hold a weak pointer, so they don't keep the state alive. impl_ is declared after
    // server_ and is destroyed before it, so a request that arrives in between finds no state and
    // gets a 503.
    std::weak_ptr<Impl> weak = impl_;

    // Every handler runs under the fake's lock, after an injected failure for its path.
    enum class Token { Checked, Unchecked };
    auto route = [this, weak](const std::string& method, const std::string& path, Token token,
                              std::function<LoopbackResponse(Impl&, const RecordedRequest&)> handler) {
        server_.handle(method, path, [weak, path, token, handler](const RecordedRequest& request) {
            auto impl = weak.lock();
            if (!impl) return LoopbackResponse{503, {}, ""};
            // Declared after the shared pointer so that it is destroyed first: the mutex is part
            // of Impl and must be unlocked before the last reference to Impl can go.
            std::lock_guard lock(impl->mutex);
            if (auto failure = impl->injectedFor(path)) return *failure;
            // The token comes after the injected failure, so an injected answer is given, and
            // counted, whatever token the request carries.
            if (token == Token::Checked) {
                if (auto refused = impl->refusedToken(request)) return *refused;
            }
            return handler(*impl, request);
        });
    };
    // An RPC route: JSON arguments in the body.
    auto rpc = [route](const std::string& name, std::function<LoopbackResponse(Impl&, const json&)> handler) {
        route("POST", "/2/" + name, Token::Checked, [handler](Impl& impl, const RecordedRequest& request) {
            // The false turns exceptions off: text that is not JSON comes back as a discarded
            // value and is answered with a 400.
            json arguments = json::parse(request.body, nullptr, false);
            if (arguments.is_discarded()) return LoopbackResponse{400, {{"Content-Type", "text/plain"}}, "Error in call: could not decode input as JSON"};
            return handler(impl, arguments);
        });
    };
    // A content route: arguments in Dropbox-API-Arg, which must be plain ASCII.
    auto content = [route](const std::string& name, std::function<LoopbackResponse(Impl&, const json&, const RecordedRequest&)> handler) {
        route("POST", "/2/" + name, Token::Checked, [handler](Impl& impl, const RecordedRequest& request) {
            const std::string header = request.header("Dropbox-API-Arg").value_or("");
            for (unsigned char c : header) {
                if (c < 0x20 || c >= 0x7f) return LoopbackResponse{400, {{"Content-Type", "text/plain"}}, "Dropbox-API-Arg must be ASCII"};
            }
            json arguments = json::parse(header, nullptr, false);
            // A discarded value is not an object either, so this covers a missing header, bad JSON
            // and JSON of another kind, such as a list.
            if (!arguments.is_object()) return LoopbackResponse{400, {{"Content-Type", "text/plain"}}, "Error in call: bad Dropbox-API-Arg"};
            return handler(impl, arguments, request);
        });
    };

    rpc("files/list_folder", [](Impl& impl, const json& arguments) {
        // The default "?" fails the format test below, so a call without a path gets a 400 instead
        // of the root's listing, which is asked for with "".
        const std::string path = arguments.value("path", std::string("?"));
        if (!path.empty() && path.front() != '/') return LoopbackResponse{400, {{"Content-Type", "text/plain"}}, "path: bad format"};
        const Impl::Node* folder = impl.find(path);
        if (!folder) return routeError("path", "not_found");
        if (!folder->folder) return routeError("path", "not_folder");
        return impl.page(folder->display, 0);
    });
    rpc("files/list_folder/continue", [](Impl& impl, const json& arguments) {
        auto found = impl.cursors.find(arguments.value("cursor", std::string()));
        if (found == impl.cursors.end()) return jsonAnswer(409, {{"error_summary", "reset/.."}, {"error", {{".tag", "reset"}}}});
        // Copied before the erase, which destroys the entry. A cursor works once: page() issues a
        // new one, and a second use of the old one is answered with reset.
        Impl::Cursor cursor = found->second;
        impl.cursors.erase(found);
        return impl.page(cursor.folder, cursor.offset);
    });
    rpc("files/get_metadata", [](Impl& impl, const json& arguments) {
        const Impl::Node* node = impl.find(arguments.value("path", std::string()));
        if (!node || node->display.empty()) return routeError("path", "not_found");
        return jsonAnswer(200, impl.metadata(*node));
    });
    rpc("files/create_folder_v2", [](Impl& impl, const json& arguments) {
        const std::string path = arguments.value("path", std::string());
        // An existing item of either kind is a conflict, in whatever case it is spelled. Missing
        // parents are not created: "/a/b" needs "/a" to be there first.
        if (impl.find(path)) return routeError("path", "conflict");
        if (!impl.parentIsFolder(path)) return routeError("path", "not_found");
        Impl::Node node{path, true, "", "", ""};
        impl.nodes[lowercased(path)] = node;
        return jsonAnswer(200, {{"metadata", impl.metadata(node, false)}});
    });
    rpc("files/delete_v2", [](Impl& impl, const json& arguments) {
        const std::string path = arguments.value("path", std::string());
        const Impl::Node* node = impl.find(path);
        if (!node || node->display.empty()) return routeError("path_lookup", "not_found");
        // Taken before the removal, as node points into the map and is gone afterwards.
        json metadata = impl.metadata(*node);
        impl.removeTree(node->display);
        return jsonAnswer(200, {{"metadata", metadata}});
    });
    // A move keeps the revs and removes the source. A copy gives its files new revs and leaves the
    // source in place.
    auto relocate = [](bool keep) {
        return [keep](Impl& impl, const json& arguments) {
            const Impl::Node* from = impl.find(arguments.value("from_path", std::string()));
            const std::string to = arguments.value("to_path", std::string());
            if (!from || from->display.empty()) return routeError("from_lookup", "not_found");
            // A rename that only changes case is allowed; anything else may not land on an existing item.
            if (impl.find(to) && lowercased(to) != lowercased(from->display)) return routeError("to", "conflict");
            if (!impl.parentIsFolder(to)) return routeError("to", "no_parent");
            // Kept as a copy because from points into the map: a rename that only changes case
            // overwrites that node, and any other move erases it.
            const std::string source = from->display;
            impl.copyTree(source, to, keep);
            // Renaming "/Notes" to "/notes" writes to the same key, so removing the source then
            // would delete the items just stored.
            if (keep && lowercased(to) != lowercased(source)) impl.removeTree(source);
            return jsonAnswer(200, {{"metadata", impl.metadata(*impl.find(to))}});
        };
    };
    rpc("files/move_v2", relocate(true));
    rpc("files/copy_v2", relocate(false));
    rpc("users/get_current_account", [](Impl& impl, const json&) {
        return jsonAnswer(200, {{"account_id", impl.options.accountId}, {"email", "ann@example.invalid"}});
    });

    content("files/download", [](Impl& impl, const json& arguments, const RecordedRequest&) {
        const Impl::Node* node = impl.find(arguments.value("path", std::string()));
        if (!node || node->folder) return routeError("path", "not_found");
        // The metadata travels in a header beside the raw contents, so dump() is told to escape
        // everything outside ASCII.
        return LoopbackResponse{200,
                                {{"Content-Type", "application/octet-stream"},
                                 {"Dropbox-API-Result", impl.metadata(*node, false).dump(-1, ' ', true)}},
                                node->contents};
    });
    content("files/upload", [](Impl& impl, const json& arguments, const RecordedRequest& request) {
        const std::string path = arguments.value("path", std::string());
        // The mode is either a plain word such as "add", which is also the default, or an object
        // with the tag "update" and the rev the client last saw.
        const json mode = arguments.value("mode", json("add"));
        const Impl::Node* existing = impl.find(path);
        // Not made by routeError, because an upload conflict is nested deeper: the tag "path"
        // comes with a reason object that holds the conflict.
        auto conflict = [] {
            return jsonAnswer(409, {{"error_summary", "path/conflict/file/.."},
                                    {"error", {{".tag", "path"}, {"reason", {{".tag", "conflict"}, {"conflict", {{".tag", "file"}}}}}}}});
        };
        if (mode == "add" && existing) return conflict();
        // An update goes through only if the file still has the rev the client names. If another
        // write gave it a new rev, or the file is gone, the client gets a conflict.
        if (mode.is_object() && mode.value(".tag", std::string()) == "update" &&
            (!existing || existing->folder || existing->rev != mode.value("update", std::string())))
            return conflict();
        if (existing && existing->folder) return conflict();
        if (!impl.parentIsFolder(path)) return routeError("path", "no_write_permission");
        // Overwriting keeps the spelling already stored: an upload to "/notes/A.TXT" over
        // "/Notes/a.txt" still shows as "/Notes/a.txt".
        Impl::Node node{existing ? existing->display : path, false, request.body, impl.nextRev(), ""};
        node.modified = impl.nextDate();
        impl.nodes[lowercased(path)] = node;
        return jsonAnswer(200, impl.metadata(node, false));
    });

    // The sign-in page grants at once: a redirect with a code (or the user's refusal).
    route("GET", "/oauth2/authorize", Token::Unchecked, [](Impl& impl, const RecordedRequest& request) {
        const auto query = request.target.find('?') == std::string::npos ? std::string() : request.target.substr(request.target.find('?') + 1);
        auto fields = formFields(query);
        if (fields["client_id"] != impl.options.appKey || fields["response_type"] != "code" || fields["code_challenge_method"] != "S256" ||
            fields["code_challenge"].empty() || fields["redirect_uri"].rfind("db-" + impl.options.appKey + "://", 0) != 0) {
            return LoopbackResponse{400, {{"Content-Type", "text/plain"}}, "invalid authorize request"};
        }
        std::string location = fields["redirect_uri"] + "?state=" + fields["state"];
        // NoCode matches neither branch, so that redirect carries the state alone, with no code
        // and no error.
        if (impl.authorizeAnswer == AuthorizeAnswer::Deny) {
            location += "&error=access_denied&error_description=The+user+chose+not+to+give+your+app+access";
        } else if (impl.authorizeAnswer == AuthorizeAnswer::Grant) {
            const std::string code = "code-" + std::to_string(++impl.counter);
            impl.grants[code] = {fields["code_challenge"], fields["redirect_uri"]};
            location += "&code=" + code;
        }
        return LoopbackResponse{302, {{"Location", location}}, ""};
    });
    route("POST", "/oauth2/token", Token::Unchecked, [](Impl& impl, const RecordedRequest& request) {
        auto fields = formFields(request.body);
        auto grant = impl.grants.find(fields["code"]);
        // A code is good once, for the page it was given to, with the verifier of that page's challenge.
        if (fields["grant_type"] != "authorization_code" || fields["client_id"] != impl.options.appKey || grant == impl.grants.end() ||
            grant->second.redirectUri != fields["redirect_uri"] || challengeOf(fields["code_verifier"]) != grant->second.challenge) {
            return jsonAnswer(400, {{"error", "invalid_grant"}, {"error_description", "code or verifier refused"}});
        }
        // Erased on success only: a refused attempt leaves the code usable for a later one with
        // the right values.
        impl.grants.erase(grant);
        const std::string token = "sl.token-" + std::to_string(++impl.counter);
        impl.tokens.push_back(token);
        return jsonAnswer(200, {{"access_token", token}, {"token_type", "bearer"}, {"expires_in", 14400},
                                {"refresh_token", "refresh-" + std::to_string(impl.counter)}, {"account_id", impl.options.accountId},
                                {"uid", "12345"}});
    });
    route("POST", "/2/auth/token/from_oauth1", Token::Unchecked, [](Impl& impl, const RecordedRequest& request) {
        // This route is opened with the app's key and secret as HTTP Basic credentials and not
        // with a bearer token, which is why it is registered as Unchecked.
        const std::string expected = impl.options.appKey + ":" + impl.options.appSecret;
        const std::string basic = sec::base64Encoded(expected);
        if (request.header("Authorization").value_or("") != "Basic " + basic) {
            return jsonAnswer(401, {{"error_summary", "invalid_access_token/.."}, {"error", {{".tag", "invalid_access_token"}}}});
        }
        json arguments = json::parse(request.body, nullptr, false);
        if (!arguments.is_object()) return LoopbackResponse{400, {}, "bad input"};
        auto found = impl.v1Tokens.find(arguments.value("oauth1_token", std::string()) + "\n" + arguments.value("oauth1_token_secret", std::string()));
        if (found == impl.v1Tokens.end()) return jsonAnswer(409, {{"error_summary", "invalid_oauth1_token_info/"}, {"error", {{".tag", "invalid_oauth1_token_info"}}}});
        // Exchanging the same pair again adds the same token again, so validTokens() can hold it
        // twice.
        impl.tokens.push_back(found->second);
        return jsonAnswer(200, {{"oauth2_token", found->second}});
    });
}

DXDropboxFakeServer::~DXDropboxFakeServer() = default;

std::vector<RecordedRequest> DXDropboxFakeServer::requestsTo(const std::string& path) const {
    std::vector<RecordedRequest> matching;
    for (RecordedRequest& request : server_.requests()) {
        if (request.path == path) matching.push_back(std::move(request));
    }
    return matching;
}

// Stores the folder without checking for a parent or an existing item. Add the parent folders as
// well if the listing has to reach it from the root.
void DXDropboxFakeServer::addFolder(const std::string& path) {
    std::lock_guard lock(impl_->mutex);
    impl_->nodes[lowercased(path)] = {path, true, "", "", ""};
}

// Replaces a file at the same path, spelling included, and gives it a new rev, which lets a test
// play a change made by another client.
void DXDropboxFakeServer::addFile(const std::string& path, const std::string& contents) {
    std::lock_guard lock(impl_->mutex);
    Impl::Node node{path, false, contents, impl_->nextRev(), ""};
    node.modified = impl_->nextDate();
    impl_->nodes[lowercased(path)] = node;
}

void DXDropboxFakeServer::addDeletedEntry(const std::string& path) {
    std::lock_guard lock(impl_->mutex);
    impl_->deletedEntries.push_back(path);
}

std::optional<std::string> DXDropboxFakeServer::contentsOf(const std::string& path) const {
    std::lock_guard lock(impl_->mutex);
    const Impl::Node* node = impl_->find(path);
    if (!node || node->folder) return std::nullopt;
    return node->contents;
}

// Empty for a missing item and for a folder, as folders carry no rev.
std::string DXDropboxFakeServer::revOf(const std::string& path) const {
    std::lock_guard lock(impl_->mutex);
    const Impl::Node* node = impl_->find(path);
    return node ? node->rev : std::string();
}

bool DXDropboxFakeServer::exists(const std::string& path) const {
    std::lock_guard lock(impl_->mutex);
    return impl_->find(path) != nullptr;
}

void DXDropboxFakeServer::setPageSize(std::size_t entries) {
    std::lock_guard lock(impl_->mutex);
    // A page size of 0 would return empty pages with has_more set for ever, so it is raised to 1.
    impl_->pageSize = std::max<std::size_t>(entries, 1);
}

void DXDropboxFakeServer::injectFailure(const std::string& path, LoopbackResponse answer, int times) {
    std::lock_guard lock(impl_->mutex);
    // Replaces an earlier failure for the same path together with what was left of its count.
    impl_->injected[path] = {std::move(answer), times};
}

void DXDropboxFakeServer::clearFailures() {
    std::lock_guard lock(impl_->mutex);
    impl_->injected.clear();
}

void DXDropboxFakeServer::revokeTokens(const std::string& tag) {
    std::lock_guard lock(impl_->mutex);
    // The token list stays as it is, so validTokens() doesn't change, and an empty tag makes the
    // listed tokens work again.
    impl_->revokedTag = tag;
}

void DXDropboxFakeServer::setAuthorizeAnswer(AuthorizeAnswer answer) {
    std::lock_guard lock(impl_->mutex);
    impl_->authorizeAnswer = answer;
}

void DXDropboxFakeServer::addV1Token(const std::string& token, const std::string& secret, const std::string& oauth2Token) {
    std::lock_guard lock(impl_->mutex);
    // The newline keeps the two parts apart: "ab" with "c" and "a" with "bc" would otherwise share
    // a key.
    impl_->v1Tokens[token + "\n" + secret] = oauth2Token;
}

std::vector<std::string> DXDropboxFakeServer::validTokens() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->tokens;
}
