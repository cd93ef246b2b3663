// Property-list values (numbers, strings, data, dates, arrays, dictionaries)
// as JSON text: the stored form of user defaults, info dictionaries and
// localisation tables. Data and dates, which JSON lacks, are written as
// {"$data": "<base64>"} and {"$date": <seconds since 2001-01-01>}; a
// dictionary with a key starting "$" is wrapped as {"$dict": {...}}.
#pragma once

#include "Platform/Foundation/Values/Id.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace ns {

// Whether the value holds only property-list kinds (no objects).
bool isPropertyList(const Id& value);
// Nil when the value holds an object.
std::optional<std::string> JSONTextFromPropertyList(const Id& value, bool pretty = false);
// Nil for text that is no JSON, nests deeper than 512 levels or holds
// tagged values of the wrong shape.
std::optional<Id> propertyListFromJSONText(std::string_view text);

}  // namespace ns
