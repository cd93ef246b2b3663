// Pages: fields, derived values, inserts and fetches.
#include "Editor/Store/VLNPage.hpp"

#include "Dockra/Core/DXFile.hpp"
#include "Editor/Store/VLNApplication.hpp"
#include "Editor/Store/VLNDocument.hpp"
#include "Editor/Store/VLNRemoteDocument.hpp"
#include "Platform/Data/ManagedObjectContext.hpp"
#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Foundation/Values/Exception.hpp"
#include "Platform/Foundation/Values/Log.hpp"

#include <cstdint>

namespace {

// A function-local static is built on first use, so the provider can be set during start-up
// whatever the order in which other statics are initialised. It stays empty until the app shell
// sets it.
std::function<bool()>& startPageEnabledProvider() {
    static std::function<bool()> provider;
    return provider;
}

// Ascending order is what the single-page fetches rely on: front() is the page with the lowest
// index and back() the one with the highest.
const std::vector<ns::SortDescriptor> kByIndex{ns::SortDescriptor(u"pIndex", true)};

}  // namespace

VLNDocumentPtr VLNPage::pDocument() const { return objectForKey<VLNDocument>(u"pDocument"); }

void VLNPage::setPDocument(const VLNDocumentPtr& document) { setValue_forKey(ns::Id(document), u"pDocument"); }

VLNApplicationPtr VLNPage::pApplication() const { return objectForKey<VLNApplication>(u"pApplication"); }

bool VLNPage::pIsStartPage() const {
    auto& provider = startPageEnabledProvider();
    // The provider is asked only for page 0, and only after the test that it is set, since calling
    // an empty std::function throws.
    return pIsFirstPage() && provider && provider();
}

void VLNPage::setStartPageEnabledProvider(std::function<bool()> provider) { startPageEnabledProvider() = std::move(provider); }

ns::String VLNPage::pThumbImagePath() const {
    const ns::String folder = thumbnailsFolderPath();
    auto name = pThumbImageRelativePath();
    return name ? folder.stringByAppendingString(u"/").stringByAppendingString(*name) : folder;
}

bool VLNPage::pHasThumbImage() const {
    // The name is tested first because the path of a nameless page is the folder itself, whose
    // existence would otherwise pass for a thumbnail.
    return pThumbImageRelativePath().has_value() && ns::FileManager::defaultManager().fileExistsAtPath(pThumbImagePath());
}

// Appends a page behind the one with the highest index: after 4 comes 5, and an empty store starts
// at 0. The last page is fetched before the insert, so the new, still unnumbered page cannot be
// taken for it.
VLNPagePtr VLNPage::insertNextPageIntoManagedObjectContext(const cd::ContextPtr& context) {
    if (!context) return nullptr;
    auto last = fetchLastPageFromManagedObjectContext(context);
    // Read as unsigned and increased: the blank page's -1 yields 0.
    const ns::Integer index =
        last ? static_cast<ns::Integer>(static_cast<ns::UInteger>(last->pIndex().value_or(0)) + 1) : 0;
    auto page = insertIntoManagedObjectContext(context);
    if (page) page->setPIndex(index);
    return page;
}

// Opens a gap behind the page and fills it. With pages 0, 1, 2 and an insert after 1, page 2
// becomes 3 and the new page gets 2. After the blank page (-1) all real pages move up by one and
// the new page gets 0.
VLNPagePtr VLNPage::insertAfterPage_intoManagedObjectContext(const VLNPagePtr& page, const cd::ContextPtr& context) {
    if (!context || !page) return nullptr;
    const ns::Integer index = page->pIndex().value_or(0);
    // The shift comes before the insert so that the new page cannot be among the pages that are
    // moved.
    if (auto following = fetchPagesFollowingPage_fromManagedObjectContext(page, context))
        for (const auto& each : *following) each->setPIndex(each->pIndex().value_or(0) + 1);
    auto inserted = insertIntoManagedObjectContext(context);
    if (inserted) inserted->setPIndex(index + 1);
    return inserted;
}

