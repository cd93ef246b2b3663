// Transformable attributes are stored as bytes made by a value transformer,
// found by name. The default name is the keyed-archive transformer, which the
// archiver registers; until one is registered under a name, values of such
// attributes cannot be saved (the save fails with an error) and stored bytes
// read back as nil.
#pragma once

#include "Platform/Foundation/Id.hpp"

#include <memory>
#include <optional>

namespace cd {

class ValueTransformer {
public:
    virtual ~ValueTransformer() = default;
    // Nil when the value cannot be transformed.
    virtual std::optional<ns::Data> transformedValue(const ns::Id& value) const = 0;
    // Nil when the bytes cannot be read back.
    virtual ns::Id reverseTransformedValue(const ns::Data& data) const = 0;
};

inline const ns::String NSKeyedUnarchiveFromDataTransformerName = u"NSKeyedUnarchiveFromData";

// A null transformer removes the name.
void setValueTransformer_forName(std::shared_ptr<const ValueTransformer> transformer, const ns::String& name);
std::shared_ptr<const ValueTransformer> valueTransformerForName(const ns::String& name);

}  // namespace cd
