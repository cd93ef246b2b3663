// One transient mark the editor lays over its text (a frame or a dot), with
// the ID of the caller that owns it (nil for anonymous marks), and the shapes
// a highlight can take.
#pragma once

#include "Platform/Foundation/Values/String.hpp"
#include "Platform/UI/Layer.hpp"

#include <memory>
#include <optional>

enum VLNTextViewHighlightType : ns::UInteger {
    // A frame around every laid-out line of the range.
    VLNTextViewHighlightTypeFrame = 0,
    // A filled dot centred on the caret at the range's start.
    VLNTextViewHighlightTypeCursor = 1,
    // Two filled dots on the first and the last character of the range.
    VLNTextViewHighlightTypeRangeEnds = 2,
};

class VLNTextViewHighlightLayer : public ui::Layer {
public:
    ns::String className() const override { return u"VLNTextViewHighlightLayer"; }
    std::optional<ns::String> pID;
};

using VLNTextViewHighlightLayerPtr = std::shared_ptr<VLNTextViewHighlightLayer>;
