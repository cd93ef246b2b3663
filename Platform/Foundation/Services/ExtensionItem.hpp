// One item an app hands to an extension (what a share request carries): an
// optional styled title and an optional styled content text.
#pragma once

#include "Platform/Foundation/StyledText/AttributedString.hpp"

namespace ns {

struct ExtensionItem {
    AttributedStringPtr attributedTitle;        // nil when the item has none
    AttributedStringPtr attributedContentText;  // nil when the item has none
};

}  // namespace ns
