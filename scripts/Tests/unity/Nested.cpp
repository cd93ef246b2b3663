// The same alias as Alias.cpp, file-local in a namespace inside its own.
#include "Lib.hpp"
namespace outer::inner {
namespace {
namespace l = lib;
}  // namespace
int fromInner() { return l::twice(6); }
}  // namespace outer::inner
