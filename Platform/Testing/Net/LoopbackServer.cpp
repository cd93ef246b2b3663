// The loopback server over cpp-httplib. Every request goes through one
// routing function, which records it, applies a fault when one is set, and
// otherwise calls the scripted handler (404 when there is none).
#include "Platform/Testing/Net/LoopbackServer.hpp"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <strings.h>
#include <thread>

namespace ns::testing {

std::optional<std::string> RecordedRequest::header(const std::string& name) const {
    for (const auto& [field, value] : headers) {
        // Header names are compared without regard to case; when a field is repeated, the first
        // one is returned.
        if (strcasecmp(field.c_str(), name.c_str()) == 0) return value;
    }
    return std::nullopt;
}

namespace {

// The server parses a multipart/form-data body into its parts and leaves the
// body empty; the record gets the body back, reassembled with the request's
// boundary, so handlers and tests read what the client sent.
std::string reassembledMultipartBody(const httplib::Request& request) {
    const std::string type = request.get_header_value("Content-Type");
    const auto at = type.find("boundary=");
    if (at == std::string::npos) return {};
    // Skips the nine characters of "boundary=". Quotes around the value belong to the header's
    // syntax and not to the boundary, so the next line removes them.
    std::string boundary = type.substr(at + 9);
    if (boundary.size() >= 2 && boundary.front() == '"' && boundary.back() == '"') boundary = boundary.substr(1, boundary.size() - 2);
    std::string body;
    for (const auto& [name, part] : request.files) {
        // Only the name, the file name and the content type of a part are written back. The last
        // two are left out when empty, so a plain form field gets no such lines.
        body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"";
        if (!part.filename.empty()) body += "; filename=\"" + part.filename + "\"";
        body += "\r\n";
        if (!part.content_type.empty()) body += "Content-Type: " + part.content_type + "\r\n";
        body += "\r\n" + part.content + "\r\n";
    }
    return body + "--" + boundary + "--\r\n";
}

}  // namespace

struct FaultSetting {
    LoopbackFault fault = LoopbackFault::None;
    double seconds = 0;
    std::string target;
    std::string body;
};

// The mutex guards `stopping`, the handlers, the faults and the recorded requests, which the
// test's thread and the server's threads share. The counters and `listenEnded` are atomic and are
// used without it.
struct LoopbackServer::Impl {
    Options options;
    std::unique_ptr<httplib::Server> server;
    std::thread thread;
    // Set when the listening thread has returned (stopped, or failed to start).
    std::atomic<bool> listenEnded{false};

    mutable std::mutex mutex;
    std::condition_variable stopped;
    mutable std::condition_variable arrived;
    bool stopping = false;
    std::map<std::pair<std::string, std::string>, Handler> handlers;
    std::map<std::string, FaultSetting> faults;
    std::vector<RecordedRequest> requests;
    std::atomic<int> inFlight{0};
    std::atomic<int> peak{0};

