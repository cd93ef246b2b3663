// Configuration, password file and process of the test's Apache. Under root
// (as in CI) the server runs its children as nobody/nogroup, so the data,
// lock and log folders are handed to that user.
#include "Platform/Testing/Net/ApacheDavServer.hpp"

#include "Platform/Testing/Net/TestProcess.hpp"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <filesystem>
#include <fstream>
#include <grp.h>
#include <iostream>
#include <pwd.h>
#include <sstream>
#include <unistd.h>

namespace ns::testing {

namespace {

const char* const cModules = "/usr/lib/apache2/modules";

// Gives two lowercase digits a byte, high half first: the byte 0xA7 becomes "a7". An MD5 digest
// has 16 bytes, so the result has 32 characters.
std::string md5Hex(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr);
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < length; ++i) {
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 15];
    }
    return out;
}

// A failure is only printed, and the start goes on; what the server then cannot write shows up in
// its own logs.
void handTo(const std::string& path, uid_t user, gid_t group) {
    if (chown(path.c_str(), user, group) != 0) std::cerr << "ApacheDavServer: cannot hand over " << path << "\n";
}

}  // namespace

bool ApacheDavServer::isAvailable() { return access(cProgram, X_OK) == 0; }

// The order matters: the folders must exist before files go into them, the port must be known
// before the configuration names it, and the password file must exist before its permissions are
// set.
ApacheDavServer::ApacheDavServer(std::string folder, Options options)
    : folder_(std::move(folder)), options_(std::move(options)) {
    namespace fs = std::filesystem;
    for (const char* sub : {"run", "logs", "lock", "data/dav", "data/cloud"}) fs::create_directories(folder_ + "/" + sub);
    port_ = freeLoopbackPort();
    writePasswords();
    writeConfiguration();
    if (geteuid() == 0) {
        passwd* nobody = getpwnam("nobody");
        group* nogroup = getgrnam("nogroup");
        if (nobody && nogroup) {
            // The children must reach the folder (through the test's private
            // temporary folders) and own what they write.
            for (fs::path p = fs::path(folder_); p.has_relative_path(); p = p.parent_path()) {
                // Climbs from the folder to the top: for /tmp/a/b it changes /tmp/a/b, /tmp/a and
                // /tmp, then stops at the root, which has no relative part. Only the right to pass
                // through is added; the other permission bits stay.
                fs::permissions(p, fs::perms::others_exec | fs::perms::group_exec, fs::perm_options::add);
            }
            // This replaces the mode instead of adding to it, giving 0711: the children can pass
            // through to the two served folders but cannot list or change this one.
            fs::permissions(folder_ + "/data", fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
            for (const char* sub : {"/lock", "/logs", "/data/dav", "/data/cloud"}) {
                handTo(folder_ + sub, nobody->pw_uid, nogroup->gr_gid);
            }
            // Mode 0644, because the children read the password file themselves, after they have
            // given up root.
            fs::permissions(folder_ + "/passwords", fs::perms::owner_read | fs::perms::owner_write |
                                                        fs::perms::group_read | fs::perms::others_read);
        }
    }
    // In the foreground the server does not detach, so the process started here is the one the
    // destructor has to stop.
    pid_ = startProcess({cProgram, "-f", folder_ + "/httpd.conf", "-DFOREGROUND"}, folder_ + "/logs/console.log");
    // When the process did not start, the port is not waited for, so the failure shows at once
    // instead of after ten seconds.
    running_ = pid_ > 0 && waitForPort(port_, 10.0);
}

ApacheDavServer::~ApacheDavServer() {
    stopProcess(pid_, 5.0);
    // The process is stopped first, so the printed log can include what the server wrote while
    // shutting down.
    if (::testing::Test::HasFailure()) std::cerr << "---- Apache error log ----\n" << errorLog() << "\n";
}

std::string ApacheDavServer::url(const std::string& path) const {
    // The certificate alone decides the scheme, here and in the configuration, so the two agree.
    // The path is appended as it is and has to begin with a slash.
    bool secure = !options_.certificateFile.empty();
    return std::string(secure ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + path;
}

std::string ApacheDavServer::requestLog() const {
    std::ifstream file(folder_ + "/logs/requests.log");
    std::ostringstream out;
    // A log that does not exist yet gives an empty string.
    out << file.rdbuf();
    return out.str();
}

std::string ApacheDavServer::errorLog() const {
    std::ostringstream out;
    for (const char* name : {"/logs/error.log", "/logs/console.log"}) {
        std::ifstream file(folder_ + name);
        out << file.rdbuf();
    }
    return out.str();
}

void ApacheDavServer::writePasswords() {
    std::ofstream file(folder_ + "/passwords");
    if (options_.authentication == DavAuthentication::Digest) {
        // htdigest's format: user:realm:MD5(user:realm:password).
        file << options_.user << ":" << cRealm << ":"
             << md5Hex(options_.user + ":" + cRealm + ":" + options_.password) << "\n";
    } else {
        // The stream is closed before htpasswd runs, since that program creates the same file anew
        // (-c). It takes the password from the command line (-b) and stores a bcrypt hash (-B).
        file.close();
        runProcess({"htpasswd", "-cbB", folder_ + "/passwords", options_.user, options_.password}, true);
    }
}

void ApacheDavServer::writeConfiguration() {
    bool digest = options_.authentication == DavAuthentication::Digest;
    bool secure = !options_.certificateFile.empty();
    // The stream is flushed and closed when this function returns, which is before the server is
    // started and reads the file.
    std::ofstream conf(folder_ + "/httpd.conf");
    conf << "ServerRoot \"" << folder_ << "\"\n"
         << "DefaultRuntimeDir \"" << folder_ << "/run\"\n"
         << "PidFile \"" << folder_ << "/run/httpd.pid\"\n"
         << "Mutex file:" << folder_ << "/run default\n"
         << "ErrorLog \"" << folder_ << "/logs/error.log\"\n"
         << "LogLevel warn\n"
         << "LogFormat \"%m %U %>s if-match=%{If-Match}i if=%{If}i\" requests\n"
         << "CustomLog \"" << folder_ << "/logs/requests.log\" requests\n"
         << "Listen 127.0.0.1:" << port_ << "\n"
         << "ServerName 127.0.0.1\n";
    for (const char* module : {"mpm_event", "authz_core", "authz_user", "authn_core", "authn_file", "auth_basic",
                               "auth_digest", "dav", "dav_fs", "alias"}) {
        // The name is used twice: "dav_fs" loads dav_fs_module from mod_dav_fs.so.
        conf << "LoadModule " << module << "_module " << cModules << "/mod_" << module << ".so\n";
    }
    if (secure) {
        conf << "LoadModule socache_shmcb_module " << cModules << "/mod_socache_shmcb.so\n"
             << "LoadModule ssl_module " << cModules << "/mod_ssl.so\n"
             << "SSLEngine on\nSSLCertificateFile \"" << options_.certificateFile << "\"\n"
             << "SSLCertificateKeyFile \"" << options_.keyFile << "\"\n";
    }
    // Only a server started as root can change its user. These names must match the owner to which
    // the constructor hands the data, lock and log folders.
    if (geteuid() == 0) conf << "User nobody\nGroup nogroup\n";
    // Access is denied for the whole file system first and opened again for the data folder only,
    // to users with a password. Both aliases point below that folder, so one section covers both
    // layouts.
    conf << "DavLockDB \"" << folder_ << "/lock/DavLock\"\n"
         << "Alias /dav \"" << davFolder() << "\"\n"
         << "Alias /cloud/remote.php/webdav \"" << cloudFolder() << "\"\n"
         << "<Directory />\n  AllowOverride None\n  Require all denied\n</Directory>\n"
         << "<Directory \"" << folder_ << "/data\">\n"
         << "  Dav On\n"
         << "  AuthType " << (digest ? "Digest" : "Basic") << "\n"
         << "  AuthName \"" << cRealm << "\"\n"
         << (digest ? "  AuthDigestProvider file\n" : "  AuthBasicProvider file\n")
         << "  AuthUserFile \"" << folder_ << "/passwords\"\n"
         << "  Require valid-user\n"
         << "</Directory>\n";
}

}  // namespace ns::testing
