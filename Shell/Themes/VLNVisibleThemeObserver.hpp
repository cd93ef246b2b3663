// A screen's observer of theme changes for as long as it is visible: started
// when the screen is about to appear, stopped when it has disappeared, so a
// hidden screen catches up when it shows again rather than on every change.
#pragma once

#include "Platform/Foundation/Values/Block.hpp"
#include "Platform/Foundation/Values/Object.hpp"

class VLNVisibleThemeObserver {
public:
    VLNVisibleThemeObserver() = default;
    VLNVisibleThemeObserver(const VLNVisibleThemeObserver&) = delete;
    VLNVisibleThemeObserver& operator=(const VLNVisibleThemeObserver&) = delete;
    ~VLNVisibleThemeObserver() { stop(); }

    // Calls `onChange` after every theme change until stop; nothing when already started.
    void start(ns::Block<void()> onChange);
    void stop();
    // The observer's token while started, else nil.
    const ns::ObjectPtr& token() const { return token_; }

private:
    ns::ObjectPtr token_;
};
