// A certificate authority made for one test with the openssl tool, in the
// test's own temporary folder, and server certificates it signs.
//
// Example:
//   ns::testing::TestCertificateAuthority authority(folder);
//   auto server = authority.issueServerCertificate("good", {"IP:127.0.0.1", "DNS:localhost"});
//   LoopbackServer https({server.certificateFile, server.keyFile});
//   settings.caFile = authority.certificateFile();
#pragma once

#include <string>
#include <vector>

namespace ns::testing {

struct IssuedCertificate {
    std::string certificateFile;
    std::string keyFile;
};

class TestCertificateAuthority {
public:
    // Makes the authority's key and certificate in `folder` (created when missing).
    explicit TestCertificateAuthority(std::string folder);

    bool isValid() const { return valid_; }
    const std::string& certificateFile() const { return certificateFile_; }
    // A certificate for the subject alternative names ("IP:…", "DNS:…"),
    // files named after `name`; empty paths when openssl failed.
    IssuedCertificate issueServerCertificate(const std::string& name, const std::vector<std::string>& names) const;

private:
    std::string folder_;
    std::string certificateFile_;
    std::string keyFile_;
    bool valid_ = false;
};

}  // namespace ns::testing
