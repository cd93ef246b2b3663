// A multipart/related body of the upload calls: a JSON metadata part, then
// a media part. The boundary is chosen so that it occurs in neither part.
#pragma once

#include <string>

struct DXGoogleDriveMultipart {
    std::string body;
    std::string contentType;  // "multipart/related; boundary=…"

    // An empty `mediaType` leaves the media part without a Content-Type (the service decides).
    static DXGoogleDriveMultipart make(const std::string& metadataJSON, const std::string& media, const std::string& mediaType);
};
