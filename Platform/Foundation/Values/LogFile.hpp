// A log file that rotates: records are appended one line each, and when the
// file passes its size it moves aside as "<name>.1" (the older "<name>.1"
// as "<name>.2", and so on), so at most `keep` files stay on disk. Several
// processes may append to one file: each line is one write in append mode.
// The file stays open between lines; before each line the path is looked at
// once, so a file rotated, removed or replaced by someone else is reopened
// and the line lands in the file now at the path.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <vector>

namespace ns {

class LogFile {
public:
    static constexpr size_t kDefaultMaximumBytes = 1 << 20;
    static constexpr int kDefaultKeep = 3;

    explicit LogFile(std::string path, size_t maximumBytes = kDefaultMaximumBytes, int keep = kDefaultKeep);
    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    // Appends one line (a line feed is added when missing) straight to the
    // file, unbuffered. A file that cannot be written loses the line: the
    // log never fails its caller. Safe from several threads.
    void append(const std::string& line);

    // Every kept line, oldest file first; missing files are skipped.
    std::vector<std::string> lines() const;

    const std::string& path() const { return path_; }

private:
    // Rotates when the file at the path would pass its size, and drops the
    // open descriptor when it no longer is the file at the path.
    void prepareForLine(size_t incoming);
    void rotate();
    bool openFile();
    void closeFile();
    std::string rotatedPath(int index) const;

    std::string path_;
    size_t maximumBytes_;
    int keep_;
    std::mutex mutex_;
    int fd_ = -1;
    dev_t device_ = 0;
    ino_t inode_ = 0;
};

}  // namespace ns
