// A stream that writes to a file descriptor through a buffer of its own, for
// output made of many small pieces (the text between a million hits): each
// piece costs a copy into the buffer, not a call into the C library's stream,
// and the buffer goes out a quarter of a megabyte at a time.
#pragma once

#include <memory>
#include <ostream>
#include <streambuf>
#include <string>

namespace velmora {

class DescriptorBuffer : public std::streambuf {
public:
    explicit DescriptorBuffer(int descriptor);  // not closed here
    ~DescriptorBuffer() override;
    DescriptorBuffer(const DescriptorBuffer&) = delete;
    DescriptorBuffer& operator=(const DescriptorBuffer&) = delete;

    // Whether a write failed (the rest is then dropped).
    bool failed() const { return failed_; }

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* bytes, std::streamsize count) override;
    int sync() override;

private:
    bool writeAll(const char* bytes, std::size_t count);
    bool flushBuffer();

    int descriptor_;
    std::unique_ptr<char[]> buffer_;
    bool failed_ = false;
};

// A file written from the start (created, or cut to nothing) through such a
// buffer; `good()` is false when it cannot be opened, written or closed.
class OutputFile {
public:
    explicit OutputFile(const std::string& path);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    std::ostream& stream() { return stream_; }
    // Writes what is buffered and closes the file; false on any failure.
    bool close();

private:
    int descriptor_;
    DescriptorBuffer buffer_;
    std::ostream stream_;
};

}  // namespace velmora
