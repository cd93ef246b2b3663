// Documents: relations, derived values, the closed-document fetch and the
// contents written to a storage.
#include "Editor/Store/VLNDocument.hpp"

#include "Dockra/Core/DXFile.hpp"
#include "Editor/Store/VLNPage.hpp"
#include "Editor/Store/VLNRemoteDocument.hpp"
#include "Editor/Store/VLNStoredGeometry.hpp"
#include "Platform/Foundation/Services/Bundle.hpp"

namespace {
// Walks from the document through its remote record to the file and gives null when either link is
// missing, so the getters below treat both cases alike.
DXFilePtr linkedFile(const VLNDocument& document) {
    auto remote = document.pRemoteDocument();
    return remote ? remote->pRemoteFile() : nullptr;
}

// A field of the linked file; nil without one.
template <class Read> auto linkedFileValue(const VLNDocument& document, Read read) {
    auto file = linkedFile(document);
    // Without a file the result is a value-initialised object of the reader's own return type, an
    // empty optional for a reader that returns one. decltype does not evaluate its operand, so the
    // null file is not dereferenced.
    return file ? read(*file) : decltype(read(*file)){};
}
}  // namespace

VLNPagePtr VLNDocument::pPage() const { return objectForKey<VLNPage>(u"pPage"); }
void VLNDocument::setPPage(const VLNPagePtr& page) { setValue_forKey(ns::Id(page), u"pPage"); }
VLNRemoteDocumentPtr VLNDocument::pRemoteDocument() const { return objectForKey<VLNRemoteDocument>(u"pRemoteDocument"); }
void VLNDocument::setPRemoteDocument(const VLNRemoteDocumentPtr& remote) { setValue_forKey(ns::Id(remote), u"pRemoteDocument"); }

std::optional<ns::Range> VLNDocument::textSelectedRange() const { return VLNRangeFromStoredString(pTextSelectedRange()); }
std::optional<ns::Size> VLNDocument::scrollContainerSize() const { return VLNSizeFromStoredString(pScrollContainerSize()); }
std::optional<ns::Size> VLNDocument::scrollContentSize() const { return VLNSizeFromStoredString(pScrollContentSize()); }
std::optional<ns::Point> VLNDocument::scrollContentOffset() const { return VLNPointFromStoredString(pScrollContentOffset()); }

std::optional<ns::String> VLNDocument::pPath() const {
    auto relative = pRelativePath();
    if (!relative) return std::nullopt;
    // Joined anew on each call: only the relative part is stored, so the stored value stays valid
    // when the absolute path of Documents changes. Nothing here checks that the file exists.
    return documentsDirectoryPath().stringByAppendingString(u"/").stringByAppendingString(*relative);
}

std::optional<ns::Date> VLNDocument::pCreationDate() const {
    return linkedFileValue(*this, [](const DXFile& file) { return file.pCreationDate(); });
}

std::optional<ns::Date> VLNDocument::pModificationDate() const {
    return linkedFileValue(*this, [](const DXFile& file) { return file.pModificationDate(); });
}

std::optional<ns::UInteger> VLNDocument::pSizeInBytes() const {
    return linkedFileValue(*this, [](const DXFile& file) { return file.pSizeInBytes(); });
}

std::optional<ns::String> VLNDocument::pDXStorageType() const {
    return linkedFileValue(*this, [](const DXFile& file) { return file.pStorageType(); });
}

std::optional<ns::String> VLNDocument::pDXPath() const {
    return linkedFileValue(*this, [](const DXFile& file) { return file.pHumanRedablePath(); });
}

ns::String VLNDocument::pDisplayName() const {
    // Only nil falls through to the next source; a name that is set wins over the file's name.
    if (auto name = pName()) return *name;
    if (auto file = linkedFile(*this); file && file->pName()) return *file->pName();
    return ns::Bundle::mainBundle()->localizedStringForKey_value_table(u"VLN_General_Untitled", std::nullopt, std::nullopt);
}

bool VLNDocument::pIsEditable() const {
    auto converter = pTextConverter();
    // Styled text alone can be edited; a document without a converter counts as not editable.
    return converter && converter->pContentType() == VLNContentTypeStyledText;
}

VLNDocument::Result VLNDocument::fetchAllClosedDocumentsSortedByCloseDateFromManagedObjectContext(const cd::ContextPtr& context) {
    if (!context) return std::nullopt;
    // A close date is what marks a document as closed, so one with nil in that field is left out.
    // The false asks for descending order.
    return fetchAllWithPredicate_andSortDescriptors_fromManagedObjectContext(ns::Predicate::predicateWithFormat("pCloseDate != nil"),
                                                                             {ns::SortDescriptor(u"pCloseDate", false)}, context);
}

std::optional<ns::Data> VLNDocument::contentsForSavingToStorageType(const ns::String& storageType) {
    auto converter = pTextConverter();
    if (!converter) return std::nullopt;
    // shared_from_this() needs the document to be owned by a shared_ptr, or it throws
    // std::bad_weak_ptr; the cast leads back from the base class to VLNDocument.
    auto self = std::static_pointer_cast<VLNDocument>(shared_from_this());
    return storageType == DXStorageTypeEvernote ? converter->getENML2ContentFor(self) : converter->getTXTContentFor(self);
}
