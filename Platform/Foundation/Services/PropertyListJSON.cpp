/*
 * Converts Id trees to JSON text and back, with an nlohmann json tree as the middle step. Writing
 * runs toJSON, sizes the output with dumpedSize, then hands the tree to the serializer. Reading
 * parses the text, then fromJSON and dictionaryFromJSON call each other down the tree. An empty
 * optional from a nested value is passed straight up, so a caller gets the whole value or nothing.
 * The one-key tag objects that toJSON writes must stay in step with the ones fromJSON recognises.
 */
#include "Platform/Foundation/Services/PropertyListJSON.hpp"

#include <nlohmann/json.hpp>

namespace ns {

using json = nlohmann::json;

namespace {

// The root counts as depth 0, so a value at depth 512 is still read and one at 513 fails the whole
// text. The limit bounds the recursion of fromJSON on deeply nested input.
constexpr int kMaxDepth = 512;
const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Each group of three bytes becomes four characters, and a short last group is filled up with "=".
// The single byte 0x4D gives the chunk 0x4D0000, whose top two sextets are 19 and 16, hence
// "TQ==".
std::string base64Encode(const Data& data) {
    const auto& bytes = data.vector();
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const std::uint32_t chunk = (bytes[i] << 16) | (i + 1 < bytes.size() ? bytes[i + 1] << 8 : 0) |
                                    (i + 2 < bytes.size() ? bytes[i + 2] : 0);
        out += kBase64[(chunk >> 18) & 63];
        out += kBase64[(chunk >> 12) & 63];
        out += i + 1 < bytes.size() ? kBase64[(chunk >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? kBase64[chunk & 63] : '=';
    }
    return out;
}

// Strict reading: the length must be a multiple of four, and line breaks or other characters
// outside the alphabet are refused. Empty text gives empty data.
std::optional<Data> base64Decode(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::vector<std::uint8_t> bytes;
    std::uint32_t chunk = 0;
    int bits = 0;
    size_t padding = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '=') {
            // Padding may stand only in the last two places: "TQ==" passes, "T===" does not.
            if (i + 2 < text.size()) return std::nullopt;
            ++padding;
            continue;
        }
        // A character after padding, as in "TQ=A", makes the text invalid.
        if (padding) return std::nullopt;
        // The length 64 keeps the array's terminating NUL out of the search, so a NUL in the text
        // is not taken for a digit.
        const char* found = std::char_traits<char>::find(kBase64, 64, c);
        if (!found) return std::nullopt;
        chunk = (chunk << 6) | static_cast<std::uint32_t>(found - kBase64);
        bits += 6;
        // At most one byte is ready after each character. For "TQ==" the chunk is 19 * 64 + 16 =
        // 1232 with 12 bits; shifting by the 4 left over gives 77, and those 4 bits are dropped.
        // Older bits in the chunk vanish in the cast to a byte.
        if (bits >= 8) {
            bits -= 8;
            bytes.push_back(static_cast<std::uint8_t>(chunk >> bits));
        }
    }
    return Data(std::move(bytes));
}

// One "$" key is enough, whatever the number of entries. Without the wrapper, a plain dictionary
// with the single key "$date" would be read back as a date.
bool needsWrapping(const Dictionary& dictionary) {
    for (const auto& entry : dictionary) {
        if (entry.first.hasPrefix("$")) return true;
    }
    return false;
}

// Recursive and all or nothing: one Object at any depth empties the result for the whole tree.
std::optional<json> toJSON(const Id& value) {
    switch (value.kind()) {
    case Id::Kind::Nil: return json(nullptr);
    case Id::Kind::Bool: return json(value.boolValue());
    case Id::Kind::Int64: return json(value.integerValue());
    case Id::Kind::UInt64: return json(value.unsignedIntegerValue());
    case Id::Kind::Double: return json(value.doubleValue());
    case Id::Kind::String: return json(value.string()->UTF8String());
    // The doubled braces make nlohmann build an object with one member, not an array of two
    // strings.
    case Id::Kind::Data: return json{{"$data", base64Encode(*value.data())}};
    case Id::Kind::Date: return json{{"$date", value.date()->timeIntervalSinceReferenceDate()}};
    case Id::Kind::Array: {
        json out = json::array();
        for (const Id& item : *value.array()) {
            auto converted = toJSON(item);
            if (!converted) return std::nullopt;
            out.push_back(std::move(*converted));
        }
        return out;
    }
    case Id::Kind::Dictionary: {
        json out = json::object();
        for (const auto& [key, item] : *value.dictionary()) {
            auto converted = toJSON(item);
            if (!converted) return std::nullopt;
            out[key.UTF8String()] = std::move(*converted);
        }
        // Only this level is wrapped; nested dictionaries have already decided for themselves in
        // their own toJSON call.
        if (needsWrapping(*value.dictionary())) return json{{"$dict", std::move(out)}};
        return out;
    }
    case Id::Kind::Object: return std::nullopt;
    }
    return std::nullopt;
}

// The bytes a string takes in the dumped text, escapes included.
std::size_t dumpedStringSize(const std::string& text) {
    std::size_t size = 2;
    for (unsigned char c : text) {
        if (c == '"' || c == '\\' || c == '\b' || c == '\f' || c == '\n' || c == '\r' || c == '\t') size += 2;
        else if (c < 0x20) size += 6;
        else size += 1;
    }
    return size;
}

// About the length of the dumped text (a little more where layout adds
// spaces): the text is written into room made once, not grown by doubling
// while a long string (a document's text) is appended to it.
std::size_t dumpedSize(const json& value, std::size_t depth) {
    // Room per element for brackets, commas, colons and line breaks; the 2 * depth terms stand for
    // the indentation of pretty output. With 32 for each number, [1,2] at depth 0 is put at 8 + 2
    // * (8 + 2 + 32) = 92.
    constexpr std::size_t cElement = 8;
    switch (value.type()) {
    case json::value_t::string: return dumpedStringSize(value.get_ref<const std::string&>());
    case json::value_t::array: {
        std::size_t size = cElement + 2 * depth;
        for (const json& item : value) size += cElement + 2 * (depth + 1) + dumpedSize(item, depth + 1);
        return size;
    }
    case json::value_t::object: {
        std::size_t size = cElement + 2 * depth;
        for (const auto& [key, item] : value.items())
            size += cElement + 2 * (depth + 1) + dumpedStringSize(key) + dumpedSize(item, depth + 1);
        return size;
    }
    default: return 32;
    }
}

// Must refuse the same kinds as toJSON, or isPropertyList would promise a conversion that then
// fails.
bool holdsOnlyPropertyListValues(const Id& value) {
    switch (value.kind()) {
    case Id::Kind::Object: return false;
    case Id::Kind::Array:
        for (const Id& item : *value.array())
            if (!holdsOnlyPropertyListValues(item)) return false;
        return true;
    case Id::Kind::Dictionary:
        for (const auto& [key, item] : *value.dictionary())
            if (!holdsOnlyPropertyListValues(item)) return false;
        return true;
    default: return true;
    }
}

std::optional<Id> fromJSON(const json& value, int depth);

// Reads the entries without looking for a tag at this level, which is how the content of "$dict"
// keeps its "$" keys. The depth passed in is that of the object itself; its items lie one deeper.
std::optional<Id> dictionaryFromJSON(const json& value, int depth) {
    Dictionary entries;
    for (const auto& [key, item] : value.items()) {
        auto converted = fromJSON(item, depth + 1);
        if (!converted) return std::nullopt;
        entries.setObject_forKey(*converted, String(key));
    }
    return Id(std::move(entries));
}

std::optional<Id> fromJSON(const json& value, int depth) {
    if (depth > kMaxDepth) return std::nullopt;
    switch (value.type()) {
    case json::value_t::null: return Id();
    case json::value_t::boolean: return Id(value.get<bool>());
    case json::value_t::number_integer: return Id(value.get<std::int64_t>());
    case json::value_t::number_unsigned: {
        // Small unsigned numbers read back as the signed numbers they were written from.
        const auto number = value.get<std::uint64_t>();
        // The parser reports 5 as unsigned, yet it comes back as an Integer; 9223372036854775808,
        // one above INT64_MAX, stays a UInteger.
        if (number <= static_cast<std::uint64_t>(INT64_MAX)) return Id(static_cast<Integer>(number));
        return Id(static_cast<UInteger>(number));
    }
    case json::value_t::number_float: return Id(value.get<double>());
    case json::value_t::string: return Id(String(value.get_ref<const std::string&>()));
    case json::value_t::array: {
        Array items;
        for (const json& item : value) {
            auto converted = fromJSON(item, depth + 1);
            if (!converted) return std::nullopt;
            items.push_back(std::move(*converted));
        }
        return Id(std::move(items));
    }
    case json::value_t::object: {
        // Tags are always written as the sole member, so an object with "$data" beside other keys
        // is read as an ordinary dictionary. So is a sole key that matches none of the three tags.
        if (value.size() == 1) {
            const auto only = value.begin();  // the iterator owns what key() refers to
            const std::string& key = only.key();
            const json& inner = only.value();
            if (key == "$data") {
                if (!inner.is_string()) return std::nullopt;
                auto data = base64Decode(inner.get_ref<const std::string&>());
                return data ? std::optional<Id>(Id(std::move(*data))) : std::nullopt;
            }
            if (key == "$date") {
                // Whole numbers are accepted as well as fractions.
                if (!inner.is_number()) return std::nullopt;
                return Id(Date::dateWithTimeIntervalSinceReferenceDate(inner.get<double>()));
            }
            if (key == "$dict") {
                if (!inner.is_object()) return std::nullopt;
                // The wrapper uses up one level of the depth limit.
                return dictionaryFromJSON(inner, depth + 1);
            }
        }
        return dictionaryFromJSON(value, depth);
    }
    default: return std::nullopt;
    }
}

}  // namespace

// What toJSON accepts, asked without converting: the check of a long text is not a copy of it.
bool isPropertyList(const Id& value) { return holdsOnlyPropertyListValues(value); }

std::optional<std::string> JSONTextFromPropertyList(const Id& value, bool pretty) {
    auto converted = toJSON(value);
    if (!converted) return std::nullopt;
    // As json::dump writes it, into room reserved for the whole text.
    std::string out;
    out.reserve(dumpedSize(*converted, 0));
    // The replace handler puts U+FFFD in place of invalid UTF-8, where the default handler would
    // throw.
    nlohmann::detail::serializer<json> writer(nlohmann::detail::output_adapter<char, std::string>(out), ' ',
                                              json::error_handler_t::replace);
    writer.dump(*converted, pretty, false, pretty ? 2u : 0u);
    return out;
}

std::optional<Id> propertyListFromJSONText(std::string_view text) {
    // With exceptions switched off, malformed text yields a discarded value, which the next line
    // tests.
    json parsed = json::parse(text, nullptr, false);
    if (parsed.is_discarded()) return std::nullopt;
    return fromJSON(parsed, 0);
}

}  // namespace ns
