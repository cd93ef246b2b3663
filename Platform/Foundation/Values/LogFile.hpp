// A log file that rotates: records are appended one line each, and when the
// file passes its size it moves aside as "<name>.1" (the older "<name>.1"
// as "<name>.2", and so on), so at most `keep` files stay on disk. Several
// processes may append to one file: each line is one write in append mode.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace ns {

class LogFile {
public:
    static constexpr size_t kDefaultMaximumBytes = 1 << 20;
    static constexpr int kDefaultKeep = 3;

    explicit LogFile(std::string path, size_t maximumBytes = kDefaultMaximumBytes, int keep = kDefaultKeep);

    // Appends one line (a line feed is added when missing). A file that
    // cannot be written loses the line: the log never fails its caller.
    void append(const std::string& line);

    // Every kept line, oldest file first; missing files are skipped.
    std::vector<std::string> lines() const;

    const std::string& path() const { return path_; }

private:
    void rotateIfNeeded(size_t incoming);
    std::string rotatedPath(int index) const;

    std::string path_;
    size_t maximumBytes_;
    int keep_;
};

}  // namespace ns
