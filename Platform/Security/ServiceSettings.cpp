// Service settings from the environment and services.json.
#include "Platform/Security/ServiceSettings.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sec {

namespace {

std::string uppercased(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

ns::ErrorPtr settingsError(const std::string& message) {
    return ns::Error::errorWithDomain_code_message(ns::NSCocoaErrorDomain, 259, ns::String(message));
}

const std::size_t cMaximumSettingsFileSize = 1 << 20;

}  // namespace

std::string configurationFolder() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && *config) return std::string(config) + "/velmora";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.config/velmora";
}

ServiceSettings ServiceSettings::load(ns::ErrorPtr* error) {
    ServiceSettings settings;
    if (error) *error = nullptr;
    std::string path = configurationFolder() + "/services.json";
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (errno != ENOENT && error) *error = settingsError("services.json cannot be opened: " + std::string(std::strerror(errno)));
        return settings;
    }
    struct stat info{};
    std::string text;
    bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && static_cast<std::size_t>(info.st_size) <= cMaximumSettingsFileSize;
    if (ok && ((info.st_mode & 077) != 0 || info.st_uid != geteuid())) {
        ::close(fd);
        if (error) *error = settingsError("services.json may be read by others: ignored (make it 0600)");
        return settings;
    }
    if (ok) {
        text.resize(static_cast<std::size_t>(info.st_size));
        ok = ::read(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    }
    ::close(fd);
    auto json = nlohmann::json::parse(text, nullptr, false);
    if (!ok || !json.is_object()) {
        if (error) *error = settingsError("services.json is no JSON object: ignored");
        return settings;
    }
    for (const auto& [service, values] : json.items()) {
        if (!values.is_object()) continue;
        for (const auto& [key, value] : values.items()) {
            if (value.is_string()) settings.fileValues_[uppercased(service + "_" + key)] = SecretData(value.get<std::string>());
        }
    }
    sodium_memzero(text.data(), text.size());
    return settings;
}

std::optional<SecretData> ServiceSettings::valueForService_key(const std::string& service, const std::string& key) const {
    std::string name = uppercased(service + "_" + key);
    if (const char* value = std::getenv(("VELMORA_" + name).c_str()); value && *value) return SecretData(value);
    if (auto it = fileValues_.find(name); it != fileValues_.end()) return it->second;
    return std::nullopt;
}

}  // namespace sec
