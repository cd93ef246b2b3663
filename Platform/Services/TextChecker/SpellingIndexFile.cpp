#include "Platform/Services/TextChecker/SpellingIndexFile.hpp"

#include "Platform/Foundation/Values/Log.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace svc {

namespace {

// A new head (the checksum in place of the seal of the files before it) gets
// a new magic: a file of the older layout is built again.
constexpr char cIndexMagic[8] = {'V', 'L', 'N', 'S', 'P', 'I', 'X', '2'};
// Magic, stamp length, image length, the image's checksum, stamps; the image
// starts after the head.
constexpr size_t cIndexHeadBytes = 128;

struct IndexHead {
    char magic[8];
    uint32_t stampBytes;
    uint64_t imageBytes;
    uint64_t checksum;
};

constexpr size_t cMaximumStampBytes = cIndexHeadBytes - sizeof(IndexHead);

int64_t nanoseconds(const struct timespec& t) { return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec; }

// One source's stamp: size and modification time in nanoseconds.
bool appendStamp(const std::string& path, std::string& into) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    const int64_t fields[2] = {static_cast<int64_t>(st.st_size), nanoseconds(st.st_mtim)};
    into.append(reinterpret_cast<const char*>(fields), sizeof fields);
    return true;
}

bool writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

namespace {

constexpr uint64_t cChecksumPrime1 = 0x9E3779B185EBCA87ULL, cChecksumPrime2 = 0xC2B2AE3D27D4EB4FULL;

uint64_t rotateLeft(uint64_t v, int by) { return (v << by) | (v >> (64 - by)); }
uint64_t checksumStep(uint64_t lane, uint64_t word) {
    return rotateLeft(lane ^ (word * cChecksumPrime2), 31) * cChecksumPrime1;
}

}  // namespace

void StampedImage::Checksum::add(std::string_view part) {
    // Four lanes of 8-byte words, each step a bijection of its lane, so one
    // changed bit changes its lane for good and the sum with it.
    const char* at = part.data();
    size_t left = part.size();
    size_ += left;
    for (; left >= 32; at += 32, left -= 32)
        for (int i = 0; i < 4; ++i) {
            uint64_t word;
            std::memcpy(&word, at + 8 * i, 8);
            lanes_[i] = checksumStep(lanes_[i], word);
        }
    // The bytes of the last 32 that are left, 8 a lane from the first.
    for (size_t i = 0; left > 0; ++i) {
        uint64_t word = 0;
        const size_t n = left < 8 ? left : 8;
        std::memcpy(&word, at, n);
        lanes_[i] = checksumStep(lanes_[i], word);
        at += n;
        left -= n;
    }
}

uint64_t StampedImage::Checksum::value() const {
    uint64_t sum = size_;
    for (uint64_t lane : lanes_) sum = rotateLeft((sum ^ lane) * cChecksumPrime1, 27) * cChecksumPrime2;
    return sum;
}

uint64_t StampedImage::checksum(std::string_view bytes) {
    Checksum sum;
    sum.add(bytes);
    return sum.value();
}

std::string SpellingIndexFile::stampsOf(const std::vector<std::string>& sources) {
    std::string stamps;
    for (const auto& s : sources)
        if (!appendStamp(s, stamps)) return {};
    return stamps.size() <= cMaximumStampBytes ? stamps : std::string();
}

