// File wrappers: a regular file, a folder (a package such as a rich-text
// document with attachments) or a symbolic link, read from disk into a
// value tree or built in memory and written out. Documents hand their
// contents over as a wrapper when the item is a folder or a link.
#pragma once

#include "Platform/Foundation/Values/Error.hpp"
#include "Platform/Foundation/Services/URLComponents.hpp"

#include <map>
#include <memory>
#include <optional>

namespace svc {

class FileWrapper;
using FileWrapperPtr = std::shared_ptr<FileWrapper>;

enum FileWrapperReadingOptions : ns::UInteger {
    NSFileWrapperReadingImmediate = 1 << 0,
    NSFileWrapperReadingWithoutMapping = 1 << 1,
};
enum FileWrapperWritingOptions : ns::UInteger {
    NSFileWrapperWritingAtomic = 1 << 0,
    NSFileWrapperWritingWithNameUpdating = 1 << 1,
};

class FileWrapper final : public ns::Object {
public:
    enum class Kind { RegularFile, Directory, SymbolicLink };

    // Reads the item at the URL without following a link at the URL itself
    // (a link becomes a link wrapper). Folders are read with everything in
    // them, links inside folders stay links. Reading is always immediate.
    // Nil and a file error when the item cannot be read.
    static FileWrapperPtr initWithURL_options_error(const ns::URL& url, ns::UInteger options, ns::ErrorPtr* error);
    static FileWrapperPtr initRegularFileWithContents(ns::Data contents);
    static FileWrapperPtr initDirectoryWithFileWrappers(std::map<ns::String, FileWrapperPtr> children);
    static FileWrapperPtr initSymbolicLinkWithDestinationURL(ns::URLPtr destination);

    bool isRegularFile() const { return kind_ == Kind::RegularFile; }
    bool isDirectory() const { return kind_ == Kind::Directory; }
    bool isSymbolicLink() const { return kind_ == Kind::SymbolicLink; }

    // The name on disk (set when read or written), and the name preferred when added to a folder.
    const std::optional<ns::String>& filename() const { return filename_; }
    const std::optional<ns::String>& preferredFilename() const { return preferredFilename_; }
    void setPreferredFilename(const ns::String& name) { preferredFilename_ = name; }

    // The bytes of a regular file; nil for folders and links.
    std::optional<ns::Data> regularFileContents() const;
    // The children of a folder by name; empty for files and links.
    const std::map<ns::String, FileWrapperPtr>& fileWrappers() const { return children_; }
    // Adds a child under its preferred name (made unique with a number when
    // taken) and returns that name. Only for folders.
    ns::String addFileWrapper(const FileWrapperPtr& child);
    // Where a link points, made absolute against the link's folder when it
    // was read from disk; nil for files and folders.
    const ns::URLPtr& symbolicLinkDestinationURL() const { return destination_; }

    // Writes the tree at the URL (the URL must be free unless `atomic`
    // replaces what is there in one rename). Children with names that would
    // leave the folder ("..", "a/b") are refused. NO and a file error on failure.
    bool writeToURL_options_originalContentsURL_error(const ns::URL& url, ns::UInteger options,
                                                      const ns::URLPtr& originalContentsURL, ns::ErrorPtr* error) const;

    ns::String className() const override { return u"NSFileWrapper"; }

    explicit FileWrapper(Kind kind) : kind_(kind) {}

private:
    bool writeItem(const std::string& path, ns::ErrorPtr* error) const;

    Kind kind_;
    std::optional<ns::String> filename_;
    std::optional<ns::String> preferredFilename_;
    ns::Data contents_;
    std::map<ns::String, FileWrapperPtr> children_;
    ns::URLPtr destination_;

    friend struct FileWrapperReader;
};

}  // namespace svc
