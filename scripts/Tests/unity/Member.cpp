// Names Reader only qualified by lib and value only as a member, so Plain's
// own Reader and value cannot reach it; the keyword after `enum :` is no
// name of its own. It shares Plain's batch.
#include "Lib.hpp"
enum : int { cMemberOffset = 1 };
int fromMember() { return lib::Reader().value + lib::twice(cMemberOffset); }