    // Waits until the server stops or the time passes; true when it stopped.
    bool waitForStop(double seconds) {
        std::unique_lock lock(mutex);
        // The predicate covers spurious wake-ups and a stop that came before the wait began, which
        // returns true at once.
        return stopped.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return stopping; });
    }

    void route(const httplib::Request& request, httplib::Response& response) {
        int now = ++inFlight;
        int seen = peak.load();
        // Raises the peak without a lock. A failed exchange reloads `seen`: with now 3 and another
        // thread storing 2, the loop tries again; had that thread stored 4, it would end and leave
        // the 4.
        while (now > seen && !peak.compare_exchange_weak(seen, now)) {}
        RecordedRequest record;
        record.method = request.method;
        record.target = request.target;
        record.path = request.path;
        for (const auto& [name, value] : request.headers) record.headers.emplace_back(name, value);
        const std::string sent = request.body.empty() && request.is_multipart_form_data() ? reassembledMultipartBody(request) : request.body;
        // The length is that of the whole body even when the stored text is cut: with a cap of 10,
        // a body of 25 bytes is recorded as length 25 and its first 10 bytes.
        record.bodyLength = sent.size();
        record.body = sent.substr(0, std::min(sent.size(), options.recordedBodyCap));
        FaultSetting fault;
        Handler handler;
        {
            // The fault and the handler are copied under the lock, and the answer is made after it
            // is released. A slow handler thus holds up no other request, and a handler may call
            // the server's own methods, which take the same mutex.
            std::lock_guard lock(mutex);
            requests.push_back(record);
            // Waiters wake when the request is recorded, before it is answered, so a test can act
            // while a delayed request is still open.
            arrived.notify_all();
            if (auto it = faults.find(request.path); it != faults.end()) fault = it->second;
            if (auto it = handlers.find({request.method, request.path}); it != handlers.end()) handler = it->second;
        }
        answer(record, fault, handler, response);
        // Bodies from a content provider are sent after this function returns, so a stalled or
        // endless download no longer counts as in flight.
        --inFlight;
    }

    void answer(const RecordedRequest& record, const FaultSetting& fault, const Handler& handler,
                httplib::Response& response) {
        switch (fault.fault) {
        case LoopbackFault::None: break;
        case LoopbackFault::Delay:
            // After the delay the request goes on to its normal handler; when the server stops
            // first, it returns without calling it.
            if (waitForStop(fault.seconds)) return;
            break;
        case LoopbackFault::Stall:
            // Announces the full size but sends at most five bytes, then holds the connection
            // until the server stops or an hour passes. Returning false then breaks off the
            // response.
            response.set_content_provider(fault.body.size(), "application/octet-stream",
                                          [this, fault](size_t, size_t, httplib::DataSink& sink) {
                                              sink.write(fault.body.data(), std::min<size_t>(5, fault.body.size()));
                                              waitForStop(3600);
                                              return false;
                                          });
            return;
        case LoopbackFault::CloseMidBody:
        case LoopbackFault::LyingContentLength: {
            bool lying = fault.fault == LoopbackFault::LyingContentLength;
            // For a body of 10 bytes, CloseMidBody announces 10 and sends 5, while
            // LyingContentLength announces 20 and sends all 10. Either way the client gets half of
            // what was announced.
            size_t announced = lying ? fault.body.size() * 2 : fault.body.size();
            size_t sent = lying ? fault.body.size() : fault.body.size() / 2;
            response.set_content_provider(announced, "application/octet-stream",
                                          [fault, sent](size_t offset, size_t, httplib::DataSink& sink) {
                                              // The first call writes everything to be sent and
                                              // returns true; the next comes with the offset at
                                              // `sent`, writes nothing and returns false, which
                                              // ends the response early.
                                              if (offset < sent) sink.write(fault.body.data() + offset, sent - offset);
                                              return offset < sent;
                                          });
            return;
        }
        case LoopbackFault::EndlessBody:
            response.set_chunked_content_provider("application/octet-stream",
                                                  [this, fault](size_t, httplib::DataSink& sink) {
                                                      {
                                                          // Looked at before each chunk, so that a client
                                                          // which keeps reading cannot keep the destructor
                                                          // waiting. The lock is released before the write,
                                                          // which may block.
                                                          std::lock_guard lock(mutex);
                                                          if (stopping) return false;
                                                      }
                                                      return sink.write(fault.body.data(), fault.body.size());
                                                  });
            return;
        case LoopbackFault::RedirectToOtherOrigin:
            response.status = 302;
            response.set_header("Location", fault.target);
            return;
        }
        // Handlers are found by exact method and path, so a path scripted for GET only still
        // answers 404 to a PUT.
        if (!handler) {
            response.status = 404;
            response.set_content("not found", "text/plain");
            return;
        }
        LoopbackResponse scripted = handler(record);
        response.status = scripted.status;
        std::string type = "application/octet-stream";
        for (const auto& [name, value] : scripted.headers) {
            // The content type is held back because set_content takes it as an argument; setting
            // it as a header too would give it twice. Without one, the body goes out as
            // application/octet-stream.
            if (strcasecmp(name.c_str(), "Content-Type") == 0) {
                type = value;
            } else {
                response.set_header(name.c_str(), value);
            }
        }
        response.set_content(scripted.body, type.c_str());
    }
};

LoopbackServer::LoopbackServer() : LoopbackServer(Options{}) {}

