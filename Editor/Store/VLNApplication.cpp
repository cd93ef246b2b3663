// The application object.
#include "Editor/Store/VLNApplication.hpp"

#include "Editor/Store/VLNPage.hpp"

// Fetches without a predicate and casts the result, so an object of another class yields nil. The
// page's getter and setter below must keep using the same key, pCurrentPage.
VLNApplicationPtr VLNApplication::fetchFromManagedObjectContext(const cd::ContextPtr& context) {
    if (!context) return nullptr;
    return std::dynamic_pointer_cast<VLNApplication>(
        NSManagedObjectContext_NYXAdditions::fetchSingleObjectWithEntityName_andPredicate(context, entityName(), nullptr));
}

VLNPagePtr VLNApplication::pCurrentPage() const { return objectForKey<VLNPage>(u"pCurrentPage"); }

void VLNApplication::setPCurrentPage(const VLNPagePtr& page) { setValue_forKey(ns::Id(page), u"pCurrentPage"); }
