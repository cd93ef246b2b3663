// Transformable attributes are stored as bytes made by a value transformer.
// By default that is a keyed archive, decoded securely: only the classes the
// attribute lists in the model (plus the archiver's built-in errors and URLs)
// are instantiated, and bytes that do not decode read back as nil. An
// attribute may name another transformer, registered here by name.
#pragma once

#include "Platform/Foundation/Services/KeyedArchiver.hpp"
#include "Platform/Foundation/Values/Id.hpp"

#include <memory>
#include <optional>
#include <vector>

namespace cd {

struct PropertyDescription;

class ValueTransformer {
public:
    virtual ~ValueTransformer() = default;
    // Nil when the value cannot be transformed.
    virtual std::optional<ns::Data> transformedValue(const ns::Id& value) const = 0;
    // The same bytes handed to `sink` as they are made (the store writes them
    // a piece at a time); false when the value cannot be transformed or the
    // sink stops. By default the whole value is made first.
    virtual bool writeTransformedValue(const ns::Id& value, const ns::KeyedArchiver::ByteSink& sink) const;
    // Nil when the bytes cannot be read back.
    virtual ns::Id reverseTransformedValue(const ns::Data& data) const = 0;
};

class KeyedArchiveTransformer final : public ValueTransformer {
public:
    explicit KeyedArchiveTransformer(std::vector<ns::String> allowedClasses) : allowedClasses_(std::move(allowedClasses)) {}
    std::optional<ns::Data> transformedValue(const ns::Id& value) const override;
    bool writeTransformedValue(const ns::Id& value, const ns::KeyedArchiver::ByteSink& sink) const override;
    ns::Id reverseTransformedValue(const ns::Data& data) const override;

private:
    std::vector<ns::String> allowedClasses_;
};

// A null transformer removes the name.
void setValueTransformer_forName(std::shared_ptr<const ValueTransformer> transformer, const ns::String& name);
std::shared_ptr<const ValueTransformer> valueTransformerForName(const ns::String& name);

// The transformer of a transformable attribute; null when it names one that
// is not registered (its values then cannot be saved and read back as nil).
std::shared_ptr<const ValueTransformer> transformerForAttribute(const PropertyDescription& attribute);

}  // namespace cd