// The other fetches sort the same way but go through a predicate; this one takes all pages. A
// failure can arrive as a nil result with an error or as an exception, and both become nullopt, so
// a caller can tell a failed fetch from an empty store, which gives an empty vector.
VLNPage::Result VLNPage::fetchAllFromManagedObjectContext(const cd::ContextPtr& context) {
    if (!context) return std::nullopt;
    cd::FetchRequest request(entityName());
    request.sortDescriptors = kByIndex;
    try {
        ns::ErrorPtr error;
        auto objects = context->executeFetchRequest_error(request, &error);
        if (!objects) {
            ns::Log("Error while executing fetch request: %@", error ? error->localizedDescription() : ns::String());
            return std::nullopt;
        }
        std::vector<VLNPagePtr> pages;
        // Objects that are not a VLNPage fail the cast and are left out, so the result holds no
        // null pointers.
        for (const auto& object : *objects)
            if (auto page = std::dynamic_pointer_cast<VLNPage>(object)) pages.push_back(page);
        return pages;
    } catch (const ns::Exception& exception) {
        ns::Log("Exception while executing fetch request: %@", exception.description());
        return std::nullopt;
    }
}

VLNPage::Result VLNPage::fetchAllWithPredicate_fromManagedObjectContext(const ns::PredicatePtr& predicate,
                                                                        const cd::ContextPtr& context) {
    return fetchAllWithPredicate_andSortDescriptors_fromManagedObjectContext(predicate, kByIndex, context);
}

VLNPage::Result VLNPage::fetchPagesFollowingPage_fromManagedObjectContext(const VLNPagePtr& page, const cd::ContextPtr& context) {
    if (!context || !page) return std::nullopt;
    // The comparison is strict, which leaves out the page itself and any other page with the same
    // index.
    return fetchAllWithPredicate_fromManagedObjectContext(
        ns::Predicate::predicateWithFormat("pIndex > %@", ns::Id(page->pIndex())), context);
}

VLNPagePtr VLNPage::fetchPageWithDocument_fromManagedObjectContext(const VLNDocumentPtr& document, const cd::ContextPtr& context) {
    if (!context) return nullptr;
    auto found = fetchAllWithPredicate_fromManagedObjectContext(ns::Predicate::predicateWithFormat("pDocument = %@", ns::Id(document)),
                                                                context);
    // Should several pages share the document, the one with the lowest index wins.
    return found && !found->empty() ? found->front() : nullptr;
}

VLNPagePtr VLNPage::fetchPageWithIndex_fromManagedObjectContext(ns::UInteger index, const cd::ContextPtr& context) {
    if (!context) return nullptr;
    // Only the low 32 bits are kept and then read as signed. With 64-bit integers
    // 18446744073709551615 becomes 4294967295 and then -1, while a small index such as 3 stays 3.
    const auto asStored = static_cast<std::int32_t>(static_cast<std::uint32_t>(index));
    auto found = fetchAllWithPredicate_fromManagedObjectContext(
        ns::Predicate::predicateWithFormat("pIndex = %d", ns::Integer{asStored}), context);
    return found && !found->empty() ? found->front() : nullptr;
}

// Works in two steps: the predicate narrows the pages to those whose document has a remote
// document, then isEqualToFile decides in memory. The fetch keeps index order, so returning at the
// first match gives the lowest index.
VLNPagePtr VLNPage::fetchPageForRemoeFile_fromManagedObjectContext(const DXFilePtr& file, const cd::ContextPtr& context) {
    if (!context || !file) return nullptr;
    auto linked = fetchAllWithPredicate_fromManagedObjectContext(
        ns::Predicate::predicateWithFormat("pDocument != nil && pDocument.pRemoteDocument != nil"), context);
    if (!linked) return nullptr;
    for (const auto& page : *linked) {
        auto document = page->pDocument();
        // Each link is tested again because the remote document may exist without a stored file,
        // and such a page is simply passed over.
        auto remote = document ? document->pRemoteDocument() : nullptr;
        auto stored = remote ? remote->pRemoteFile() : nullptr;
        if (stored && stored->isEqualToFile(*file)) return page;
    }
    return nullptr;
}

VLNPagePtr VLNPage::fetchCurrentPageFromManagedObjectContext(const cd::ContextPtr& context) {
    auto application = VLNApplication::fetchFromManagedObjectContext(context);
    return application ? application->pCurrentPage() : nullptr;
}

VLNPagePtr VLNPage::fetchFirstPageFromManagedObjectContext(const cd::ContextPtr& context) {
    auto all = fetchAllFromManagedObjectContext(context);
    // The lowest index counts, not index 0: while a blank page with -1 is stored, that page is
    // returned.
    return all && !all->empty() ? all->front() : nullptr;
}

VLNPagePtr VLNPage::fetchLastPageFromManagedObjectContext(const cd::ContextPtr& context) {
    auto all = fetchAllFromManagedObjectContext(context);
    return all && !all->empty() ? all->back() : nullptr;
}
