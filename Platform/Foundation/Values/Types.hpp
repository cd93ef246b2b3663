// Scalar types shared by the whole platform layer.
#pragma once

#include <cstdint>
#include <limits>

namespace ns {

using Integer = std::int64_t;
using UInteger = std::uint64_t;
using TimeInterval = double;  // seconds
using unichar = char16_t;     // one UTF-16 code unit

// "No position": the location of a range that found nothing.
inline constexpr Integer NotFound = std::numeric_limits<Integer>::max();

}  // namespace ns
