// Values, their platform-like equality and their descriptions.
#include "Platform/Foundation/Values/Id.hpp"

#include "Platform/Foundation/Values/Exception.hpp"
#include "Platform/Foundation/Values/Format.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace ns {

// Implements the number readings, equality and descriptions of Id, and the Array and Dictionary
// methods built on them. The readings switch on kind(), which is the index of the variant's active
// alternative, so the Kind enum and the variant must keep their types in the same order. Equality
// and descriptions recurse through containers by calling back into Id for the elements. A
// container's own description wraps a copy of itself in an Id to reach that same code. Integers
// are printed by the format engine, which in turn uses Id to describe arguments.
Id::Id(Array value) : value_(std::make_shared<const Array>(std::move(value))) {}
// The container is moved into shared const storage, so copying an Id shares it instead of copying
// its elements.
Id::Id(Dictionary value) : value_(std::make_shared<const Dictionary>(std::move(value))) {}

// The pointer is borrowed: it stays valid only while some Id still holds this container.
const Array* Id::array() const {
    auto p = std::get_if<std::shared_ptr<const Array>>(&value_);
    return p ? p->get() : nullptr;
}

const Dictionary* Id::dictionary() const {
    auto p = std::get_if<std::shared_ptr<const Dictionary>>(&value_);
    return p ? p->get() : nullptr;
}

ObjectPtr Id::object() const {
    auto p = std::get_if<ObjectPtr>(&value_);
    return p ? *p : nullptr;
}

bool Id::boolValue() const {
    switch (kind()) {
    case Kind::Bool: return std::get<bool>(value_);
    case Kind::Int64: return std::get<Integer>(value_) != 0;
    case Kind::UInt64: return std::get<UInteger>(value_) != 0;
    // NaN reads as true, since it compares unequal to 0.0.
    case Kind::Double: return std::get<double>(value_) != 0.0;
    case Kind::String: return std::get<String>(value_).boolValue();
    default: return false;
    }
}

Integer Id::integerValue() const {
    switch (kind()) {
    case Kind::Bool: return std::get<bool>(value_) ? 1 : 0;
    case Kind::Int64: return std::get<Integer>(value_);
    // Values above the signed maximum wrap: 18446744073709551615 reads as -1.
    case Kind::UInt64: return static_cast<Integer>(std::get<UInteger>(value_));
    case Kind::Double: {
        double d = std::get<double>(value_);
        // NaN must be caught first, as it fails both comparisons below and would reach the cast.
        if (std::isnan(d)) return 0;
        // The bound is 2^63, the first double too large for Integer. Casting a double outside the
        // range is undefined, so both ends are clamped.
        if (d >= 9.2233720368547758e18) return std::numeric_limits<Integer>::max();
        if (d <= -9.2233720368547758e18) return std::numeric_limits<Integer>::min();
        return static_cast<Integer>(d);
    }
    case Kind::String: return std::get<String>(value_).integerValue();
    default: return 0;
    }
}

UInteger Id::unsignedIntegerValue() const {
    if (kind() == Kind::UInt64) return std::get<UInteger>(value_);
    if (kind() == Kind::Double) {
        double d = std::get<double>(value_);
        // Negative doubles give 0, whereas a negative Int64 wraps in the cast below: -1 gives
        // 18446744073709551615.
        return d <= 0 || std::isnan(d) ? 0 : static_cast<UInteger>(d);
    }
    return static_cast<UInteger>(integerValue());
}

// 64-bit integers beyond 2^53 may be rounded here.
double Id::doubleValue() const {
    switch (kind()) {
    case Kind::Bool: return std::get<bool>(value_) ? 1.0 : 0.0;
    case Kind::Int64: return static_cast<double>(std::get<Integer>(value_));
    case Kind::UInt64: return static_cast<double>(std::get<UInteger>(value_));
    case Kind::Double: return std::get<double>(value_);
    case Kind::String: return std::get<String>(value_).doubleValue();
    default: return 0.0;
    }
}

namespace {

// Numbers compare by value: integers exactly, anything with a double as doubles.
bool numbersEqual(const Id& a, const Id& b) {
    using K = Id::Kind;
    // Because of that rounding, the integer 9007199254740993 equals the double 9007199254740992.0.
    // NaN equals nothing, not even itself.
    if (a.kind() == K::Double || b.kind() == K::Double) return a.doubleValue() == b.doubleValue();
    // The signs are compared first because the last step compares unsigned: without this, -1 would
    // equal 18446744073709551615.
    bool aNegative = a.kind() == K::Int64 && a.integerValue() < 0;
    bool bNegative = b.kind() == K::Int64 && b.integerValue() < 0;
    if (aNegative != bNegative) return false;
    return a.unsignedIntegerValue() == b.unsignedIntegerValue();
}

String numberDescription(double value) {
    if (std::isnan(value)) return String("nan");
    if (std::isinf(value)) return String(value > 0 ? "inf" : "-inf");
    char buffer[64];
    // Gives the shortest text that reads back as the same double, so 0.1 prints as "0.1" and 1.0
    // as "1". No NUL is written, hence the length taken from result.ptr.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return String(std::string_view(buffer, static_cast<size_t>(result.ptr - buffer)));
}

// Strings inside array and dictionary descriptions are quoted unless they are
// plain words, and non-ASCII characters are written as \Uxxxx, as the
// platform's property-list style descriptions do.
String quotedIfNeeded(const String& s) {
    // An empty string starts as not plain and so prints as a pair of quotes.
    bool plain = !s.isEmpty();
    for (char16_t c : s.view()) {
        bool ok = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' ||
                  c == u'$' || c == u'.' || c == u':' || c == u'/';
        if (!ok) {
            plain = false;
            break;
        }
    }
    if (plain) return s;
    std::string out = "\"";
    for (char16_t c : s.view()) {
        if (c == u'"') out += "\\\"";
        else if (c == u'\\') out += "\\\\";
        else if (c == u'\n') out += "\\n";
        else if (c == u'\t') out += "\\t";
        else if (c < 0x20 || c >= 0x7F) {
            // Room for the backslash, the U, four hex digits and the NUL. A character above U+FFFF
            // is two units and gives two such escapes.
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\U%04x", static_cast<unsigned>(c));
            out += buffer;
        } else {
            // Only 0x20 to 0x7E get here, so the cast to char loses nothing.
            out += static_cast<char>(c);
        }
    }
    out += "\"";
    return String(out);
}

std::u16string indentation(int level) { return std::u16string(static_cast<size_t>(level) * 4, u' '); }

String nestedDescription(const Id& value, int level) {
    // Strings are caught here because descriptionWithIndent returns them raw, as a top-level "%@"
    // needs.
    if (value.string()) return quotedIfNeeded(*value.string());
    return value.descriptionWithIndent(level);
}

}  // namespace

