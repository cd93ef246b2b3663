// The settings schema: the rows of one settings screen as a JSON resource,
// read once and checked whole, so a malformed file fails the build's
// resource test instead of the app at run time.
//
// A schema file (JSON object):
//   {"title": "VLN_Settings_Title", "strings": "Root",
//    "rows": [{"type": "group",      "key": "VLN_Settings_Pass_GroupOn", "title": "…"},
//             {"type": "toggle",     "key": "VLN_Settings_Spotlight", "title": "…", "default": true},
//             {"type": "multiValue", "key": "VLN_Settings_ColorTheme", "title": "…", "default": 3,
//              "titles": ["…", "…"], "values": [0, 3]},
//             {"type": "titleValue", "key": "VLN_Settings_ActualVersion", "title": "…"},
//             {"type": "textField",  "key": "…", "title": "…", "default": ""},
//             {"type": "slider",     "key": "…", "default": 0, "min": 0, "max": 4},
//             {"type": "childPane",  "key": "VLN_Settings_Passcode", "title": "…", "file": "Passcode"},
//             {"type": "webPage",    "key": "…", "title": "…", "file": "VLN_Settings_Help"},
//             {"type": "button",     "key": "VLN_Settings_Pass_TurnOn", "title": "…"}]}
// Titles are keys of the string table named by "strings" ("<language>.lproj/<strings>.json"
// of the schema's bundle). A group starts a section; the rows up to the next
// group belong to it.
#pragma once

#include "Platform/Foundation/Values/Error.hpp"
#include "Platform/Foundation/Values/Id.hpp"

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace ui {

inline const ns::String SettingsSchemaErrorDomain = u"SettingsSchemaErrorDomain";
enum SettingsSchemaErrorCode : ns::Integer {
    SettingsSchemaUnreadableError = 1,  // no file, too large, or no JSON
    SettingsSchemaInvalidError = 2,     // a row or field of the wrong shape; the message names the row
};

enum class SettingsRowType { Group, Toggle, MultiValue, TitleValue, TextField, Slider, ChildPane, WebPage, Button };

struct SettingsSpecifier {
    SettingsRowType type = SettingsRowType::Group;
    ns::String key;
    ns::String title;
    ns::Id defaultValue;            // nil when the row gives none
    std::vector<ns::String> titles;  // multi-value: one title per value
    ns::Array values;
    double minimumValue = 0;         // slider
    double maximumValue = 1;
    ns::String file;                 // child pane: schema file name; web page: page file name

    bool isGroup() const { return type == SettingsRowType::Group; }
    // The index of the value in `values`; nil when it is none of them.
    std::optional<std::size_t> indexOfValue(const ns::Id& value) const;
};

class SettingsSchema {
public:
    // Limits of a schema resource; anything past them is refused, since a
    // settings screen never needs more and a damaged file must not use up memory.
    static constexpr std::size_t cMaximumFileSize = 1 << 20;
    static constexpr std::size_t cMaximumRowCount = 2000;
    static constexpr std::size_t cMaximumValueCount = 1000;
    // Longest key; keys never hold control characters.
    static constexpr std::size_t cMaximumKeyLength = 256;

    // Nil and an error record naming the first fault for text that is no schema.
    static std::shared_ptr<SettingsSchema> schemaWithJSONText(std::string_view text, ns::ErrorPtr* error);
    // "<folder>/<name>.json"; the name must be a plain file name.
    static std::shared_ptr<SettingsSchema> schemaNamed_inFolder(const ns::String& name, const ns::String& folder,
                                                                ns::ErrorPtr* error);

    const ns::String& title() const { return title_; }
    const ns::String& stringsTable() const { return stringsTable_; }
    const std::vector<SettingsSpecifier>& specifiers() const { return specifiers_; }
    // The first row with the key; null when none has it.
    const SettingsSpecifier* specifierForKey(const ns::String& key) const;

    // Whether a key may name a setting: 1 to 256 characters, none of them a control character.
    static bool isValidKey(const ns::String& key);

private:
    ns::String title_;
    ns::String stringsTable_ = u"Root";
    std::vector<SettingsSpecifier> specifiers_;
};

}  // namespace ui
