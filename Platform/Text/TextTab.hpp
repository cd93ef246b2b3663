// Tab stops of paragraph styles, and the text alignments they share with them.
#pragma once

#include "Platform/Foundation/Values/Id.hpp"
#include "Platform/Foundation/Services/KeyedArchiver.hpp"
#include "Platform/Foundation/Values/Object.hpp"

#include <memory>

namespace ui {

// Alignments with the platform's values.
enum TextAlignment : ns::Integer {
    TextAlignmentLeft = 0,
    TextAlignmentCenter = 1,
    TextAlignmentRight = 2,
    TextAlignmentJustified = 3,
    TextAlignmentNatural = 4,
};

// Option key of a decimal tab: the character set that ends a column.
inline const ns::String TabColumnTerminatorsAttributeName = u"NSTabColumnTerminatorsAttributeName";

class TextTab;
using TextTabPtr = std::shared_ptr<const TextTab>;

class TextTab : public ns::Object, public ns::Coding {
public:
    TextTab(TextAlignment alignment, double location, ns::Dictionary options = {})
        : alignment_(alignment), location_(location), options_(std::move(options)) {}
    // Raises NSInvalidUnarchiveOperationException on an unknown alignment.
    explicit TextTab(ns::KeyedUnarchiver& coder);
    void encodeWithCoder(ns::KeyedArchiver& coder) const override;
    ns::String className() const override { return u"NSTextTab"; }
    static TextTabPtr tabWithAlignment_location_options(TextAlignment alignment, double location,
                                                        const ns::Dictionary& options = {}) {
        return std::make_shared<const TextTab>(alignment, location, options);
    }

    TextAlignment alignment() const { return alignment_; }
    double location() const { return location_; }
    const ns::Dictionary& options() const { return options_; }

    bool isEqualToTab(const TextTab& other) const {
        return alignment_ == other.alignment_ && location_ == other.location_ && options_.isEqualToDictionary(other.options_);
    }
    bool isEqual(const ns::Object& other) const override;
    // "38L", "100C", "200R": the location and the alignment's letter.
    ns::String description() const override;

private:
    TextAlignment alignment_;
    double location_;
    ns::Dictionary options_;
};

}  // namespace ui
