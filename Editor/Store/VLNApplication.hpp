// The single stored object of the document store: it remembers the page
// that is shown, which is shown again at the next start.
#pragma once

#include "Platform/Data/EntityRegistry.hpp"
#include "Platform/Data/ManagedObject.hpp"
#include "Toolkit/Data/NSManagedObject+NXAdditions.hpp"

class VLNPage;

class VLNApplication final : public cd::ManagedObject, public NSManagedObject_NXAdditions<VLNApplication> {
public:
    CD_ENTITY(VLNApplication);
    static ns::String entityName() { return u"VLNApplication"; }

    // The application object (the first of an unconditional fetch); nil when
    // there is none or the context is nil.
    static std::shared_ptr<VLNApplication> fetchFromManagedObjectContext(const cd::ContextPtr& context);

    std::shared_ptr<VLNPage> pCurrentPage() const;
    void setPCurrentPage(const std::shared_ptr<VLNPage>& page);
};

using VLNApplicationPtr = std::shared_ptr<VLNApplication>;
