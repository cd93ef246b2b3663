// GoogleTest printers for the foundation's values, so that a failed
// comparison shows "héllo" or {3, 4} instead of raw bytes.
#pragma once

#include "Platform/Foundation/Values/Data.hpp"
#include "Platform/Foundation/Values/Range.hpp"
#include "Platform/Foundation/Values/String.hpp"

#include <ostream>

namespace ns {

inline void PrintTo(const String& s, std::ostream* os) { *os << '"' << s.UTF8String() << '"'; }
inline void PrintTo(const MutableString& s, std::ostream* os) { PrintTo(static_cast<const String&>(s), os); }
inline void PrintTo(const Range& r, std::ostream* os) {
    if (r.isNotFound()) {
        *os << "{NotFound, " << r.length << "}";
    } else {
        *os << "{" << r.location << ", " << r.length << "}";
    }
}
inline void PrintTo(const Data& d, std::ostream* os) {
    static const char hex[] = "0123456789abcdef";
    *os << "<";
    for (std::uint8_t b : d.vector()) *os << hex[b >> 4] << hex[b & 15];
    *os << ">";
}

}  // namespace ns
