#include "Shell/Handover/VLNInboxSource.hpp"

#include "Platform/Services/ContainedPath.hpp"

#include <filesystem>
#include <system_error>

namespace VLNInboxSource {

namespace {

// The path with every link followed, the last component included, as far as it exists.
ns::String resolvedPath(const ns::String& path) {
    std::error_code ignored;
    const auto canonical = std::filesystem::weakly_canonical(std::filesystem::path(path.UTF8String()), ignored);
    return ignored ? ns::String() : ns::String(canonical.string());
}

}  // namespace

VLNInboxRefusal decidePath(const ns::String& path, const ns::String& inboxFolder) {
    if (path.isEmpty()) return VLNInboxRefusal::EmptyPath;
    for (char16_t unit : path.utf16())
        if (unit == u'\0') return VLNInboxRefusal::NulInPath;
    // Lexically inside, with the folders' links followed...
    if (!svc::isPathInsideFolder(path, inboxFolder)) return VLNInboxRefusal::OutsideInbox;
    // An Inbox that is itself a link would make "inside the Inbox" mean anywhere.
    const ns::String inboxResolved = resolvedPath(inboxFolder);
    if (inboxResolved.isEmpty() || !svc::isPathInsideFolder(inboxResolved, resolvedPath(inboxFolder.stringByDeletingLastPathComponent())))
        return VLNInboxRefusal::InboxLeadsOutside;
    // ...and the item itself, when it is a link, must lead into the Inbox too.
    const ns::String resolved = resolvedPath(path);
    if (resolved.isEmpty() || !svc::isPathInsideFolder(resolved, inboxFolder)) return VLNInboxRefusal::LinkLeadsOutside;
    return VLNInboxRefusal::None;
}

VLNInboxDecision decide(const ns::URL& url, const ns::String& inboxFolder) {
    VLNInboxDecision decision;
    if (!url.isFileURL()) return decision;
    decision.path = url.path();
    decision.refusal = decidePath(decision.path, inboxFolder);
    if (decision.refusal != VLNInboxRefusal::None) decision.path = ns::String();
    return decision;
}

const char* describe(VLNInboxRefusal refusal) {
    switch (refusal) {
    case VLNInboxRefusal::None: return "accepted";
    case VLNInboxRefusal::NotFileURL: return "not a file URL";
    case VLNInboxRefusal::EmptyPath: return "no path";
    case VLNInboxRefusal::NulInPath: return "NUL in the path";
    case VLNInboxRefusal::OutsideInbox: return "outside the Inbox folder";
    case VLNInboxRefusal::LinkLeadsOutside: return "a link that leads out of the Inbox folder";
    case VLNInboxRefusal::InboxLeadsOutside: return "the Inbox folder leads out of Documents";
    }
    return "refused";
}

}  // namespace VLNInboxSource
