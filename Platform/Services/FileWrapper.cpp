/*
 * Reads a file, folder or symbolic link from disk into a tree of wrappers, and writes such a tree
 * back out. Reading recurses and builds each node with the same init functions that callers use
 * for trees made in memory, then stamps the names from the path. Writing recurses through
 * writeItem, which creates items and does not replace existing ones. An atomic write runs the same
 * code against a staging path and then moves the finished result onto the target.
 */
#include "Platform/Services/FileWrapper.hpp"

#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Foundation/Values/Format.hpp"
#include "Platform/Foundation/Services/URL.hpp"
#include "Platform/Services/ContainedPath.hpp"
#include "Platform/Services/TemporaryItem.hpp"

#include <cerrno>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace svc {

namespace fs = std::filesystem;

// Folders nest at most this deep: a hostile or looping tree must end with an
// error instead of exhausting the stack.
constexpr int kMaxWrapperDepth = 64;

// A friend of FileWrapper, because filename_ has no public setter and has to be set after each
// node is built.
struct FileWrapperReader {
    static FileWrapperPtr read(const std::string& path, int depth, ns::ErrorPtr* error) {
        struct stat info {};
        // lstat describes a link itself; stat would follow it and the link branch below would
        // never be taken.
        if (::lstat(path.c_str(), &info) != 0) {
            if (error) *error = ns::fileErrorForErrno(errno, ns::String(path), ns::FileAccess::Reading);
            return nullptr;
        }
        FileWrapperPtr wrapper;
        if (S_ISLNK(info.st_mode)) {
            std::error_code failure;
            fs::path target = fs::read_symlink(path, failure);
            if (failure) {
                if (error) *error = ns::fileErrorForErrno(failure.value(), ns::String(path), ns::FileAccess::Reading);
                return nullptr;
            }
            // A relative target counts from the folder holding the link: "../b" read from
            // "/x/y/link" becomes "/x/y/../b", then "/x/b" once normalised. The normalising only
            // edits text and does not look at the disk.
            if (target.is_relative()) target = fs::path(path).parent_path() / target;
            wrapper = FileWrapper::initSymbolicLinkWithDestinationURL(
                ns::URL::fileURLWithPath(ns::String(target.lexically_normal().string())));
        } else if (S_ISDIR(info.st_mode)) {
            // The starting item has depth 0, so folders at depths 0 to 63 are read and one at
            // depth 64 fails the whole read. Files and links at depth 64 still pass.
            if (depth >= kMaxWrapperDepth) {
                if (error) *error = ns::fileErrorForErrno(ELOOP, ns::String(path), ns::FileAccess::Reading);
                return nullptr;
            }
            std::map<ns::String, FileWrapperPtr> children;
            std::error_code failure;
            // A listing error also ends this loop, so the check after it is what tells a failed
            // listing from a complete one.
            for (fs::directory_iterator entry(path, failure), end; !failure && entry != end; entry.increment(failure)) {
                FileWrapperPtr child = read(entry->path().string(), depth + 1, error);
                // One unreadable child fails the whole read instead of giving a tree with gaps;
                // the nested call has already filled in the error.
                if (!child) return nullptr;
                children.emplace(ns::String(entry->path().filename().string()), child);
            }
            if (failure) {
                if (error) *error = ns::fileErrorForErrno(failure.value(), ns::String(path), ns::FileAccess::Reading);
                return nullptr;
            }
            wrapper = FileWrapper::initDirectoryWithFileWrappers(std::move(children));
        } else {
            auto contents = ns::Data::dataWithContentsOfFile_error(ns::String(path), error);
            if (!contents) return nullptr;
            wrapper = FileWrapper::initRegularFileWithContents(std::move(*contents));
        }
        wrapper->filename_ = ns::String(fs::path(path).filename().string());
        wrapper->preferredFilename_ = wrapper->filename_;
        return wrapper;
    }
};

FileWrapperPtr FileWrapper::initWithURL_options_error(const ns::URL& url, ns::UInteger, ns::ErrorPtr* error) {
    return FileWrapperReader::read(url.path().UTF8String(), 0, error);
}

