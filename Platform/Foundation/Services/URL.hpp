// URLs: file URLs made from paths and web URLs parsed from strings. A URL is
// an immutable object (it sits in dictionaries, extras and archives) that
// compares by its string.
#pragma once

#include "Platform/Foundation/Values/Object.hpp"
#include "Platform/Foundation/Services/URLComponents.hpp"

namespace ns {

class URL final : public Object {
public:
    // Nil for an empty string and for text that is no valid URL (a blank,
    // a bad "%" escape, a malformed scheme or port).
    static URLPtr URLWithString(const String& string);
    // A relative path is taken from the current folder; the URL ends in "/"
    // for a directory (asked of the file system when isDirectory is nil).
    static URLPtr fileURLWithPath(const String& path);
    static URLPtr fileURLWithPath_isDirectory(const String& path, bool isDirectory);

    const String& absoluteString() const { return string_; }
    std::optional<String> scheme() const { return components_.scheme(); }
    std::optional<String> host() const { return components_.host(); }
    std::optional<Integer> port() const { return components_.port(); }
    std::optional<String> user() const { return components_.user(); }
    std::optional<String> password() const { return components_.password(); }
    // Decoded, without a trailing "/" (except for the root "/").
    String path() const;
    std::optional<String> query() const { return components_.percentEncodedQuery(); }
    std::optional<String> fragment() const { return components_.percentEncodedFragment(); }
    bool isFileURL() const;
    bool hasDirectoryPath() const { return components_.percentEncodedPath().hasSuffix("/"); }

    std::vector<String> pathComponents() const { return path().pathComponents(); }
    String lastPathComponent() const { return path().lastPathComponent(); }
    String pathExtension() const { return path().pathExtension(); }

    // Path changes keep scheme, host, query and fragment.
    URLPtr URLByAppendingPathComponent(const String& component) const;
    URLPtr URLByAppendingPathComponent_isDirectory(const String& component, bool isDirectory) const;
    URLPtr URLByDeletingLastPathComponent() const;
    URLPtr URLByAppendingPathExtension(const String& extension) const;
    URLPtr URLByDeletingPathExtension() const;

    const URLComponents& components() const { return components_; }

    String className() const override { return u"NSURL"; }
    String description() const override { return string_; }
    bool isEqual(const Object& other) const override;

    URL(String string, URLComponents components) : string_(std::move(string)), components_(std::move(components)) {}

private:
    URLPtr withPath(const String& decodedPath) const;

    String string_;
    URLComponents components_;
};

}  // namespace ns
