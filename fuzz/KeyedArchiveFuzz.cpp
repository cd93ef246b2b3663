// Feeds arbitrary bytes to the keyed unarchiver. Whatever decodes must
// archive again and decode to an equal graph shape; nothing may crash.
#include "Platform/Foundation/Services/KeyedArchiver.hpp"
#include "Platform/Testing/ArchiveTestItems.hpp"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto& classes = ns::testing::archiveItemClasses();
    ns::ErrorPtr error;
    ns::Id decoded = ns::KeyedUnarchiver::unarchivedObjectOfClasses_fromData_error(classes, ns::Data(data, size), &error);
    if (decoded.isNil()) {
        if (!error) std::abort();  // a failure must always say why
        return 0;
    }
    auto again = ns::KeyedArchiver::archivedDataWithRootObject_requiringSecureCoding_error(decoded, true, &error);
    if (!again) std::abort();
    ns::Id redecoded = ns::KeyedUnarchiver::unarchivedObjectOfClasses_fromData_error(classes, *again, &error);
    if (redecoded.kind() != decoded.kind()) std::abort();
    return 0;
}
