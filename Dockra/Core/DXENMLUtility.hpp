// The note markup (ENML 2) of the note service turned into an HTML page for
// the preview. The note's <en-note> becomes the page's body; its pictures
// (<en-media> naming one of the note's resources by the hash of its bytes)
// become files in the utility's resource folder that the page shows by
// their file addresses, so the page needs no base location; check boxes
// (<en-todo>) become disabled check boxes; encrypted parts stay hidden. The
// rest of the note, already XHTML, is kept as written.
//
// Resources are the rows the note storage keeps in a file's extras under
// DXFileExtraKeyEvernoteResources: "hash" (the service's hash of the bytes,
// in hex), "mime", "data" (the bytes), "guid", "size". A picture's file is
// named by the SHA-256 of its own bytes and an extension of a picture type
// the page can show, never by anything the note says, so no note can place
// a file elsewhere or make another note's picture show in its place.
//
// Example:
//   DXENMLUtility utility(ns::Sandbox::cachesPath().stringByAppendingPathComponent(u"Notes"));
//   ns::ErrorPtr error;
//   auto html = utility.htmlFromENML_withResources(enml, resources, &error);
#pragma once

#include "Platform/Foundation/Values/Error.hpp"
#include "Platform/Foundation/Values/Id.hpp"

#include <optional>

class DXENMLUtility {
public:
    // The folder where the pictures of converted notes are kept.
    explicit DXENMLUtility(ns::String resourcesFolder);

    // The HTML page; nil with a library error when the text holds no <en-note> or a picture cannot be written.
    std::optional<ns::String> htmlFromENML_withResources(const ns::String& enml, const ns::Array& resources, ns::ErrorPtr* error) const;

    // The picture file of a resource row (written when missing); nil for no picture the page can show.
    std::optional<ns::String> pictureFileForResource(const ns::Dictionary& resource, ns::ErrorPtr* error) const;

    const ns::String& pResourcesFolder() const { return pResourcesFolder_; }
    // The default folder: the app's caches, "NoteResources".
    static ns::String defaultResourcesFolder();

private:
    ns::String pResourcesFolder_;
};
