// WAV output: a 44-byte RIFF header whose sizes are filled in at the end.
#include "Platform/Services/Speech/WaveFileWriter.hpp"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace svc {

namespace {

// Writes the low byte first: 22050 is 0x5622, so four bytes at 24 become 22 56 00 00. Bytes of the
// value beyond the count are left out, and the caller keeps at + bytes within 44.
void putLittleEndian(std::array<unsigned char, 44>& header, size_t at, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) header[at + static_cast<size_t>(i)] = static_cast<unsigned char>(value >> (8 * i));
}

}  // namespace

std::shared_ptr<WaveFileWriter> WaveFileWriter::create(const ns::String& path, ns::ErrorPtr* error) {
    std::string target = path.UTF8String();
    // mkstemp replaces the six X in place, so from here on this string is the real temporary name.
    // Being beside the target keeps the later rename within one folder.
    std::string pattern = target + ".XXXXXX";
    const int descriptor = ::mkstemp(pattern.data());
    if (descriptor < 0) {
        if (error) *error = ns::Error::posixError(errno, path);
        return nullptr;
    }
    // The audio is no secret: readable as a file made with the usual mask.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(descriptor, 0666 & ~mask);
    std::FILE* file = ::fdopen(descriptor, "wb");
    if (!file) {
        // Kept before close and unlink, which may change errno.
        const int reason = errno;
        ::close(descriptor);
        ::unlink(pattern.c_str());
        if (error) *error = ns::Error::posixError(reason, path);
        return nullptr;
    }
    // The constructor is private, so make_shared cannot reach it. From here the writer owns the
    // file, and the failure return below removes it through the destructor.
    std::shared_ptr<WaveFileWriter> writer(new WaveFileWriter(std::move(target), std::move(pattern), file));
    // Reserves the 44 bytes with sizes for no samples, so that audio is written behind them;
    // finish() fills in the real ones.
    if (!writer->writeHeader()) {
        if (error) *error = ns::Error::posixError(EIO, path);
        return nullptr;
    }
    return writer;
}

WaveFileWriter::WaveFileWriter(std::string target, std::string temporary, std::FILE* file)
    : target_(std::move(target)), temporary_(std::move(temporary)), file_(file) {}

WaveFileWriter::~WaveFileWriter() { discard(); }

// An open file_ marks the temporary file as ours to remove. After finish() or an earlier discard
// it is null, and the destructor does nothing.
void WaveFileWriter::discard() {
    if (!file_) return;
    std::fclose(file_);
    file_ = nullptr;
    ::unlink(temporary_.c_str());
}

bool WaveFileWriter::writeHeader() {
    // Without any samples no rate was ever set, and the default stands in.
    const int rate = sampleRate_ > 0 ? sampleRate_ : cDefaultSampleRate;
    // Fits 32 bits because writeSamples() marks larger files as failed and finish() then skips the
    // header.
    const auto dataBytes = static_cast<std::uint32_t>(samples_ * 2);
    std::array<unsigned char, 44> header{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
    // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36. 1000 samples give 2000 data
    // bytes and a size of 2036.
    putLittleEndian(header, 4, 36 + dataBytes, 4);
    putLittleEndian(header, 16, 16, 4);                                    // format chunk size
    putLittleEndian(header, 20, 1, 2);                                     // PCM
    putLittleEndian(header, 22, 1, 2);                                     // mono
    putLittleEndian(header, 24, static_cast<std::uint32_t>(rate), 4);
    putLittleEndian(header, 28, static_cast<std::uint32_t>(rate) * 2, 4);  // bytes per second
    putLittleEndian(header, 32, 2, 2);                                     // bytes per frame
    putLittleEndian(header, 34, 16, 2);                                    // bits per sample
    header[36] = 'd', header[37] = 'a', header[38] = 't', header[39] = 'a';
    putLittleEndian(header, 40, dataBytes, 4);
    // Goes back to the end, so that samples written next do not overwrite the header.
    return std::fseek(file_, 0, SEEK_SET) == 0 && std::fwrite(header.data(), 1, header.size(), file_) == header.size() &&
           std::fseek(file_, 0, SEEK_END) == 0;
}

void WaveFileWriter::writeSamples(std::span<const std::int16_t> samples, int sampleRate) {
    // A failure is remembered and not reported here; finish() turns it into an error.
    if (!file_ || failed_ || samples.empty()) return;
    if (sampleRate_ == 0) sampleRate_ = sampleRate;
    if (sampleRate != sampleRate_) return;
    // WAV is little-endian, as is every machine this builds on.
    if (std::fwrite(samples.data(), sizeof(std::int16_t), samples.size(), file_) != samples.size()) failed_ = true;
    samples_ += samples.size();
    // The RIFF sizes are 32-bit.
    if (samples_ * 2 > 0xFFFFFFF0ull - 36) failed_ = true;
}

bool WaveFileWriter::finish(ns::ErrorPtr* error) {
    if (!file_) return false;
    // The order matters: the header first, then the buffer to the system, then to the disk, all
    // before the rename, so that the target's name never stands for data not yet written.
    const bool written = !failed_ && writeHeader() && std::fflush(file_) == 0 && ::fsync(::fileno(file_)) == 0;
    if (!written) {
        discard();
        if (error) *error = ns::Error::posixError(EIO, ns::String(target_));
        return false;
    }
    std::fclose(file_);
    file_ = nullptr;
    // Replaces an existing target in one step.
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
        const int reason = errno;
        ::unlink(temporary_.c_str());
        if (error) *error = ns::Error::posixError(reason, ns::String(target_));
        return false;
    }
    return true;
}

}  // namespace svc