FileWrapperPtr FileWrapper::initRegularFileWithContents(ns::Data contents) {
    auto wrapper = std::make_shared<FileWrapper>(Kind::RegularFile);
    wrapper->contents_ = std::move(contents);
    return wrapper;
}

FileWrapperPtr FileWrapper::initDirectoryWithFileWrappers(std::map<ns::String, FileWrapperPtr> children) {
    auto wrapper = std::make_shared<FileWrapper>(Kind::Directory);
    // The map key is the name that gets written; it only fills in a preferred name that is
    // missing. Null children are let in here and refused later by writeItem.
    for (auto& [name, child] : children) {
        if (child && !child->preferredFilename_) child->preferredFilename_ = name;
    }
    wrapper->children_ = std::move(children);
    return wrapper;
}

FileWrapperPtr FileWrapper::initSymbolicLinkWithDestinationURL(ns::URLPtr destination) {
    auto wrapper = std::make_shared<FileWrapper>(Kind::SymbolicLink);
    wrapper->destination_ = std::move(destination);
    return wrapper;
}

std::optional<ns::Data> FileWrapper::regularFileContents() const {
    if (!isRegularFile()) return std::nullopt;
    return contents_;
}

// The child must not be null. If "a.txt" is taken, the tries are "a 2.txt", "a 3.txt" and so on,
// each built from the base name so that numbers do not pile up. The child's own preferred name
// stays as it was.
ns::String FileWrapper::addFileWrapper(const FileWrapperPtr& child) {
    ns::String base = child->preferredFilename_.value_or(ns::String("Untitled"));
    ns::String name = base;
    for (int number = 2; children_.count(name); ++number) {
        name = ns::stringWithFormat("%@ %d", base.stringByDeletingPathExtension(), number);
        if (!base.pathExtension().isEmpty()) name = name.stringByAppendingPathExtension(base.pathExtension()).value_or(name);
    }
    children_[name] = child;
    return name;
}

bool FileWrapper::writeItem(const std::string& path, ns::ErrorPtr* error) const {
    switch (kind_) {
    case Kind::RegularFile:
        return contents_.writeToFile_options_error(ns::String(path), ns::DataWritingWithoutOverwriting, error);
    case Kind::SymbolicLink: {
        if (!destination_ || ::symlink(destination_->path().UTF8String().c_str(), path.c_str()) != 0) {
            // errno only means something if symlink ran; without a destination the condition stops
            // before the call, hence EINVAL.
            if (error) *error = ns::fileErrorForErrno(destination_ ? errno : EINVAL, ns::String(path), ns::FileAccess::Writing);
            return false;
        }
        return true;
    }
    case Kind::Directory: {
        // mkdir also fails when the path exists, so a tree is not merged into an existing folder.
        // The folder has to exist before its children are written.
        if (::mkdir(path.c_str(), 0755) != 0) {
            if (error) *error = ns::fileErrorForErrno(errno, ns::String(path), ns::FileAccess::Writing);
            return false;
        }
        for (const auto& [name, child] : children_) {
            // Checked before the join below, because joining an absolute name with fs::path would
            // drop the parent folder altogether.
            if (!isSafeItemName(name) || !child) {
                if (error) *error = ns::fileErrorForErrno(EINVAL, ns::String(path).stringByAppendingPathComponent(name),
                                                          ns::FileAccess::Writing);
                return false;
            }
            if (!child->writeItem((fs::path(path) / name.UTF8String()).string(), error)) return false;
        }
        return true;
    }
    }
    return false;
}

bool FileWrapper::writeToURL_options_originalContentsURL_error(const ns::URL& url, ns::UInteger options,
                                                               const ns::URLPtr&, ns::ErrorPtr* error) const {
    const ns::String target = url.path();
    if (!(options & NSFileWrapperWritingAtomic)) return writeItem(target.UTF8String(), error);
    // Written in full beside the target first, so a failure leaves the old item untouched.
    TemporaryItem staging(target, error);
    if (!staging.isValid()) return false;
    if (!writeItem(staging.itemPath().UTF8String(), error)) return false;
    return staging.moveOnto(target, error);
}

}  // namespace svc
