// Faults that tests script into the emulated services: a metadata query that
// refuses to start, a coordination, document open or document save that
// fails. Each injected fault is used by the next operations of its kind; the
// test fixture's singleton reset clears whatever is left.
#pragma once

#include "Platform/Foundation/Values/Error.hpp"

namespace svc {

enum class ServiceFault { MetadataQueryStart, FileCoordination, DocumentOpen, DocumentSave };

class ServiceFaults {
public:
    // The next `count` operations of this kind fail with `error`; without an
    // error they fail with the kind's usual platform error.
    static void inject(ServiceFault fault, ns::ErrorPtr error = nullptr, int count = 1);
    // For the services: the error to fail with when a fault of this kind is
    // pending (and uses it up), else null.
    static ns::ErrorPtr take(ServiceFault fault);
    static void clear();
};

}  // namespace svc
