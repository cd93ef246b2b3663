// Reading and checking a settings schema.
#include "Platform/Settings/SettingsSchema.hpp"

#include "Platform/Foundation/Services/PropertyListJSON.hpp"

#include <fstream>
#include <sstream>

namespace ui {

namespace {

struct RowTypeName {
    const char* name;
    SettingsRowType type;
};

// The spellings a schema may use for "type", compared with case. A new SettingsRowType needs an
// entry here, or readRow refuses its rows as unknown.
const RowTypeName kRowTypes[] = {
    {"group", SettingsRowType::Group},         {"toggle", SettingsRowType::Toggle},
    {"multiValue", SettingsRowType::MultiValue}, {"titleValue", SettingsRowType::TitleValue},
    {"textField", SettingsRowType::TextField}, {"slider", SettingsRowType::Slider},
    {"childPane", SettingsRowType::ChildPane}, {"webPage", SettingsRowType::WebPage},
    {"button", SettingsRowType::Button},
};

ns::ErrorPtr schemaError(SettingsSchemaErrorCode code, const ns::String& message) {
    return ns::Error::errorWithDomain_code_message(SettingsSchemaErrorDomain, code, message);
}

// A file name without folders, so a schema never makes the screen read outside its folder.
bool isPlainFileName(const ns::String& name) {
    // The two dot names contain no separator, so the loop below would let them through; they have
    // to be refused by name.
    if (name.length() == 0 || name.length() > 255 || name == ns::String(u".") || name == ns::String(u"..")) return false;
    for (ns::Integer i = 0; i < name.length(); ++i) {
        auto unit = name.characterAtIndex(i);
        // Both slash directions count as separators, so "a/b" and "a\b" are refused alike.
        if (unit == u'/' || unit == u'\\' || unit < 0x20 || unit == 0x7f) return false;
    }
    return true;
}

// Tells a missing field from one of the wrong type: both return nullopt, but only the second
// raises the flag. The flag is never lowered here, so a caller can read several fields and check
// once.
std::optional<ns::String> optionalString(const ns::Dictionary& row, const char* field, bool* wrongType) {
    auto value = row.objectForKey(field);
    if (value.isNil()) return std::nullopt;
    if (!value.string()) {
        *wrongType = true;
        return std::nullopt;
    }
    return *value.string();
}

bool isScalar(const ns::Id& value) { return value.isNumber() || value.string() != nullptr; }

// Checks one row; answers the reason it is refused, or nil.
std::optional<std::string> readRow(const ns::Id& item, SettingsSpecifier& row) {
    const auto* fields = item.dictionary();
    if (!fields) return "is no object";
    bool wrongType = false;
    auto typeName = optionalString(*fields, "type", &wrongType);
    // A "type" that is present but no text also ends here, since optionalString returns nullopt
    // for it too.
    if (!typeName) return "has no \"type\"";
    bool known = false;
    for (const auto& entry : kRowTypes) {
        if (*typeName == ns::String(entry.name)) {
            row.type = entry.type;
            known = true;
        }
    }
    if (!known) return "has the unknown type \"" + typeName->UTF8String() + "\"";
    row.key = optionalString(*fields, "key", &wrongType).value_or(ns::String());
    row.title = optionalString(*fields, "title", &wrongType).value_or(ns::String());
    row.file = optionalString(*fields, "file", &wrongType).value_or(ns::String());
    // One check covers the three reads above. Without it, a numeric "title" would pass as an empty
    // one.
    if (wrongType) return "has a key, title or file that is no text";
    // Every row except a group must have a key. A group may go without, but a key it does give has
    // to meet the same rules, which the next check sees to.
    if (!row.isGroup() && !SettingsSchema::isValidKey(row.key)) return "has no usable \"key\"";
    if (row.isGroup() && row.key.length() > 0 && !SettingsSchema::isValidKey(row.key)) return "has an unusable \"key\"";
    row.defaultValue = fields->objectForKey("default");
    if (!row.defaultValue.isNil() && !isScalar(row.defaultValue)) return "has a \"default\" that is no number or text";
    if (row.type == SettingsRowType::ChildPane || row.type == SettingsRowType::WebPage) {
        // A missing "file" has become an empty string by now, and isPlainFileName refuses that as
        // well. For other row types the text is kept unchecked.
        if (!isPlainFileName(row.file)) return "needs a plain file name in \"file\"";
    }
    if (row.type == SettingsRowType::Slider) {
        auto minimum = fields->objectForKey("min");
        auto maximum = fields->objectForKey("max");
        if (!minimum.isNumber() || !maximum.isNumber()) return "needs numbers \"min\" and \"max\"";
        row.minimumValue = minimum.doubleValue();
        row.maximumValue = maximum.doubleValue();
        // Equal bounds are allowed: 0 to 4 and 4 to 4 pass, 4 to 0 does not. The negated form also
        // refuses NaN, for which every ordered comparison is false.
        if (!(row.minimumValue <= row.maximumValue)) return "has \"min\" above \"max\"";
    }
    if (row.type == SettingsRowType::MultiValue) {
        const auto* titles = fields->objectForKey("titles").array();
        const auto* values = fields->objectForKey("values").array();
        // Checking only the titles for emptiness is enough, because the next check demands equal
        // sizes.
        if (!titles || !values || titles->empty()) return "needs the arrays \"titles\" and \"values\"";
        if (titles->size() != values->size()) return "has not as many titles as values";
        if (values->size() > SettingsSchema::cMaximumValueCount) return "has too many values";
        // Titles and values are appended in pairs, so an index from indexOfValue also picks the
        // matching title.
        for (std::size_t i = 0; i < titles->size(); ++i) {
            if (!(*titles)[i].string() || !isScalar((*values)[i])) return "has a title that is no text or a value that is no number or text";
            row.titles.push_back(*(*titles)[i].string());
            row.values.push_back((*values)[i]);
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::size_t> SettingsSpecifier::indexOfValue(const ns::Id& value) const {
    for (std::size_t i = 0; i < values.size(); ++i) {
        // Numbers compare by value, so a stored 3 matches a schema 3 whatever their kinds.
        const auto& candidate = values[i];
        // The conditional covers the whole comparison: two numbers are compared as doubles, any
        // other pairing with the plain equality of ns::Id. If a value is listed twice, the first
        // index is returned.
        if (candidate.isNumber() && value.isNumber() ? candidate.doubleValue() == value.doubleValue() : candidate == value) return i;
    }
    return std::nullopt;
}

bool SettingsSchema::isValidKey(const ns::String& key) {
    // The length is known to be non-zero here and is cast to match the unsigned limit. A key of
    // 256 units passes, one of 257 does not.
    if (key.length() == 0 || static_cast<std::size_t>(key.length()) > cMaximumKeyLength) return false;
    for (ns::Integer i = 0; i < key.length(); ++i) {
        auto unit = key.characterAtIndex(i);
        // Two control ranges are refused: below 0x20, and 0x7f up to 0x9f. A space (0x20) is
        // allowed.
        if (unit < 0x20 || (unit >= 0x7f && unit < 0xa0)) return false;
    }
    return true;
}

std::shared_ptr<SettingsSchema> SettingsSchema::schemaWithJSONText(std::string_view text, ns::ErrorPtr* error) {
    // Gives each refusal the same shape: the error is written only if the caller wants one, and
    // the result is null.
    auto fail = [error](SettingsSchemaErrorCode code, const std::string& message) -> std::shared_ptr<SettingsSchema> {
        if (error) *error = schemaError(code, ns::String(message));
        return nullptr;
    };
    // The size is checked before parsing, so an oversized text costs no parser memory. Exactly
    // 1048576 bytes still pass.
    if (text.size() > cMaximumFileSize) return fail(SettingsSchemaUnreadableError, "the schema is larger than 1 MiB");
    auto parsed = ns::propertyListFromJSONText(text);
    if (!parsed) return fail(SettingsSchemaUnreadableError, "the schema is no JSON");
    const auto* top = parsed->dictionary();
    if (!top) return fail(SettingsSchemaInvalidError, "the schema is no JSON object");
    auto schema = std::make_shared<SettingsSchema>();
    bool wrongType = false;
    schema->title_ = optionalString(*top, "title", &wrongType).value_or(ns::String());
    // "Root" applies only when the field is absent. An empty "strings" stays empty and is refused
    // by the file name check that follows.
    schema->stringsTable_ = optionalString(*top, "strings", &wrongType).value_or(ns::String(u"Root"));
    if (wrongType || !isPlainFileName(schema->stringsTable_)) return fail(SettingsSchemaInvalidError, "the schema's title or strings table is unusable");
    const auto* rows = top->objectForKey("rows").array();
    if (!rows) return fail(SettingsSchemaInvalidError, "the schema has no \"rows\" array");
    if (rows->size() > cMaximumRowCount) return fail(SettingsSchemaInvalidError, "the schema has more than 2000 rows");
    for (std::size_t i = 0; i < rows->size(); ++i) {
        SettingsSpecifier row;
        // The first bad row ends the reading and the half-filled schema is dropped, so callers
        // never see part of one. Rows are counted from 1 in the message: a second row without a
        // type reads: row 2 has no "type".
        if (auto reason = readRow((*rows)[i], row)) return fail(SettingsSchemaInvalidError, "row " + std::to_string(i + 1) + " " + *reason);
        schema->specifiers_.push_back(std::move(row));
    }
    return schema;
}

std::shared_ptr<SettingsSchema> SettingsSchema::schemaNamed_inFolder(const ns::String& name, const ns::String& folder,
                                                                     ns::ErrorPtr* error) {
    // The name is checked before it becomes part of a path, so one like "../Other" never reaches
    // the file system.
    if (!isPlainFileName(name)) {
        if (error) *error = schemaError(SettingsSchemaUnreadableError, u"the schema name is no plain file name");
        return nullptr;
    }
    const std::string path = folder.stringByAppendingPathComponent(name).UTF8String() + ".json";
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        if (error) *error = schemaError(SettingsSchemaUnreadableError, ns::String("the schema " + name.UTF8String() + ".json cannot be read"));
        return nullptr;
    }
    // One byte more than the limit is requested on purpose. A longer file then fills all 1048577
    // bytes and schemaWithJSONText refuses it by size; with a buffer of exactly the limit, its
    // cut-off beginning would pass that check.
    std::string text(cMaximumFileSize + 1, '\0');
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    // Cuts the buffer to the bytes really read; otherwise a short file would be followed by zero
    // bytes when parsed.
    text.resize(static_cast<std::size_t>(file.gcount()));
    return schemaWithJSONText(text, error);
}

// The pointer refers into the schema's own vector, so it is valid only while the schema lives.
// Duplicate keys are not refused on reading, and the later row is then out of reach here. An empty
// key finds the first group without a key, if there is one.
const SettingsSpecifier* SettingsSchema::specifierForKey(const ns::String& key) const {
    for (const auto& row : specifiers_) {
        if (row.key == key) return &row;
    }
    return nullptr;
}

}  // namespace ui
