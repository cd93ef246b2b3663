// The scripted any-method server: one accepting thread, one request per
// connection, answered in order.
#include "Platform/Testing/Net/ScriptedDavServer.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <optional>

namespace ns::testing {

namespace {

// Counts headers and body together. The read loop in answer() tests it before each read, so a
// request can overshoot by up to one buffer before reading stops.
constexpr std::size_t cMaximumRequest = 8u << 20;

// A single send may take only part of the bytes, so this continues from where the last one ended.
// MSG_NOSIGNAL turns a client that hung up into a false return instead of a SIGPIPE that would end
// the test process; the endless answer relies on that false to stop.
bool sendAll(int fd, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

std::string lowercased(std::string text) {
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // bytes above 127 are where char is signed.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

const char* reasonOf(int status) {
    switch (status) {
        case 200: return "OK";
        case 201: return "Created";
        case 204: return "No Content";
        case 207: return "Multi-Status";
        case 401: return "Unauthorized";
        case 404: return "Not Found";
        case 412: return "Precondition Failed";
        default: return "Status";
    }
}

}  // namespace

// Binds with port 0 so that the kernel picks a free port, then reads the choice back with
// getsockname. The thread starts last, once the listener and port_ are set; clients connecting
// before it first accepts wait in the listen backlog.
ScriptedDavServer::ScriptedDavServer() {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int yes = 1;
    setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listener_, 32);
    socklen_t length = sizeof address;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { acceptLoop(); });
}

// The flag comes first, because the thread's loops end only when they see it, and the listener is
// closed after the join so that the thread never polls a closed descriptor.
ScriptedDavServer::~ScriptedDavServer() {
    stopping_ = true;
    if (thread_.joinable()) thread_.join();
    ::close(listener_);
}

std::string ScriptedDavServer::url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

// Replacing in place keeps at most one entry per method and path, so the lookup in answer() can
// match only once.
void ScriptedDavServer::handle(const std::string& method, const std::string& path, Handler handler) {
    std::lock_guard lock(mutex_);
    for (auto& entry : handlers_) {
        if (entry.first == std::make_pair(method, path)) {
            entry.second = std::move(handler);
            return;
        }
    }
    handlers_.push_back({{method, path}, std::move(handler)});
}

void ScriptedDavServer::serve(const std::string& method, const std::string& path, LoopbackResponse response) {
    handle(method, path, [response](const RecordedRequest&) { return response; });
}

void ScriptedDavServer::serveEndless(const std::string& method, const std::string& path, std::string chunk) {
    // Entries are appended without a search. When a method and path is given twice, answer() scans
    // the whole list and the later chunk wins; an endless entry also takes precedence over a
    // handler for the same pair.
    std::lock_guard lock(mutex_);
    endless_.push_back({{method, path}, std::move(chunk)});
}

std::vector<RecordedRequest> ScriptedDavServer::requests() const {
    // Returns a copy made under the lock, since the server thread may append while the test reads.
    std::lock_guard lock(mutex_);
    return requests_;
}

void ScriptedDavServer::acceptLoop() {
    while (!stopping_) {
        pollfd waiting{listener_, POLLIN, 0};
        // The 50 ms timeout lets the loop look at stopping_ again even when no client connects.
        if (poll(&waiting, 1, 50) <= 0) continue;
        int connection = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) continue;
        // Runs on this thread, so the next client waits until this answer is finished. The
        // connection is closed right after, which is why answer() can return early at any point
        // without closing it.
        answer(connection);
        ::close(connection);
    }
}

