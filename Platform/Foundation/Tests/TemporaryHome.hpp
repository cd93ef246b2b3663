// A fresh sandbox home folder for one test, removed afterwards; user
// defaults suites are forgotten on both ends so no test sees another's.
#pragma once

#include "Platform/Foundation/Sandbox.hpp"
#include "Platform/Foundation/UserDefaults.hpp"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace ns::testing {

class TemporaryHome {
public:
    TemporaryHome() {
        std::string pattern = (std::filesystem::temp_directory_path() / "velmora-home-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
        Sandbox::setHome(String(path_));
        Sandbox::createFolders();
        UserDefaults::resetStandardUserDefaults();
    }
    ~TemporaryHome() {
        UserDefaults::resetStandardUserDefaults();
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TemporaryHome(const TemporaryHome&) = delete;
    TemporaryHome& operator=(const TemporaryHome&) = delete;

    // A path inside the home folder.
    String path(const char* relative) const { return String(path_).stringByAppendingPathComponent(relative); }

private:
    std::string path_;
};

}  // namespace ns::testing
