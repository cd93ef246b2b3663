/*
 * Builds paths and file URLs below the sandbox home and does plain file work with the standard
 * library.
 */
#include "Platform/Testing/TestFiles.hpp"

#include "Platform/Foundation/Services/Sandbox.hpp"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace ns::testing {

std::string homePath(const std::string& relative) {
    // An absolute `relative` replaces the home altogether, by the rules of std::filesystem::path.
    return (std::filesystem::path(Sandbox::home().UTF8String()) / relative).string();
}

URLPtr urlAt(const std::string& relative) { return URL::fileURLWithPath(String(homePath(relative))); }

void writeFile(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // The temporary stream closes with this statement, so a later readFile sees the bytes.
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "<missing>";
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void makeLink(const std::string& target, const std::string& link) {
    std::filesystem::create_directories(std::filesystem::path(link).parent_path());
    // Throws when something already exists at `link`.
    std::filesystem::create_symlink(target, link);
}

}  // namespace ns::testing
