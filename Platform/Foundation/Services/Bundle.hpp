// Bundles: a folder of resources with an info dictionary ("Info.json") and
// localisation tables, one JSON object of key -> text per table and language
// ("<language>.lproj/<Table>.json"). The main table is "Localizable".
#pragma once

#include "Platform/Foundation/Values/Id.hpp"

#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

namespace ns {

class Bundle;
using BundlePtr = std::shared_ptr<Bundle>;

class Bundle final : public Object {
public:
    // The app's resources: the folder given with setMainBundlePath, else
    // $VELMORA_BUNDLE, else "Resources" beside the running program.
    static BundlePtr mainBundle();
    static void setMainBundlePath(const String& path);
    // Nil when no folder exists at the path.
    static BundlePtr bundleWithPath(const String& path);

    // The user's language order, most wanted first ("de-DE", "en"). Read
    // from $LANGUAGE / $LC_ALL / $LANG unless set; "en" when nothing says.
    static std::vector<String> preferredLanguages();
    static void setPreferredLanguages(std::vector<String> languages);

    const String& bundlePath() const { return path_; }
    const String& resourcePath() const { return path_; }
    Dictionary infoDictionary() const;
    Id objectForInfoDictionaryKey(const String& key) const { return infoDictionary().objectForKey(key); }
    std::optional<String> bundleIdentifier() const { return objectForInfoDictionaryKey("CFBundleIdentifier").stringValue(); }
    // "CFBundleDevelopmentRegion", else "en".
    String developmentLocalization() const;

    // The languages the bundle has tables for (names of its ".lproj" folders), sorted.
    std::vector<String> localizations() const;
    // The bundle's languages in the user's order ("de-DE" is served by "de"),
    // ending with the development language.
    std::vector<String> preferredLocalizations() const;

    // The file in the resource folder, else in the folder of the first
    // preferred language that has it; nil when there is none.
    std::optional<String> pathForResource_ofType(const String& name, const String& extension) const;
    std::optional<String> pathForResource_ofType_inDirectory(const String& name, const String& extension,
                                                             const String& directory) const;

    // The text of the key in the table (nil: "Localizable") of the first
    // preferred language, then of the development language. A missing key
    // gives the value when it is not empty, else the key itself.
    String localizedStringForKey_value_table(const String& key, const std::optional<String>& value,
                                             const std::optional<String>& table) const;

    String description() const override;
    explicit Bundle(String path) : path_(std::move(path)) {}

private:
    using Table = std::unordered_map<String, String>;
    const Table& table(const String& language, const String& name) const;

    String path_;
    mutable std::mutex mutex_;
    mutable std::optional<Dictionary> info_;
    mutable std::unordered_map<String, Table> tables_;  // "<language>/<table>" -> texts
};

// The usual lookup: the main bundle's text for the key in the table.
String LocalizedString(const String& key, const std::optional<String>& table = std::nullopt);

}  // namespace ns