void ScriptedDavServer::answer(int connection) {
    std::string data;
    char buffer[16384];
    std::size_t headerEnd = std::string::npos;
    std::size_t bodyLength = 0;
    while (!stopping_ && data.size() < cMaximumRequest) {
        // The 4 is the blank line's "\r\n\r\n". With headerEnd 100 and a Content-Length of 20, the
        // request is complete at 124 bytes.
        if (headerEnd != std::string::npos && data.size() >= headerEnd + 4 + bodyLength) break;
        pollfd waiting{connection, POLLIN, 0};
        if (poll(&waiting, 1, 50) <= 0) continue;
        ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
        // A client that closes or fails before its request is complete gets no answer, and the
        // request is not recorded.
        if (n <= 0) return;
        data.append(buffer, static_cast<std::size_t>(n));
        // Searches all the data so far rather than the new piece, so an end marker split between
        // two reads is still found.
        if (headerEnd == std::string::npos && (headerEnd = data.find("\r\n\r\n")) != std::string::npos) {
            const std::string head = lowercased(data.substr(0, headerEnd));
            // The leading line break makes the whole field name match, not the tail of a longer
            // one such as X-Content-Length. 17 is the length of the searched text, and strtoull
            // skips the spaces after it. Without the field, bodyLength stays 0.
            if (auto at = head.find("\r\ncontent-length:"); at != std::string::npos) bodyLength = std::strtoull(head.c_str() + at + 17, nullptr, 10);
        }
    }
    if (headerEnd == std::string::npos) return;

    RecordedRequest request;
    std::size_t lineEnd = data.find("\r\n");
    const std::string line = data.substr(0, lineEnd);
    // For "PROPFIND /dav/a?x=1 HTTP/1.1", space is 8 and second is 19, so the target is the 19 - 8
    // - 1 = 10 characters between them and the path becomes "/dav/a".
    const std::size_t space = line.find(' '), second = line.find(' ', space + 1);
    request.method = line.substr(0, space);
    request.target = line.substr(space + 1, second - space - 1);
    request.path = request.target.substr(0, request.target.find('?'));
    for (std::size_t at = lineEnd + 2; at < headerEnd;) {
        std::size_t end = data.find("\r\n", at);
        if (end == std::string::npos || end > headerEnd) end = headerEnd;
        const std::string field = data.substr(at, end - at);
        // Lines without a colon are skipped. Names keep the case they were sent in, and only
        // leading spaces are taken off the value.
        if (auto colon = field.find(':'); colon != std::string::npos) {
            std::string value = field.substr(colon + 1);
            while (!value.empty() && value.front() == ' ') value.erase(value.begin());
            request.headers.push_back({field.substr(0, colon), value});
        }
        at = end + 2;
    }
    request.body = data.substr(headerEnd + 4, bodyLength);
    request.bodyLength = request.body.size();

    Handler handler;
    std::optional<std::string> endless;
    {
        // Handler and chunk are copied out so that the lock is released before the handler runs; a
        // handler may then call handle() or requests() without deadlocking. Recording first means
        // it also finds its own request there.
        std::lock_guard lock(mutex_);
        requests_.push_back(request);
        for (const auto& entry : handlers_) {
            if (entry.first == std::make_pair(request.method, request.path)) handler = entry.second;
        }
        for (const auto& entry : endless_) {
            if (entry.first == std::make_pair(request.method, request.path)) endless = entry.second;
        }
    }
    if (endless) {
        // No length: the body ends only when the connection does.
        if (!sendAll(connection, "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n\r\n")) return;
        while (!stopping_ && sendAll(connection, *endless)) {
        }
        return;
    }
    // The handler runs on the server thread, not the test's.
    LoopbackResponse response = handler ? handler(request) : LoopbackResponse{404, {}, ""};
    std::string text = "HTTP/1.1 " + std::to_string(response.status) + " " + reasonOf(response.status) + "\r\n";
    for (const auto& [name, value] : response.headers) text += name + ": " + value + "\r\n";
    // Content-Length and Connection are added here, so a script leaves them out of its headers or
    // they are sent twice.
    text += "Content-Length: " + std::to_string(response.body.size()) + "\r\nConnection: close\r\n\r\n" + response.body;
    sendAll(connection, text);
}

}  // namespace ns::testing
