// Feeds arbitrary bytes to the settings schema reader. Nothing may crash; a
// schema either reads, with every row's key usable (groups may have none),
// its value lists as long as its titles and its pane files plain names, or
// fails with an error of the schema's domain.
#include "Platform/Settings/SettingsSchema.hpp"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    ns::ErrorPtr error;
    auto schema = ui::SettingsSchema::schemaWithJSONText(bytes, &error);
    if (!schema) {
        if (!error || error->domain() != ui::SettingsSchemaErrorDomain) std::abort();
        return 0;
    }
    if (schema->specifiers().size() > ui::SettingsSchema::cMaximumRowCount) std::abort();
    for (const auto& row : schema->specifiers()) {
        if (!row.isGroup() && !ui::SettingsSchema::isValidKey(row.key)) std::abort();
        if (row.titles.size() != row.values.size()) std::abort();
        if ((row.type == ui::SettingsRowType::ChildPane || row.type == ui::SettingsRowType::WebPage) &&
            (row.file.length() == 0 || row.file.containsString(u"/")))
            std::abort();
    }
    return 0;
}
