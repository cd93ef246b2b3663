// Whether the files protected while the device is locked can be read now.
// The host and tests lock and unlock the device; a fresh process has them.
#pragma once

namespace ui {

class ProtectedData {
public:
    static bool isProtectedDataAvailable();
    static void setProtectedDataAvailable(bool available);
};

}  // namespace ui
