// Test helpers of the text core: texts with the caret or selection drawn in.
#pragma once

#include "Platform/Foundation/Values/String.hpp"

#include <string>

namespace texttest {

struct Marked {
    ns::String text;
    ns::Range range;
};

// "hel|lo" puts a caret at 3; "a [b c] d" selects "b c". The markers are not
// part of the text.
inline Marked marked(const char16_t* drawn) {
    std::u16string text;
    ns::Range range{0, 0};
    for (const char16_t* p = drawn; *p; ++p) {
        if (*p == u'|') {
            range = {static_cast<ns::Integer>(text.size()), 0};
        } else if (*p == u'[') {
            range.location = static_cast<ns::Integer>(text.size());
        } else if (*p == u']') {
            range.length = static_cast<ns::Integer>(text.size()) - range.location;
        } else {
            text += *p;
        }
    }
    return {ns::String(std::move(text)), range};
}

// The text of a range, or "<none>".
inline std::string textOf(const ns::String& text, ns::Range range) {
    if (range.isNotFound()) return "<none>";
    return text.substringWithRange(range).UTF8String();
}

}  // namespace texttest
