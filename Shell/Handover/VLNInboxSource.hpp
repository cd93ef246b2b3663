// Which file a URL handed over by another app may name: only a file: URL
// whose path, with every symbolic link followed, lies inside Documents/Inbox,
// where the system puts such files, and only while the Inbox itself, links
// followed, lies inside Documents. The app copies that file and then removes
// it, so a path anywhere else (the document store, a backup copy, a user's
// file) must never get this far. Reading the decision touches no file.
//
// Example:
//   auto decision = VLNInboxSource::decide(*url, documents.stringByAppendingPathComponent(u"Inbox"));
//   if (decision.refusal != VLNInboxRefusal::None) return NO;
#pragma once

#include "Platform/Foundation/Services/URL.hpp"

enum class VLNInboxRefusal {
    None = 0,
    NotFileURL,       // another scheme, or no URL at all
    EmptyPath,        // nothing to open
    NulInPath,        // a NUL cuts the path short for the system's calls
    OutsideInbox,     // "..", "%2e%2e%2f" or an absolute path elsewhere
    LinkLeadsOutside, // a symbolic link inside the Inbox pointing out of it
    InboxLeadsOutside, // the Inbox folder itself (or a folder on its way) leads out of Documents
};

struct VLNInboxDecision {
    VLNInboxRefusal refusal = VLNInboxRefusal::NotFileURL;
    ns::String path;  // the URL's path (decoded) when accepted
};

namespace VLNInboxSource {

VLNInboxDecision decide(const ns::URL& url, const ns::String& inboxFolder);
// The same test for a path found below an accepted one (a package's inner file).
VLNInboxRefusal decidePath(const ns::String& path, const ns::String& inboxFolder);
// A short English reason for the log.
const char* describe(VLNInboxRefusal refusal);

}  // namespace VLNInboxSource
