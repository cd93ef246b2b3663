// Settings of a session. Certificate checks have no switch: every HTTPS
// transfer verifies the peer and its host name; only the trusted roots can
// be chosen (caFile).
#pragma once

#include "Platform/Foundation/Values/Types.hpp"

#include <cstdint>
#include <string>

namespace ns {

// Where completions and progress reports run.
enum class URLSessionCompletionQueue {
    Main,          // the main run loop
    SerialWorker,  // one serial worker queue of the session, off the main thread
};

enum class URLSessionAuthentication {
    None,             // no credentials are sent; a 401 is an ordinary response
    BasicPreemptive,  // Basic credentials with the first request
    // The first Basic or Digest challenge is answered; a second one fails the
    // task. The session keeps, per origin, the scheme the server asked for
    // and accepted: later requests there send Basic at once, or offer only
    // Digest; nothing of it reaches another origin.
    AnswerChallenge,
};

enum class URLSessionRedirects {
    None,        // a 3xx response is delivered as it is
    SameOrigin,  // followed within scheme, host and port; elsewhere the task fails
    AnyOrigin,   // followed anywhere, without Authorization, cookies and credentials once the origin changes
};

struct URLCredential {
    std::string user;
    std::string password;
};

struct URLSessionConfiguration {
    // Seconds without any bytes moving (connecting included) before a task fails as timed out.
    TimeInterval timeoutIntervalForRequest = 60.0;
    // Tasks of the session that run at once; further tasks wait their turn.
    int maximumConcurrentTasks = 5;
    URLSessionCompletionQueue completionQueue = URLSessionCompletionQueue::Main;
    // PEM file of the roots to trust instead of the system's; empty for the system's.
    std::string caFile;
    URLSessionAuthentication authentication = URLSessionAuthentication::None;
    URLCredential credential;
    URLSessionRedirects redirects = URLSessionRedirects::SameOrigin;
    // Redirects followed for one task; a longer chain is a loop, not a move,
    // and fails the task as too many.
    int maximumRedirects = 10;
    // Bodies kept in memory (data and upload tasks) fail as too large past this.
    std::int64_t maximumBodyLength = 64ll << 20;
    // Downloads streamed to a file fail as too large past this.
    std::int64_t maximumDownloadLength = 16ll << 30;
};

}  // namespace ns
