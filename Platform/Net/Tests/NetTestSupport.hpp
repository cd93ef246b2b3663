// Shared helpers of the network tests: run a task to its completion on the
// test's main loop and keep what the completion received.
#pragma once

#include "Platform/Net/URLSession.hpp"
#include "Platform/Testing/PlatformTest.hpp"

#include <atomic>
#include <filesystem>
#include <string>

namespace ns::testing {

struct TaskOutcome {
    std::optional<Data> body;
    std::optional<String> location;
    HTTPURLResponsePtr response;
    ErrorPtr error;
    std::atomic<int> calls{0};

    Integer errorCode() const { return error ? error->code() : 0; }
    Integer status() const { return response ? response->statusCode() : 0; }
    std::string text() const { return body ? std::string(body->asStringView()) : std::string(); }
};

class NetTest : public PlatformTest {
protected:
    URLRequest requestFor(const std::string& url, const std::string& method = "GET") {
        URLRequest request(URL::URLWithString(String(url)));
        request.setHTTPMethod(method);
        return request;
    }

    URLSession::DataCompletion record(TaskOutcome& outcome) {
        return [&outcome](std::optional<Data> body, HTTPURLResponsePtr response, ErrorPtr error) {
            outcome.body = std::move(body);
            outcome.response = std::move(response);
            outcome.error = std::move(error);
            ++outcome.calls;
        };
    }

    // Runs a data task and waits (real network time, no virtual time) for its completion.
    void fetch(URLSession& session, const URLRequest& request, TaskOutcome& outcome) {
        session.dataTaskWithRequest_completionHandler(request, record(outcome))->resume();
        ASSERT_TRUE(runUntil([&] { return outcome.calls.load() > 0; }, 120));
    }

    void fetch(URLSession& session, const std::string& url, TaskOutcome& outcome) {
        fetch(session, requestFor(url), outcome);
    }

    std::size_t filesIn(const std::string& folder) const {
        if (!std::filesystem::exists(folder)) return 0;
        std::size_t count = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++count;
        return count;
    }
};

}  // namespace ns::testing
