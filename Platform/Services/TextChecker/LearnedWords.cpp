/*
 * Keeps a list of words in a text file and changes it under a lock. update() takes the lock, calls
 * read(), hands the words to the caller's function and calls write() if they differ; read() and
 * write() take no lock themselves. The error pointer may be null in all three.
 */
#include "Platform/Services/TextChecker/LearnedWords.hpp"

#include "Platform/Foundation/Services/FileLock.hpp"
#include "Platform/Foundation/Services/Sandbox.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Platform/Services/TextChecker/SpellingWords.hpp"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <unistd.h>

namespace svc {

std::string LearnedWords::defaultPath() {
    return ns::Sandbox::libraryPath().stringByAppendingPathComponent("LearnedWords.txt").UTF8String();
}

std::vector<std::string> LearnedWords::read(const std::string& path, ns::ErrorPtr* error) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return {};
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bool readable = static_cast<bool>(in) && static_cast<bool>(bytes << in.rdbuf());
    std::string text = bytes.str();
    // Invalid UTF-8 does not survive the round trip through UTF-32 unchanged. A NUL byte also
    // counts as damage.
    bool utf8 = readable && utf8FromUTF32(utf32FromUTF8(text)) == text && text.find('\0') == std::string::npos;
    if (!utf8 && !(readable && text.empty())) {
        std::filesystem::rename(path, path + ".damaged", ec);
        ns::Log("Learned words unreadable, kept aside as %@", ns::String(path + ".damaged"));
        if (error)
            *error = ns::Error::errorWithDomain_code_message(u"NSCocoaErrorDomain", 259,
                                                            ns::String("The learned words could not be read: " + path));
        return {};
    }
    std::vector<std::string> words;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // getline removes only the "\n", so a line ending in "\r\n" still carries the "\r".
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) words.push_back(line);
    }
    return words;
}

bool LearnedWords::write(const std::string& path, const std::vector<std::string>& words, ns::ErrorPtr* error) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    std::string text;
    // A word must not contain a newline, or read() would return it as two words.
    for (const auto& w : words) text += w + "\n";
    std::string temporary = path + ".tmp";
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    bool ok = fd >= 0;
    int failure = ok ? 0 : errno;
    if (ok) {
        // The data is synced before the rename, so the final name never refers to text that has
        // not reached the disk.
        ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
        // Saved before close(), which may change errno.
        if (!ok) failure = errno;
        ::close(fd);
    }
    if (ok && ::rename(temporary.c_str(), path.c_str()) != 0) {
        ok = false;
        failure = errno;
    }
    if (!ok) {
        ::unlink(temporary.c_str());
        if (error) *error = ns::Error::posixError(failure, ns::String(path));
    }
    return ok;
}

std::optional<std::vector<std::string>> LearnedWords::update(const std::string& path,
                                                             const std::function<void(std::vector<std::string>&)>& change,
                                                             ns::ErrorPtr* error) {
    std::error_code ignored;
    // The lock file lies in this folder, so the folder has to exist first.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    // The lock is a file of its own because write() replaces the list by a rename, and a lock on
    // the old file would not guard the new one.
    ns::FileLock lock(ns::String(path + ".lock"), ns::FileLock::Busy::Wait);
    if (!lock.held()) {
        if (error) *error = ns::Error::posixError(EACCES, ns::String(path + ".lock"));
        return std::nullopt;
    }
    // A local error shows damage even when the caller passed no pointer; going on would apply the
    // change to an empty list.
    ns::ErrorPtr readError;
    std::vector<std::string> words = read(path, &readError);
    if (readError) {
        if (error) *error = readError;
        return std::nullopt;
    }
    const std::vector<std::string> before = words;
    change(words);
    if (words != before && !write(path, words, error)) return std::nullopt;
    return words;
}

}  // namespace svc
