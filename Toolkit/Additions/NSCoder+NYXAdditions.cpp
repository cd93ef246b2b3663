// Keyed-archive additions.
#include "Toolkit/Additions/NSCoder+NYXAdditions.hpp"

namespace NSCoder_NYXAdditions {

// Adds range and typed reads to keyed archives by forwarding to the archiver's own calls. A range
// travels as a string, so decoding fetches text first and parses it only when present; a stored
// (0, 0) and a missing key therefore read the same.
void encodeRange_forKey(ns::KeyedArchiver& self, ns::Range range, const ns::String& key) {
    self.encodeObject_forKey(ns::Id(ns::StringFromRange(range)), key);
}

ns::Range decodeRangeForKey(ns::KeyedUnarchiver& self, const ns::String& key) {
    auto text = self.decodeStringForKey(key);
    return text ? ns::RangeFromString(*text) : ns::MakeRange(0, 0);
}

std::optional<ns::String> decodeStringForKey(ns::KeyedUnarchiver& self, const ns::String& key) {
    return self.decodeStringForKey(key);
}

ns::AttributedStringPtr decodeAttributedStringForKey(ns::KeyedUnarchiver& self, const ns::String& key) {
    // Both class names are listed because an archived mutable string can carry its own class name.
    return self.decodeObjectOfClasses_forKey({u"NSAttributedString", u"NSMutableAttributedString"}, key)
        .objectAs<ns::AttributedString>();
}

std::optional<ns::Array> decodeArrayForKey(ns::KeyedUnarchiver& self, const ns::String& key) {
    return self.decodeArrayForKey(key);
}

}  // namespace NSCoder_NYXAdditions
