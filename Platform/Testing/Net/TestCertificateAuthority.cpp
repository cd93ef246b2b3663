// Keys are P-256 (quick to make); certificates last two days.
#include "Platform/Testing/Net/TestCertificateAuthority.hpp"

#include "Platform/Testing/Net/TestProcess.hpp"

#include <filesystem>
#include <fstream>

namespace ns::testing {

namespace {

// Arguments go to the tool as a list, without a shell, so paths and names need no quoting. A tool
// that cannot start gives -1 and so counts as failure too.
bool openssl(const std::vector<std::string>& arguments) {
    std::vector<std::string> command{"openssl"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return runProcess(command, /*quiet=*/true) == 0;
}

}  // namespace

TestCertificateAuthority::TestCertificateAuthority(std::string folder) : folder_(std::move(folder)) {
    std::filesystem::create_directories(folder_);
    certificateFile_ = folder_ + "/ca.pem";
    keyFile_ = folder_ + "/ca.key";
    // Failure is only kept in valid_, which issueServerCertificate() checks. The -nodes option
    // leaves the key unencrypted, so openssl never stops to ask for a passphrase.
    valid_ = openssl({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                      "-keyout", keyFile_, "-out", certificateFile_, "-days", "2", "-subj", "/CN=Velmora Test CA",
                      "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=keyCertSign,cRLSign"});
}

IssuedCertificate TestCertificateAuthority::issueServerCertificate(const std::string& name,
                                                                   const std::vector<std::string>& names) const {
    std::string key = folder_ + "/" + name + ".key";
    std::string request = folder_ + "/" + name + ".csr";
    std::string certificate = folder_ + "/" + name + ".pem";
    std::string extensions = folder_ + "/" + name + ".ext";
    std::string alternatives;
    for (const auto& entry : names) alternatives += (alternatives.empty() ? "" : ",") + entry;
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before openssl reads it.
    std::ofstream(extensions) << "subjectAltName=" << alternatives << "\nbasicConstraints=CA:FALSE\n"
                              << "keyUsage=digitalSignature,keyEncipherment\nextendedKeyUsage=serverAuth\n";
    // Each step runs only if the one before succeeded: signing needs the authority's files and the
    // new request. The extensions are given at signing, through the file, since that is where the
    // authority decides what the certificate contains. Issuing again under the same name reuses
    // the same file paths.
    bool ok = valid_ &&
              openssl({"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", key,
                       "-out", request, "-subj", "/CN=" + name}) &&
              openssl({"x509", "-req", "-in", request, "-CA", certificateFile_, "-CAkey", keyFile_,
                       "-CAcreateserial", "-out", certificate, "-days", "2", "-extfile", extensions});
    if (!ok) return {};
    return {certificate, key};
}

}  // namespace ns::testing
