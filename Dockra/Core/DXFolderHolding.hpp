// What the library needs to know of a folder screen of the browser: its
// folder. The browser's folder screens implement it, so the library can read
// the browsed stack without depending on the browser above it.
#pragma once

#include "Dockra/Core/DXFolder.hpp"

class DXFolderHolding {
public:
    virtual ~DXFolderHolding() = default;
    virtual DXFolderPtr pFolder() const = 0;
};
