// A page of the page view: its place in the order, its document and its
// thumbnail picture. Index -1 marks the invisible blank page, 0 the first
// page; real pages carry 0 to n-1 after the app shell renumbers them.
//
// Every class operation that takes a context answers nil for a nil context;
// none of them saves.
#pragma once

#include "Platform/Data/EntityRegistry.hpp"
#include "Platform/Data/ManagedObject.hpp"
#include "Platform/Graphics/Image.hpp"
#include "Toolkit/Data/NSManagedObject+NXAdditions.hpp"

#include <functional>

class VLNApplication;
class VLNDocument;
class DXFile;

class VLNPage final : public cd::ManagedObject, public NSManagedObject_NXAdditions<VLNPage> {
public:
    CD_ENTITY(VLNPage);
    using PagePtr = std::shared_ptr<VLNPage>;
    static ns::String entityName() { return u"VLNPage"; }

    // ---- stored fields
    std::optional<ns::Integer> pIndex() const { return integerForKey(u"pIndex"); }
    void setPIndex(ns::Integer index) { setValue_forKey(ns::Id(index), u"pIndex"); }
    std::optional<ns::String> pThumbImageRelativePath() const { return stringForKey(u"pThumbImageRelativePath"); }
    void setPThumbImageRelativePath(const std::optional<ns::String>& name) {
        setValue_forKey(ns::Id(name), u"pThumbImageRelativePath");
    }
    std::shared_ptr<VLNDocument> pDocument() const;
    void setPDocument(const std::shared_ptr<VLNDocument>& document);
    // Kept by the store as the inverse of the application's current page.
    std::shared_ptr<VLNApplication> pApplication() const;

    // ---- derived values
    bool pIsEmptyPage() const { return pIndex() == -1; }
    bool pIsFirstPage() const { return pIndex() == 0; }
    // The first page while the root screen shows the start page there.
    bool pIsStartPage() const;
    // The thumbnails folder joined with the file name; the folder itself while the page has no name.
    ns::String pThumbImagePath() const;
    bool pHasThumbImage() const;

    // The app shell tells the store whether the start page is enabled; without
    // a provider it is not.
    static void setStartPageEnabledProvider(std::function<bool()> provider);

    // ---- class operations
    static PagePtr insertNextPageIntoManagedObjectContext(const cd::ContextPtr& context);
    static PagePtr insertAfterPage_intoManagedObjectContext(const PagePtr& page, const cd::ContextPtr& context);
    // Sorted by index; nil (and a log line) when the fetch fails.
    static Result fetchAllFromManagedObjectContext(const cd::ContextPtr& context);
    static Result fetchAllWithPredicate_fromManagedObjectContext(const ns::PredicatePtr& predicate, const cd::ContextPtr& context);
    static Result fetchPagesFollowingPage_fromManagedObjectContext(const PagePtr& page, const cd::ContextPtr& context);
    static PagePtr fetchPageWithDocument_fromManagedObjectContext(const std::shared_ptr<VLNDocument>& document,
                                                                 const cd::ContextPtr& context);
    // The index is read as a 32-bit signed number on purpose: the unsigned
    // value one below 0 finds the blank page -1.
    static PagePtr fetchPageWithIndex_fromManagedObjectContext(ns::UInteger index, const cd::ContextPtr& context);
    // The first page, by index, whose document links a file equal to `file`.
    static PagePtr fetchPageForRemoeFile_fromManagedObjectContext(const std::shared_ptr<DXFile>& file,
                                                                 const cd::ContextPtr& context);
    static PagePtr fetchCurrentPageFromManagedObjectContext(const cd::ContextPtr& context);
    static PagePtr fetchFirstPageFromManagedObjectContext(const cd::ContextPtr& context);
    static PagePtr fetchLastPageFromManagedObjectContext(const cd::ContextPtr& context);

    // ---- thumbnails (VLNPage+Thumbnails.cpp)
    // "ZVThumbnails" inside the Library folder.
    static ns::String thumbnailsFolderPath();
    // Writes the image as PNG under the page's file name (made when missing);
    // a failed write clears the name.
    void saveThumbImage(const ui::ImagePtr& image);
    // Nil when the page has no file name or the file holds no readable image.
    ui::ImagePtr loadThumbImage() const;
    // The same for a path read beforehand, for loading away from the main thread.
    static ui::ImagePtr loadThumbImageAtPath(const ns::String& path);
    void deleteThumbImage();
    void copyThumbnailFromPage(const PagePtr& page);
};

using VLNPagePtr = std::shared_ptr<VLNPage>;
