// Value transformers: the keyed-archive default and the named registry.
#include "Platform/Data/ValueTransformer.hpp"

#include "Platform/Data/EntityDescription.hpp"
#include "Platform/Foundation/Services/KeyedArchiver.hpp"

#include <map>
#include <mutex>

namespace cd {

namespace {

// Guards the map below; whoever calls transformers() must hold it for as long as the map or an
// iterator is in use.
std::mutex transformersMutex;

// Created on first use, so a registration made during static initialization of another source file
// still finds a constructed map.
std::map<ns::String, std::shared_ptr<const ValueTransformer>>& transformers() {
    static std::map<ns::String, std::shared_ptr<const ValueTransformer>> map;
    return map;
}

}  // namespace

// No error object is passed, so the reason for a failure is dropped and the caller sees just an
// empty optional.
std::optional<ns::Data> KeyedArchiveTransformer::transformedValue(const ns::Id& value) const {
    return ns::KeyedArchiver::archivedDataWithRootObject_requiringSecureCoding_error(value, true, nullptr);
}

// When there are no bytes the sink is not called at all; otherwise it is called once with
// everything.
bool ValueTransformer::writeTransformedValue(const ns::Id& value, const ns::KeyedArchiver::ByteSink& sink) const {
    std::optional<ns::Data> bytes = transformedValue(value);
    return bytes && sink(bytes->bytes(), static_cast<std::size_t>(bytes->length()));
}

// Overrides the base version to archive straight into the sink, without first holding the whole
// archive in memory.
bool KeyedArchiveTransformer::writeTransformedValue(const ns::Id& value, const ns::KeyedArchiver::ByteSink& sink) const {
    return ns::KeyedArchiver::archiveRootObject_toSink_error(value, sink, nullptr);
}

ns::Id KeyedArchiveTransformer::reverseTransformedValue(const ns::Data& data) const {
    return ns::KeyedUnarchiver::unarchivedObjectOfClasses_fromData_error(allowedClasses_, data, nullptr);
}

void setValueTransformer_forName(std::shared_ptr<const ValueTransformer> transformer, const ns::String& name) {
    std::lock_guard lock(transformersMutex);
    if (transformer) transformers()[name] = std::move(transformer);
    else transformers().erase(name);
}

// The shared pointer keeps the transformer alive for the caller even if its name is removed or
// replaced after the lock is released.
std::shared_ptr<const ValueTransformer> valueTransformerForName(const ns::String& name) {
    std::lock_guard lock(transformersMutex);
    auto found = transformers().find(name);
    return found == transformers().end() ? nullptr : found->second;
}

std::shared_ptr<const ValueTransformer> transformerForAttribute(const PropertyDescription& attribute) {
    // Without a name a new transformer is made on each call, carrying this attribute's own class
    // list.
    if (attribute.valueTransformerName.isEmpty())
        return std::make_shared<KeyedArchiveTransformer>(attribute.allowedClasses);
    return valueTransformerForName(attribute.valueTransformerName);
}

}  // namespace cd
