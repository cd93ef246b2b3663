/*
 * Makes immutable URL objects from text or file paths and derives changed copies from them. Each
 * path edit works on the decoded path and ends in withPath, which escapes it, assembles the string
 * and parses that again, so an edit that yields no valid URL gives nil. Because path() drops the
 * trailing "/", the extension edits ask hasDirectoryPath whether to put it back.
 */
#include "Platform/Foundation/Services/URL.hpp"

#include "Platform/Foundation/Services/FileManager.hpp"

#include <filesystem>

namespace ns {

// The text is kept as given, not reassembled, so absoluteString returns the caller's spelling.
URLPtr URL::URLWithString(const String& string) {
    if (string.isEmpty()) return nullptr;
    auto components = URLComponents::componentsWithString(string);
    if (!components) return nullptr;
    return std::make_shared<const URL>(string, std::move(*components));
}

URLPtr URL::fileURLWithPath(const String& path) {
    bool isDirectory = false;
    FileManager::defaultManager().fileExistsAtPath_isDirectory(path, &isDirectory);
    return fileURLWithPath_isDirectory(path, isDirectory);
}

URLPtr URL::fileURLWithPath_isDirectory(const String& path, bool isDirectory) {
    String absolute = path;
    if (!path.isAbsolutePath()) {
        // With an error code current_path returns an empty path on failure instead of throwing.
        std::error_code ignored;
        absolute = String(std::filesystem::current_path(ignored).string()).stringByAppendingPathComponent(path);
    }
    if (isDirectory && !absolute.hasSuffix("/")) absolute = absolute.stringByAppendingString("/");
    URLComponents components;
    components.setScheme(String("file"));
    components.setHost(String(""));
    components.setPath(absolute);
    return components.URL();
}

String URL::path() const {
    String path = components_.path();
    // "/a/b/" reads as "/a/b"; the length test keeps the root "/" from becoming empty.
    if (path.length() > 1 && path.hasSuffix("/")) path = path.substringToIndex(path.length() - 1);
    return path;
}

bool URL::isFileURL() const {
    auto scheme = components_.scheme();
    return scheme && scheme->caseInsensitiveCompare("file") == OrderedSame;
}

URLPtr URL::withPath(const String& decodedPath) const {
    URLComponents components = components_;
    components.setPath(decodedPath);
    return components.URL();
}

URLPtr URL::URLByAppendingPathComponent(const String& component) const {
    return URLByAppendingPathComponent_isDirectory(component, false);
}

URLPtr URL::URLByAppendingPathComponent_isDirectory(const String& component, bool isDirectory) const {
    String base = components_.path();
    if (!base.hasSuffix("/")) base = base.stringByAppendingString("/");
    // One leading "/" of the component is dropped, so "/a" with "/b" gives "/a/b", not "/a//b".
    String path = base.stringByAppendingString(component.hasPrefix("/") ? component.substringFromIndex(1) : component);
    if (isDirectory && !path.hasSuffix("/")) path = path.stringByAppendingString("/");
    return withPath(path);
}

URLPtr URL::URLByDeletingLastPathComponent() const {
    String parent = path().stringByDeletingLastPathComponent();
    if (!parent.hasSuffix("/")) parent = parent.stringByAppendingString("/");
    return withPath(parent);
}

URLPtr URL::URLByAppendingPathExtension(const String& extension) const {
    String path = this->path();
    // A root or empty path has no name to extend, so the URL itself is returned; shared_from_this
    // needs it to be owned by a shared_ptr.
    if (path.isEmpty() || path == "/") return std::static_pointer_cast<const URL>(shared_from_this());
    path = path.stringByAppendingString(".").stringByAppendingString(extension);
    return withPath(hasDirectoryPath() ? path.stringByAppendingString("/") : path);
}

URLPtr URL::URLByDeletingPathExtension() const {
    String path = this->path().stringByDeletingPathExtension();
    // "/a/b.txt/" becomes "/a/b/"; the test for "/" avoids a path of "//".
    return withPath(hasDirectoryPath() && path != "/" ? path.stringByAppendingString("/") : path);
}

bool URL::isEqual(const Object& other) const {
    auto url = dynamic_cast<const URL*>(&other);
    return url && url->string_ == string_;
}

}  // namespace ns
