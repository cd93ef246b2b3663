// File helpers for the service tests: write and read small files, make links
// and folders under the test's sandbox home, without going through the code
// under test.
#pragma once

#include "Platform/Foundation/Sandbox.hpp"
#include "Platform/Foundation/URL.hpp"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace svc::testing {

inline std::string homePath(const std::string& relative) {
    return (std::filesystem::path(ns::Sandbox::home().UTF8String()) / relative).string();
}

inline ns::URLPtr urlAt(const std::string& relative) { return ns::URL::fileURLWithPath(ns::String(homePath(relative))); }

inline void writeFile(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// The file's bytes, or "<missing>" when nothing can be read there.
inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "<missing>";
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void makeLink(const std::string& target, const std::string& link) {
    std::filesystem::create_directories(std::filesystem::path(link).parent_path());
    std::filesystem::create_symlink(target, link);
}

}  // namespace svc::testing
