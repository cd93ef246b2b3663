// The sealed keychain file, its key file and the lock beside them.
#include "Platform/Security/FileKeychainStore.hpp"
#include "Platform/Security/Private/CryptoLibraries.hpp"

#include "Platform/Security/KeychainFileFormat.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sec {

namespace {

// Keeps a list of keychain items in one sealed file, with the key in a second file and a lock on a
// third. Reads take the lock shared and changes take it exclusively, and both then go through
// readLocked, which opens the items file, loads the key and unseals. A change goes on to run the
// edit in memory, seal the result and rename a temporary file over the old one, so a reader meets
// either the old list or the new one. A key is created only on the change path, and only while
// there is no items file.
std::string parentOf(const std::string& path) { return std::filesystem::path(path).parent_path().string(); }

bool makePrivateFolder(const std::string& folder) {
    std::error_code error;
    // create_directories answers true only when it made something, so the mode of a folder that
    // already exists is left alone.
    if (std::filesystem::create_directories(folder, error)) {
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all, error);
    }
    return std::filesystem::is_directory(folder);
}

// Owns one descriptor and closes it at the end of the scope. A negative value from a failed open
// is allowed and is not closed. Copying is deleted because two owners would close the same number
// twice.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// Reads a whole regular file of at most `limit` bytes.
bool readAll(int fd, std::size_t limit, std::string& out) {
    struct stat info{};
    // The size is checked before the buffer is allocated, so an oversized file costs no memory.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || static_cast<std::size_t>(info.st_size) > limit) return false;
    out.resize(static_cast<std::size_t>(info.st_size));
    std::size_t done = 0;
    while (done < out.size()) {
        ssize_t n = ::read(fd, out.data() + done, out.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // A read of 0 means the file became shorter after fstat; that counts as a failure and not
        // as a short result.
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// One write may take fewer bytes than asked, so the loop goes on from where it stopped and retries
// when a signal interrupts it.
bool writeAll(int fd, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

ns::ErrorPtr createKey(const std::string& path) {
    if (!makePrivateFolder(parentOf(path))) return keychainError(errSecIO, "cannot create the keychain key's folder");
    KeychainKey key;
    sodiumLibrary().crypto_aead_xchacha20poly1305_ietf_keygen(key.data());
    // O_EXCL lets just one of several racing processes create the file, and the mode is set at
    // creation, so the key is never on disk with wider access.
    FileDescriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    // The key must reach the disk before anything is sealed with it; items whose key was lost in a
    // crash could not be opened again.
    bool ok = fd.get() >= 0 && writeAll(fd.get(), {reinterpret_cast<const char*>(key.data()), key.size()}) &&
              fsync(fd.get()) == 0;
    sodiumLibrary().sodium_memzero(key.data(), key.size());
    if (!ok && fd.get() < 0 && errno == EEXIST) return nullptr;  // another process made it first
    return ok ? nullptr : keychainError(errSecIO, "cannot create the keychain key: " + std::string(std::strerror(errno)));
}

// Fills the key from its file, creating the file first when it is missing and mayCreate is set.
// The checks use fstat on the open descriptor, so they concern the very file that is read, even if
// the path is replaced meanwhile.
ns::ErrorPtr loadKey(const std::string& path, bool mayCreate, KeychainKey& key) {
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.get() < 0 && errno == ENOENT && mayCreate) {
        if (ns::ErrorPtr error = createKey(path)) return error;
        // Passing false ends the recursion after one step. Reading the file back also gives a
        // process that lost the race in createKey the winner's key.
        return loadKey(path, false, key);
    }
    if (fd.get() < 0) {
        return keychainError(errSecAuthFailed, "the keychain key cannot be opened: " + std::string(std::strerror(errno)));
    }
    struct stat info{};
    if (fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return keychainError(errSecAuthFailed, "the keychain key is no regular file");
    }
    // Any group or other permission bit refuses the key: 0640 & 077 leaves 040, while 0600 & 077
    // leaves 0. The owner must be the effective user as well.
    if ((info.st_mode & 077) != 0 || info.st_uid != geteuid()) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(info.st_mode & 07777));
        return keychainError(errSecAuthFailed,
                             std::string("the keychain key may be read by others (mode ") + mode + "): refused");
    }
    std::string bytes;
    // The limit of 64 only bounds the read; the exact size decides. A file of 33 bytes is read and
    // then refused, one of 65 is refused unread.
    if (!readAll(fd.get(), 64, bytes) || bytes.size() != key.size()) {
        sodiumLibrary().sodium_memzero(bytes.data(), bytes.size());
        return keychainError(errSecAuthFailed, "the keychain key is damaged");
    }
    std::memcpy(key.data(), bytes.data(), key.size());
    sodiumLibrary().sodium_memzero(bytes.data(), bytes.size());
    return nullptr;
}

// flock on a file beside the items: the items file itself is replaced by rename.
class KeychainLock {
public:
    KeychainLock(const std::string& itemsFile, int operation) {
        makePrivateFolder(parentOf(itemsFile));
        fd_ = ::open((itemsFile + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd_ >= 0) {
            // flock waits here until the other holders let go; a signal only interrupts the wait,
            // so it starts again.
            while (flock(fd_, operation) != 0 && errno == EINTR) {}
        }
    }
    // Closing the descriptor releases the lock, so the object must live until the read or the
    // rename is done.
    ~KeychainLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    KeychainLock(const KeychainLock&) = delete;
    KeychainLock& operator=(const KeychainLock&) = delete;
    bool isHeld() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

}  // namespace

FileKeychainStore::FileKeychainStore(std::string itemsFile, std::string keyFile)
    : itemsFile_(std::move(itemsFile)), keyFile_(std::move(keyFile)) {}

// The caller must hold the lock. A missing items file is an empty keychain and no error; with
// mayCreateKey the key file is made or checked at this point, so that changeItems can load it
// before its first write.
KeychainRead FileKeychainStore::readLocked(bool mayCreateKey) {
    FileDescriptor fd(::open(itemsFile_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.get() < 0 && errno == ENOENT) {
        if (!mayCreateKey) return {};
        KeychainKey key;
        ns::ErrorPtr error = loadKey(keyFile_, true, key);
        sodiumLibrary().sodium_memzero(key.data(), key.size());
        return {{}, error};
    }
    if (fd.get() < 0) {
        return {{}, keychainError(errSecIO, "the keychain cannot be opened: " + std::string(std::strerror(errno)))};
    }
    std::string file;
    if (!readAll(fd.get(), cMaximumKeychainFileSize, file)) {
        return {{}, keychainError(errSecDecode, "the keychain file is damaged or too large")};
    }
    KeychainKey key;
    // No key may be created here: the items file exists, and a new key could not open it.
    if (ns::ErrorPtr error = loadKey(keyFile_, false, key)) return {{}, error};
    auto items = openKeychainItems(file, key);
    sodiumLibrary().sodium_memzero(key.data(), key.size());
    if (!items) return {{}, keychainError(errSecDecode, "the keychain file is damaged or sealed with another key")};
    return {std::move(*items), nullptr};
}

KeychainRead FileKeychainStore::readItems() {
    KeychainLock lock(itemsFile_, LOCK_SH);
    if (!lock.isHeld()) return {{}, keychainError(errSecIO, "the keychain cannot be locked")};
    return readLocked(false);
}

ns::ErrorPtr FileKeychainStore::changeItems(const Edit& edit) {
    KeychainLock lock(itemsFile_, LOCK_EX);
    if (!lock.isHeld()) return keychainError(errSecIO, "the keychain cannot be locked");
    // The list is read again under the exclusive lock, so the edit builds on the last completed
    // change and does not undo another process's work. A read error stops here, before anything is
    // written.
    KeychainRead current = readLocked(true);
    if (current.error) return current.error;
    // An error from the edit leaves the file on disk as it was.
    if (ns::ErrorPtr error = edit(current.items)) return error;
    KeychainKey key;
    if (ns::ErrorPtr error = loadKey(keyFile_, false, key)) return error;
    std::string sealed = sealKeychainItems(current.items, key);
    sodiumLibrary().sodium_memzero(key.data(), key.size());
    // The temporary file lies in the same folder because rename replaces a file atomically only
    // within one file system. mkostemp fills in the X characters in place, so the string then
    // holds the real name.
    std::string temporary = itemsFile_ + ".XXXXXX";
    FileDescriptor fd(mkostemp(temporary.data(), O_CLOEXEC));
    if (fd.get() < 0) return keychainError(errSecIO, "cannot write the keychain: " + std::string(std::strerror(errno)));
    // The order matters: the data is synced before the rename, so after a crash the final name
    // does not point at unwritten contents.
    bool ok = !sealed.empty() && writeAll(fd.get(), sealed) && fsync(fd.get()) == 0 &&
              ::rename(temporary.c_str(), itemsFile_.c_str()) == 0;
    if (!ok) {
        // unlink may change errno, so the cause of the failure is kept for the message first.
        int saved = errno;
        ::unlink(temporary.c_str());
        return keychainError(errSecIO, "cannot write the keychain: " + std::string(std::strerror(saved)));
    }
    // Syncing the folder makes the rename itself last through a crash. A failure here is not
    // reported, since the new file is already in place.
    FileDescriptor folder(::open(parentOf(itemsFile_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() >= 0) fsync(folder.get());
    return nullptr;
}

}  // namespace sec