LoopbackServer::LoopbackServer(Options options) : impl_(std::make_unique<Impl>()) {
    impl_->options = std::move(options);
    secure_ = !impl_->options.certificateFile.empty();
    if (secure_) {
        impl_->server = std::make_unique<httplib::SSLServer>(impl_->options.certificateFile.c_str(),
                                                             impl_->options.keyFile.c_str());
    } else {
        impl_->server = std::make_unique<httplib::Server>();
    }
    // The callbacks and the thread hold the address of the Impl, which stays the same for as long
    // as the server object owns it.
    Impl* impl = impl_.get();
    auto route = [impl](const httplib::Request& request, httplib::Response& response) { impl->route(request, response); };
    // The library sends HEAD requests through the GET routes too. They keep their own method name
    // in the record, so a handler for them must be registered as "HEAD".
    impl_->server->Get(".*", route);
    impl_->server->Post(".*", route);
    impl_->server->Put(".*", route);
    impl_->server->Delete(".*", route);
    impl_->server->Options(".*", route);
    impl_->server->Patch(".*", route);
    // One request per connection: stopping then never waits for an idle
    // connection kept open by the client.
    impl_->server->set_keep_alive_max_count(1);
    // Bound and listening from here on: connections wait in the backlog
    // until the thread accepts them.
    port_ = impl_->server->bind_to_any_port("127.0.0.1");
    // The listening call blocks until the server is stopped, so it gets a thread of its own, which
    // the destructor joins.
    impl_->thread = std::thread([impl] {
        impl->server->listen_after_bind();
        impl->listenEnded = true;
    });
}

LoopbackServer::~LoopbackServer() {
    {
        // The flag is set under the mutex so that a waiter cannot miss the change between testing
        // it and going to sleep. This must come before the join: requests held by a delay or a
        // stall would otherwise keep the server's threads busy until their time ran out.
        std::lock_guard lock(impl_->mutex);
        impl_->stopping = true;
    }
    impl_->stopped.notify_all();
    // The server only stops once it runs: a stop that comes before the thread
    // began listening would leave it waiting in accept for ever.
    while (!impl_->server->is_running() && !impl_->listenEnded) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    impl_->server->stop();
    if (impl_->thread.joinable()) impl_->thread.join();
}

std::string LoopbackServer::url(const std::string& path) const {
    return std::string(secure_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + path;
}

void LoopbackServer::handle(const std::string& method, const std::string& path, Handler handler) {
    std::lock_guard lock(impl_->mutex);
    // A second call for the same method and path replaces the handler. Requests already routed
    // keep the copy they took.
    impl_->handlers[{method, path}] = std::move(handler);
}

void LoopbackServer::serve(const std::string& method, const std::string& path, LoopbackResponse response) {
    // The response is copied into the handler, so every matching request gets the same answer, and
    // later changes to the caller's object have no effect.
    handle(method, path, [response](const RecordedRequest&) { return response; });
}

void LoopbackServer::setFault(const std::string& path, LoopbackFault fault, double seconds, std::string target,
                              std::string body) {
    std::lock_guard lock(impl_->mutex);
    // Faults are kept by path alone and so apply to all methods. One stays until it is replaced;
    // setting LoopbackFault::None brings the normal handler back.
    impl_->faults[path] = FaultSetting{fault, seconds, std::move(target), std::move(body)};
}

std::vector<RecordedRequest> LoopbackServer::requests() const {
    std::lock_guard lock(impl_->mutex);
    // Returns a copy, which stays valid and unchanged while further requests arrive.
    return impl_->requests;
}

bool LoopbackServer::waitForRequestCount(std::size_t count, double seconds) const {
    std::unique_lock lock(impl_->mutex);
    // Returns true at once when enough requests are already recorded, and false when the time
    // passes first. The count runs from the server's start, since records are not removed.
    return impl_->arrived.wait_for(lock, std::chrono::duration<double>(seconds),
                                   [&] { return impl_->requests.size() >= count; });
}

// The highest number of requests inside `route` at the same moment since the server was made; it
// never goes down.
int LoopbackServer::peakConcurrentRequests() const { return impl_->peak.load(); }

}  // namespace ns::testing
