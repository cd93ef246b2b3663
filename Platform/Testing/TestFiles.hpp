// File helpers for tests: write and read small files, make links and name
// places under the test's sandbox home, without going through the code
// under test.
#pragma once

#include "Platform/Foundation/Services/URL.hpp"

#include <string>

namespace ns::testing {

// The path of `relative` below the sandbox home.
std::string homePath(const std::string& relative);
// The file URL of `relative` below the sandbox home.
URLPtr urlAt(const std::string& relative);

// Writes the bytes, creating the folders on the way; replaces a file there.
void writeFile(const std::string& path, const std::string& bytes);
// The file's bytes, or "<missing>" when nothing can be read there.
std::string readFile(const std::string& path);
// A symbolic link at `link` to `target`, creating the folders on the way.
void makeLink(const std::string& target, const std::string& link);

}  // namespace ns::testing
