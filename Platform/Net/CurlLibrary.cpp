// Fills the table of libcurl functions from the versioned soname, which the
// runtime package installs (the unversioned name comes only with -dev).
#include "Platform/Net/Private/CurlLibrary.hpp"

#include "Platform/Foundation/Runtime/SharedLibrary.hpp"

#include <cassert>

namespace ns::net_detail {

const CurlLibrary* loadCurlLibrary(std::string& error) { return libraryFunctions<CurlLibrary>(error); }

const CurlLibrary& curl() {
    std::string error;
    const CurlLibrary* library = loadCurlLibrary(error);
    assert(library);
    return *library;
}

}  // namespace ns::net_detail
