// Service settings from the environment and services.json.
#include "Platform/Security/ServiceSettings.hpp"
#include "Platform/Security/Private/CryptoLibraries.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sec {

namespace {

std::string uppercased(std::string text) {
    // The parameter is unsigned char because std::toupper is undefined for the negative values a
    // plain char may hold.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

ns::ErrorPtr settingsError(const std::string& message) {
    return ns::Error::errorWithDomain_code_message(ns::NSCocoaErrorDomain, 259, ns::String(message));
}

// 1 << 20 is 1,048,576 bytes; a file of exactly that size is still accepted.
const std::size_t cMaximumSettingsFileSize = 1 << 20;

}  // namespace

std::string configurationFolder() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // An empty variable counts as unset; otherwise the folder would become "/velmora" at the root.
    if (config && *config) return std::string(config) + "/velmora";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.config/velmora";
}

ServiceSettings ServiceSettings::load(ns::ErrorPtr* error) {
    if (error) *error = nullptr;
    // A missing or refused file gives empty settings, so valueForService_key still answers from
    // the environment. Only a refusal sets *error.
    return readFile(configurationFolder() + "/services.json", "services.json", error).value_or(ServiceSettings());
}

std::optional<ServiceSettings> ServiceSettings::loadFile(const std::string& path, ns::ErrorPtr* error) {
    if (error) *error = nullptr;
    ns::ErrorPtr problem;
    auto settings = readFile(path, path, &problem);
    // readFile returns nil without an error for a missing file. Here the caller named the file, so
    // its absence becomes an error too; the local pointer keeps the two cases apart even when the
    // caller passes no error.
    if (!settings && !problem) problem = settingsError(path + " cannot be opened: " + std::strerror(ENOENT));
    if (problem) {
        if (error) *error = problem;
        return std::nullopt;
    }
    return settings;
}

std::optional<ServiceSettings> ServiceSettings::readFile(const std::string& path, const std::string& name, ns::ErrorPtr* error) {
    ServiceSettings settings;
    // O_NOFOLLOW makes the open fail when the last path component is a symbolic link, which is
    // then reported as a file that cannot be opened.
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (errno != ENOENT && error) *error = settingsError(name + " cannot be opened: " + std::string(std::strerror(errno)));
        return std::nullopt;
    }
    struct stat info{};
    std::string text;
    // The checks use the open descriptor, so they apply to the very file that is read even if the
    // path is replaced meanwhile.
    bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && static_cast<std::size_t>(info.st_size) <= cMaximumSettingsFileSize;
    // 077 covers all group and other bits: 0640 & 077 leaves 040 and is refused, while 0600 and
    // 0400 pass. The owner must be the effective user.
    if (ok && ((info.st_mode & 077) != 0 || info.st_uid != geteuid())) {
        ::close(fd);
        if (error) *error = settingsError(name + " may be read by others: make it 0600");
        return std::nullopt;
    }
    if (ok) {
        text.resize(static_cast<std::size_t>(info.st_size));
        ok = ::read(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    }
    ::close(fd);
    // With exceptions off, bad input gives a discarded value that is no object, so a parse failure
    // ends in the same error as a failed check or a short read.
    auto json = nlohmann::json::parse(text, nullptr, false);
    sodiumLibrary().sodium_memzero(text.data(), text.size());
    if (!ok || !json.is_object()) {
        if (error) *error = settingsError(name + " is no JSON object of services");
        return std::nullopt;
    }
    for (const auto& [service, values] : json.items()) {
        if (!values.is_object()) continue;
        for (const auto& [key, value] : values.items()) {
            // "box" and "client_id" are stored as "BOX_CLIENT_ID", the form the lookup builds.
            // Names that differ only in case share one entry, and the one visited later replaces
            // the earlier.
            if (value.is_string()) settings.fileValues_[uppercased(service + "_" + key)] = SecretData(value.get<std::string>());
        }
    }
    return settings;
}

std::optional<SecretData> ServiceSettings::valueForService_key(const std::string& service, const std::string& key) const {
    std::string name = uppercased(service + "_" + key);
    // The environment wins over the file; a variable set to nothing falls through to it.
    if (const char* value = std::getenv(("VELMORA_" + name).c_str()); value && *value) return SecretData(value);
    if (auto it = fileValues_.find(name); it != fileValues_.end()) return it->second;
    return std::nullopt;
}

}  // namespace sec
