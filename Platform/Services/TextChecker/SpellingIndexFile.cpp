#include "Platform/Services/TextChecker/SpellingIndexFile.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace svc {

namespace {

constexpr char cIndexMagic[8] = {'V', 'L', 'N', 'S', 'P', 'I', 'X', '1'};
// Magic, stamp length, image length, stamps, and in its last 8 bytes the seal
// (the file's modification time in nanoseconds as its writer set it; 0 in
// files of older writers); the image starts after it.
constexpr size_t cIndexHeadBytes = 128;
constexpr size_t cSealAt = cIndexHeadBytes - 8;

struct IndexHead {
    char magic[8];
    uint32_t stampBytes;
    uint64_t imageBytes;
};

constexpr size_t cMaximumStampBytes = cSealAt - sizeof(IndexHead);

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

std::string SpellingIndexFile::stampsOf(const std::vector<std::string>& sources) {
    std::string stamps;
    for (const auto& s : sources)
        if (!appendStamp(s, stamps)) return {};
    return stamps.size() <= cMaximumStampBytes ? stamps : std::string();
}

StampedImage StampedImage::mapIfCurrent(const std::string& path, const std::vector<std::string>& sources,
                                       const char (&magic)[8]) {
    const std::string stamps = SpellingIndexFile::stampsOf(sources);
    if (stamps.empty()) return {};
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_size < static_cast<off_t>(cIndexHeadBytes)) {
        ::close(fd);
        return {};
    }
    const auto size = static_cast<size_t>(st.st_size);
    void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);
    if (mapped == MAP_FAILED) return {};
    std::shared_ptr<const void> owner(mapped, [size](const void* p) { ::munmap(const_cast<void*>(p), size); });
    const char* bytes = static_cast<const char*>(mapped);
    IndexHead head;
    std::memcpy(&head, bytes, sizeof head);
    if (std::memcmp(head.magic, magic, sizeof head.magic) != 0 || head.stampBytes != stamps.size() ||
        std::memcmp(bytes + sizeof head, stamps.data(), stamps.size()) != 0 ||
        head.imageBytes != size - cIndexHeadBytes)
        return {};
    int64_t seal = 0;
    std::memcpy(&seal, bytes + cSealAt, sizeof seal);
    return {std::move(owner), {bytes + cIndexHeadBytes, size - cIndexHeadBytes}, seal != 0 && seal == nanoseconds(st.st_mtim),
            stamps};
}

void StampedImage::sealIfNeeded(const std::string& path, const char (&magic)[8]) const {
    // With the stamps the file was checked against: a source changed since
    // leaves the new file stale, never wrong.
    if (!sealed && !bytes.empty()) write(path, stamps, bytes, magic);
}

bool StampedImage::write(const std::string& path, const std::string& stamps, std::string_view image,
                         const char (&magic)[8]) {
    if (stamps.empty() || stamps.size() > cMaximumStampBytes) return false;
    static std::atomic<unsigned> serial{0};
    const std::string temporary =
        path + ".part-" + std::to_string(::getpid()) + "-" + std::to_string(serial.fetch_add(1));
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    // The seal lies a whole second before the write, so that a write into
    // the file later, even within the same second or on a file system that
    // keeps whole seconds, gives it another time.
    struct timespec sealTime {};
    ::clock_gettime(CLOCK_REALTIME, &sealTime);
    sealTime = {sealTime.tv_sec - 1, 0};
    const int64_t seal = nanoseconds(sealTime);
    char head[cIndexHeadBytes] = {};
    IndexHead fields{};
    std::memcpy(fields.magic, magic, sizeof fields.magic);
    fields.stampBytes = static_cast<uint32_t>(stamps.size());
    fields.imageBytes = image.size();
    std::memcpy(head, &fields, sizeof fields);
    std::memcpy(head + sizeof fields, stamps.data(), stamps.size());
    std::memcpy(head + cSealAt, &seal, sizeof seal);
    bool ok = writeAll(fd, head, sizeof head) && writeAll(fd, image.data(), image.size());
    // On the disk before it has its name, so that a crash cannot leave a
    // sealed file with blocks that were never written. A seal that did not
    // take only costs later readers the whole check.
    const struct timespec times[2] = {{0, UTIME_OMIT}, sealTime};
    if (ok) ::futimens(fd, times);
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
    StampedImage image = StampedImage::mapIfCurrent(indexPath, sources, cIndexMagic);
    if (image.bytes.empty()) return nullptr;
    auto words = SpellingWords::fromImage(image.owner, image.bytes, !image.sealed);
    if (words) image.sealIfNeeded(indexPath, cIndexMagic);
    return words;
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
