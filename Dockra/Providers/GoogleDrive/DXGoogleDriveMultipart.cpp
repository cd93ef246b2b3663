// Building multipart/related bodies.
#include "Dockra/Providers/GoogleDrive/DXGoogleDriveMultipart.hpp"

#include "Platform/Security/Crypto.hpp"

DXGoogleDriveMultipart DXGoogleDriveMultipart::make(const std::string& metadataJSON, const std::string& media, const std::string& mediaType) {
    std::string boundary;
    // A fresh random boundary; drawn again in the unlikely case a part holds it.
    do {
        boundary = "velmora-" + sec::base64URLEncoded(sec::randomBytes(18));
    } while (metadataJSON.find(boundary) != std::string::npos || media.find(boundary) != std::string::npos);
    DXGoogleDriveMultipart part;
    part.contentType = "multipart/related; boundary=" + boundary;
    part.body = "--" + boundary + "\r\nContent-Type: application/json; charset=UTF-8\r\n\r\n" + metadataJSON + "\r\n--" + boundary + "\r\n";
    // A stored media type is outside input: one with control characters could add header lines.
    const bool plain = mediaType.find_first_of(std::string("\r\n\0", 3)) == std::string::npos;
    if (!mediaType.empty() && plain) part.body += "Content-Type: " + mediaType + "\r\n";
    part.body += "\r\n" + media + "\r\n--" + boundary + "--\r\n";
    return part;
}
