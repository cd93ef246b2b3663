// Keyed archiving of the attribute values of styled text: fonts, colours,
// paragraph styles and tab stops register their decoders and stand as
// attribute values of archived attributed strings.
//
// Example:
//   auto data = ns::KeyedArchiver::archivedDataWithRootObject_requiringSecureCoding_error(text, true, &error);
//   auto back = ns::KeyedUnarchiver::unarchivedObjectOfClass_fromData_error<ns::AttributedString>(
//       ui::styledTextArchiveClasses(), *data, &error);
#pragma once

#include "Platform/Foundation/Values/String.hpp"

#include <vector>

namespace ui {

// The classes to allow when decoding styled text: the attributed strings and
// every attribute-value class of this module.
std::vector<ns::String> styledTextArchiveClasses();

}  // namespace ui
