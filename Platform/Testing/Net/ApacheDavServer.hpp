// A real Apache httpd serving WebDAV on 127.0.0.1, started by the test from
// its own configuration in a temporary folder (no system service). Two
// layouts answer with "Dav On": "/dav/" and "/cloud/remote.php/webdav/",
// both behind Basic or Digest authentication, optionally over HTTPS.
//
// Example:
//   ns::testing::ApacheDavServer apache(folder, {.authentication = ns::testing::DavAuthentication::Digest});
//   ASSERT_TRUE(apache.isRunning()) << apache.errorLog();
//   session.dataTask(apache.url("/dav/notes.txt"), …);
#pragma once

#include <string>
#include <sys/types.h>

namespace ns::testing {

enum class DavAuthentication { Basic, Digest };

class ApacheDavServer {
public:
    struct Options {
        DavAuthentication authentication = DavAuthentication::Basic;
        std::string user = "ann";
        std::string password = "fixture-dav-password";
        // HTTPS with these PEM files when both are set.
        std::string certificateFile;
        std::string keyFile;
    };
    static constexpr const char* cRealm = "velmora";
    static constexpr const char* cProgram = "/usr/sbin/apache2";

    // Writes the configuration into `folder` and starts the server; waits for its port (at most 10 s).
    ApacheDavServer(std::string folder, Options options);
    // Stops its own process (SIGTERM, SIGKILL after 5 s); prints the error
    // log when the running test has failed.
    ~ApacheDavServer();
    ApacheDavServer(const ApacheDavServer&) = delete;
    ApacheDavServer& operator=(const ApacheDavServer&) = delete;

    // Whether the program is installed (tests skip themselves otherwise).
    static bool isAvailable();
    bool isRunning() const { return running_; }
    int port() const { return port_; }
    std::string url(const std::string& path) const;
    // Where "/dav/" and "/cloud/remote.php/webdav/" keep their files.
    std::string davFolder() const { return folder_ + "/data/dav"; }
    std::string cloudFolder() const { return folder_ + "/data/cloud"; }
    std::string errorLog() const;
    // One line a request: "METHOD /path STATUS if-match=<If-Match or -> if=<If or ->".
    std::string requestLog() const;

private:
    void writeConfiguration();
    void writePasswords();

    std::string folder_;
    Options options_;
    int port_ = 0;
    pid_t pid_ = -1;
    bool running_ = false;
};

}  // namespace ns::testing
