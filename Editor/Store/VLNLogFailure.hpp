// The store's failure lines: each names the error when the operation handed
// one back, and has its own wording for the rare failure that came without.
#pragma once

#include "Platform/Foundation/Values/Error.hpp"
#include "Platform/Foundation/Values/Log.hpp"

// Logs `withError` filled with the arguments and then the error's
// description, or `withoutError` filled with the arguments alone.
template <class... Args>
void VLNLogFailure(const ns::ErrorPtr& error, const char* withError, const char* withoutError, const Args&... args) {
    if (error)
        ns::Log(withError, args..., error->description());
    else
        ns::Log(withoutError, args...);
}
