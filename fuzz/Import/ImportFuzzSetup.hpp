// What a fuzz target that runs the import prepares once: the main run loop
// the import settles on, and the settings font its styled text takes.
#pragma once

#include "Editor/TextRules/VLNEditorSettings.hpp"
#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Services/UserDefaults.hpp"

namespace fuzzing {

inline void prepareImport() {
    static const bool prepared = [] {
        ns::RunLoop::initMain();
        ns::UserDefaults::standardUserDefaults()->registerDefaults(
            {{VLN_Settings_FontFace, ns::String(u"HelveticaNeue")}, {VLN_Settings_FontSize, ns::Integer(18)}});
        return true;
    }();
    (void)prepared;
}

}  // namespace fuzzing
