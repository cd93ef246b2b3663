/*
 * Gathers small pieces of output in one block and sends them to a descriptor with write().
 * Overflow, bulk writes and sync all pass through flushBuffer to writeAll, where the first failure
 * sets a flag that stops later writes. OutputFile stacks descriptor, buffer and stream, each built
 * from the one before.
 */
#include "apps/velmora/Lean/DescriptorOutput.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace velmora {

namespace {

constexpr std::size_t kBufferBytes = 256 * 1024;

}  // namespace

DescriptorBuffer::DescriptorBuffer(int descriptor)
    : descriptor_(descriptor), buffer_(new char[kBufferBytes]) {  // not cleared: only written pages are taken
    setp(buffer_.get(), buffer_.get() + kBufferBytes);
}

DescriptorBuffer::~DescriptorBuffer() { flushBuffer(); }

bool DescriptorBuffer::writeAll(const char* bytes, std::size_t count) {
    if (descriptor_ < 0) failed_ = true;
    // write() may take less than asked: of 262144 bytes it might accept 100000, and the loop goes
    // on with the other 162144. A signal that interrupts it is no failure.
    while (count > 0 && !failed_) {
        const ssize_t written = ::write(descriptor_, bytes, count);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            failed_ = true;
            break;
        }
        bytes += written;
        count -= static_cast<std::size_t>(written);
    }
    return !failed_;
}

bool DescriptorBuffer::flushBuffer() {
    const auto pending = static_cast<std::size_t>(pptr() - pbase());
    // The pending count is taken first, because setp moves the write position back to the start.
    setp(buffer_.get(), buffer_.get() + kBufferBytes);
    return pending == 0 || writeAll(buffer_.get(), pending);
}

DescriptorBuffer::int_type DescriptorBuffer::overflow(int_type c) {
    if (!flushBuffer()) return traits_type::eof();
    // An end-of-file argument asks for a flush alone, so there is no character to store.
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
}

std::streamsize DescriptorBuffer::xsputn(const char* bytes, std::streamsize count) {
    const auto n = static_cast<std::size_t>(count);
    if (n <= static_cast<std::size_t>(epptr() - pptr())) {
        std::memcpy(pptr(), bytes, n);
        pbump(static_cast<int>(n));
        return count;
    }
    if (!flushBuffer()) return 0;
    // Earlier bytes have gone out by now, so writing a large piece straight from the caller keeps
    // the order.
    if (n >= kBufferBytes) return writeAll(bytes, n) ? count : 0;
    std::memcpy(pptr(), bytes, n);
    pbump(static_cast<int>(n));
    return count;
}

int DescriptorBuffer::sync() { return flushBuffer() ? 0 : -1; }

OutputFile::OutputFile(const std::string& path)
    : descriptor_(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666)), buffer_(descriptor_),
      stream_(&buffer_) {}

OutputFile::~OutputFile() { close(); }

bool OutputFile::close() {
    // A file that never opened and a second close both end here.
    if (descriptor_ < 0) return false;
    stream_.flush();
    const bool written = !buffer_.failed() && stream_.good();
    const bool closed = ::close(descriptor_) == 0;
    descriptor_ = -1;
    return written && closed;
}

}  // namespace velmora
