// The names under which a document leaves the app, the current page's local
// file, and the type registry's answers for extensions.
#include "Formats/Share/VLNShareViewController.hpp"

#include "Editor/Store/VLNRemoteDocument.hpp"
#include "Formats/Share/ShareHost.hpp"
#include "Platform/Foundation/Services/Bundle.hpp"
#include "Platform/Foundation/Text/CharacterSet.hpp"
#include "Platform/Services/TypeRegistry.hpp"

namespace {

// Any link of the chain from document to file name may be missing; an empty name counts as missing
// too, so callers can use a result without checking it again.
std::optional<ns::String> linkedFileName(const VLNDocumentPtr& document) {
    auto remote = document ? document->pRemoteDocument() : nullptr;
    auto file = remote ? remote->pRemoteFile() : nullptr;
    if (!file || !file->pName() || file->pName()->isEmpty()) return std::nullopt;
    return *file->pName();
}

// Asks the host for the page on display, which need not be the document this menu holds in
// pDocument.
VLNDocumentPtr currentPageDocument() {
    auto host = ShareHost::registeredHost();
    auto page = host ? host->getCurrentDocumentViewController() : nullptr;
    return page ? page->pDocument : nullptr;
}

}  // namespace

// The linked file's name wins whatever the flags say: "Report.txt" without extension gives
// "Report". The two flags then switch on the document's name and the untitled name as fallbacks,
// and with both off the result is empty. The untitled name ignores withExtension.
ns::String VLNShareViewController::getFileDescriptionWithExtension_andDocTitle_andUntitled(bool withExtension, bool docTitle,
                                                                                           bool untitled) const {
    if (auto name = linkedFileName(pDocument)) return withExtension ? *name : name->stringByDeletingPathExtension();
    if (docTitle && pDocument && pDocument->pName() && !pDocument->pName()->isEmpty())
        return withExtension ? *pDocument->pName() : pDocument->pName()->stringByDeletingPathExtension();
    if (untitled) return pDocument ? pDocument->pDisplayName() : ns::LocalizedString(u"VLN_General_Untitled");
    return ns::String();
}

std::optional<ns::String> VLNShareViewController::getFullPathForPreview() const {
    auto document = currentPageDocument();
    return document ? document->pPath() : std::nullopt;
}

ns::String VLNShareViewController::getFileNameForPreview() const {
    // Each later assignment overrides the one before, so the order runs from the weakest name to
    // the strongest: untitled, the menu's document, the linked file of the current page.
    ns::String name = ns::LocalizedString(u"VLN_General_Untitled");
    if (pDocument && pDocument->pName()) name = *pDocument->pName();
    if (auto linked = linkedFileName(currentPageDocument())) name = *linked;
    return name;
}

ns::String VLNShareViewController::getMimeTypeForPathExtension(const ns::String& extension) {
    return svc::TypeRegistry::mimeTypeForExtension(extension).value_or(svc::TypeRegistryUnknownMIMEType);
}

ns::String VLNShareViewController::getUTIForPathExtension(const ns::String& extension) {
    return svc::TypeRegistry::preferredIdentifierForExtension(extension).value_or(svc::TypeRegistryUnknownIdentifier);
}

// Reduces a name to one plain component: "..\..\.book" becomes "../../.book", then ".book", then
// "book".
std::optional<ns::String> VLNShareViewController::safeFileName(const std::optional<ns::String>& name) {
    if (!name) return std::nullopt;
    // Names may come from an imported book's metadata: only the last
    // component counts, and it must not hide itself or climb out of a folder.
    ns::String cleaned = name->stringByReplacingOccurrencesOfString_withString(u"\\", u"/").lastPathComponent();
    // A name made of slashes alone can come back as "/" from the step above, so slashes are
    // removed once more.
    cleaned = cleaned.stringByReplacingOccurrencesOfString_withString(u"/", u"");
    // Trimmed before the dots are stripped, because a leading blank would otherwise hide a dot
    // from the prefix test.
    cleaned = cleaned.stringByTrimmingCharactersInSet(ns::CharacterSet::whitespaceAndNewlineCharacterSet());
    while (cleaned.hasPrefix(u".")) cleaned = cleaned.substringFromIndex(1);
    // A name such as ".." has nothing left by now and is reported as no name instead of an empty
    // one.
    if (cleaned.isEmpty()) return std::nullopt;
    return cleaned;
}