StampedImage StampedImage::mapIfCurrent(const std::string& path, const std::vector<std::string>& sources,
                                       const char (&magic)[8], const ChecksOf& checksOf) {
    const std::string stamps = SpellingIndexFile::stampsOf(sources);
    if (stamps.empty()) return {};
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    // Closed on every way out; the mapping keeps the file.
    const std::unique_ptr<int, void (*)(int*)> closing(&fd, [](int* f) { ::close(*f); });
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_size < static_cast<off_t>(cIndexHeadBytes)) return {};
    const auto size = static_cast<size_t>(st.st_size);
    // Read in parts of a size the checksum takes, into a buffer that stays in
    // the processor's cache; the image starts after the head.
    constexpr size_t cReadBytes = 256 * 1024;
    static_assert(cReadBytes % Checksum::cPartBytes == 0 && cIndexHeadBytes % 8 == 0);
    std::vector<uint64_t> buffer(cReadBytes / 8);
    char* into = reinterpret_cast<char*>(buffer.data());
    auto readAt = [&](size_t offset, size_t bytes) {
        for (size_t done = 0; done < bytes;) {
            const ssize_t n = ::pread(fd, into + done, bytes - done, static_cast<off_t>(offset + done));
            if (n <= 0) return false;
            done += static_cast<size_t>(n);
        }
        return true;
    };
    const size_t first = std::min(size, cReadBytes);
    if (!readAt(0, first)) return {};
    IndexHead head;
    std::memcpy(&head, into, sizeof head);
    // Another layout, or sources changed since: stale, not damaged.
    if (std::memcmp(head.magic, magic, sizeof head.magic) != 0 || head.stampBytes != stamps.size() ||
        std::memcmp(into + sizeof head, stamps.data(), stamps.size()) != 0)
        return {};
    const size_t imageSize = size - cIndexHeadBytes;
    // A file cut short, or changed on the disk since it was written (its date
    // may well be the one it had): its content is not what was built, and
    // nothing of it is read. An image whose own head its reader does not know
    // is of another layout, stale like the files above once its checksum
    // holds; a record of a whole file that points outside it (a file of
    // another maker) is refused as well.
    bool whole = head.imageBytes == imageSize;
    ImageSectionChecks checks;
    const bool known = !checksOf || checksOf({into + cIndexHeadBytes, first - cIndexHeadBytes}, imageSize, checks);
    Checksum sum;
    for (size_t offset = 0; whole && offset < size; offset += cReadBytes) {
        const size_t bytes = std::min(cReadBytes, size - offset);
        if (offset > 0 && !readAt(offset, bytes)) return {};
        const size_t skip = offset == 0 ? cIndexHeadBytes : 0;
        const std::string_view part(into + skip, bytes - skip);
        sum.add(part);
        if (known) checks.read(offset + skip - cIndexHeadBytes, part);
    }
    whole = whole && head.checksum == sum.value();
    if (whole && !known) return {};
    if (!whole || !checks.passed()) {
        ns::Log("The word index %@ is damaged; it is built again.", ns::String(path));
        return {};
    }
    void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (mapped == MAP_FAILED) return {};
    std::shared_ptr<const void> owner(mapped, [size](const void* p) { ::munmap(const_cast<void*>(p), size); });
    return {std::move(owner), std::string_view(static_cast<const char*>(mapped) + cIndexHeadBytes, imageSize)};
}

bool StampedImage::write(const std::string& path, const std::string& stamps, std::string_view image,
                         const char (&magic)[8]) {
    if (stamps.empty() || stamps.size() > cMaximumStampBytes) return false;
    static std::atomic<unsigned> serial{0};
    const std::string temporary =
        path + ".part-" + std::to_string(::getpid()) + "-" + std::to_string(serial.fetch_add(1));
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    char head[cIndexHeadBytes] = {};
    IndexHead fields{};
    std::memcpy(fields.magic, magic, sizeof fields.magic);
    fields.stampBytes = static_cast<uint32_t>(stamps.size());
    fields.imageBytes = image.size();
    fields.checksum = checksum(image);
    std::memcpy(head, &fields, sizeof fields);
    std::memcpy(head + sizeof fields, stamps.data(), stamps.size());
    bool ok = writeAll(fd, head, sizeof head) && writeAll(fd, image.data(), image.size());
    // On the disk before it has its name, so that a crash cannot leave a
    // file by that name with blocks that were never written.
    ok = ok && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    // The rename replaces a file another process may have put there meanwhile:
    // both are whole and built from the same sources.
    if (!ok || std::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

std::unique_ptr<SpellingWords> SpellingIndexFile::mapIfCurrent(const std::string& indexPath,
                                                               const std::vector<std::string>& sources) {
    StampedImage image = StampedImage::mapIfCurrent(indexPath, sources, cIndexMagic, SpellingWords::checksOfImage);
    if (image.bytes.empty()) return nullptr;
    // Its records were checked as the file was read.
    return SpellingWords::fromImage(image.owner, image.bytes, false);
}

bool SpellingIndexFile::write(const std::string& indexPath, const std::string& stamps, const SpellingWords& words) {
    return StampedImage::write(indexPath, stamps, words.image(), cIndexMagic);
}

std::unique_ptr<SpellingWords> SpellingIndexFile::load(const std::string& indexPath,
                                                       const std::vector<std::string>& sources,
                                                       const std::function<SpellingWords()>& build) {
    if (!indexPath.empty())
        if (auto mapped = mapIfCurrent(indexPath, sources)) return mapped;
    // Stamped before reading, so a source changed during the build makes the
    // file stale rather than wrong.
    const std::string stamps = stampsOf(sources);
    auto built = std::make_unique<SpellingWords>(build());
    if (!indexPath.empty()) write(indexPath, stamps, *built);
    return built;
}

}  // namespace svc