bool Id::isEqual(const Id& other) const {
    // Must come before the kind check, or true, 1 and 1.0 would differ.
    if (isNumber() && other.isNumber()) return numbersEqual(*this, other);
    if (kind() != other.kind()) return false;
    switch (kind()) {
    case Kind::Nil: return true;
    case Kind::String: return *string() == *other.string();
    case Kind::Data: return *data() == *other.data();
    case Kind::Date: return *date() == *other.date();
    case Kind::Array: {
        const Array& a = *array();
        const Array& b = *other.array();
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (!a[i].isEqual(b[i])) return false;
        return true;
    }
    case Kind::Dictionary: return dictionary()->isEqualToDictionary(*other.dictionary());
    case Kind::Object: {
        auto a = object();
        auto b = other.object();
        // The same object is equal without asking it. Neither pointer is null, because the
        // constructor turns a null pointer into nil.
        return a == b || a->isEqual(*b);
    }
    default: return false;
    }
}

String Id::description() const { return descriptionWithIndent(0); }

String Id::descriptionWithIndent(int level) const {
    switch (kind()) {
    case Kind::Nil: return String("(null)");
    case Kind::Bool: return String(std::get<bool>(value_) ? "1" : "0");
    // The "l" matters: "%d" would cut the value to 32 bits. The formatter reads an Integer
    // directly, so this does not loop back here.
    case Kind::Int64: return stringWithFormat("%ld", std::get<Integer>(value_));
    case Kind::UInt64: return stringWithFormat("%lu", std::get<UInteger>(value_));
    case Kind::Double: return numberDescription(std::get<double>(value_));
    case Kind::String: return *string();
    case Kind::Data: return data()->description();
    case Kind::Date: return date()->description();
    case Kind::Array: {
        std::u16string out = indentation(level) + u"(";
        const Array& items = *array();
        for (size_t i = 0; i < items.size(); ++i) {
            // A nested container indents its own opening bracket on top of this indentation. In an
            // array within an array the inner "(" follows 8 spaces, its items also 8, and its ")"
            // only 4.
            out += u"\n" + indentation(level + 1) + nestedDescription(items[i], level + 1).utf16();
            // Commas go between items only, while a dictionary ends each entry with a semicolon.
            if (i + 1 < items.size()) out += u",";
        }
        out += u"\n" + indentation(level) + u")";
        return String(out);
    }
    case Kind::Dictionary: {
        std::u16string out = indentation(level) + u"{";
        // The map iterates in key order, so equal key sets print in the same order.
        for (const auto& [key, value] : *dictionary()) {
            out += u"\n" + indentation(level + 1) + quotedIfNeeded(key).utf16() + u" = " +
                   nestedDescription(value, level + 1).utf16() + u";";
        }
        out += u"\n" + indentation(level) + u"}";
        return String(out);
    }
    // Objects are not told the level, so their text is inserted as it is.
    case Kind::Object: return object()->description();
    }
    return String();
}

const Id& Array::objectAtIndex(Integer index) const {
    // Tested while still signed, before the cast to size_t would turn -1 into a huge index. For an
    // empty array the message ends in "[0 .. -1]".
    if (index < 0 || index >= count()) {
        Exception::raise(NSRangeException,
                         stringWithFormat("*** -[NSArray objectAtIndex:]: index %ld beyond bounds [0 .. %ld]", index,
                                          count() - 1));
    }
    return (*this)[static_cast<size_t>(index)];
}

// Finds the first element equal by value, so searching for 1 also matches true or 1.0.
Integer Array::indexOfObject(const Id& value) const {
    for (size_t i = 0; i < size(); ++i)
        if ((*this)[i].isEqual(value)) return static_cast<Integer>(i);
    return NotFound;
}

String Array::description() const { return Id(*this).description(); }

Id Dictionary::objectForKey(const String& key) const {
    auto it = find(key);
    // Returns a copy. A nil stored through the map's own methods looks the same as a missing key.
    return it == end() ? Id() : it->second;
}

// Keys come out in sorted order.
std::vector<String> Dictionary::allKeys() const {
    std::vector<String> keys;
    keys.reserve(size());
    for (const auto& entry : *this) keys.push_back(entry.first);
    return keys;
}

String Dictionary::description() const { return Id(*this).description(); }

bool Dictionary::isEqualToDictionary(const Dictionary& other) const {
    // With equal sizes and unique keys, looking up this side's keys in the other is enough; no
    // second pass is needed.
    if (size() != other.size()) return false;
    for (const auto& [key, value] : *this) {
        auto it = other.find(key);
        if (it == other.end() || !value.isEqual(it->second)) return false;
    }
    return true;
}

}  // namespace ns
