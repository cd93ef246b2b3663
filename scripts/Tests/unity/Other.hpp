#pragma once
namespace other {
inline int twice(int value) { return value + value; }
}  // namespace other
