/*
 * Finds resource files and translated texts inside a folder. A text lookup goes from the user's
 * languages through preferredLocalizations, which matches them against the ".lproj" folders, to
 * table, which reads one JSON file per language and table name. The info dictionary and the tables
 * are read on first use and then kept, so later changes on disk go unnoticed by that object. The
 * main bundle and the language list belong to the whole process and are guarded by sharedMutex,
 * while mutex_ guards the caches of one bundle. Neither mutex is recursive, so code that holds one
 * must not call a method that locks it again.
 */
#include "Platform/Foundation/Services/Bundle.hpp"

#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Foundation/Services/MissingTexts.hpp"
#include "Platform/Foundation/Values/Format.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Platform/Foundation/Services/PropertyListJSON.hpp"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace ns {

namespace {

// Guards both storages below. Their accessors do not lock, so a caller takes this mutex first and
// holds it while it uses the reference.
std::mutex sharedMutex;
BundlePtr& mainStorage() {
    static BundlePtr bundle;
    return bundle;
}
// An empty optional means the languages were not determined yet, which differs from a list that
// was set and has no entries.
std::optional<std::vector<String>>& languagesStorage() {
    static std::optional<std::vector<String>> languages;
    return languages;
}

// "de_DE.UTF-8" -> "de-DE"; "C" and "POSIX" say nothing about a language.
std::optional<String> languageFromLocaleName(std::string name) {
    // Without a "." or "@" the search gives npos and substr keeps the whole name; "de_DE@euro"
    // becomes "de_DE" here and "de-DE" after the loop.
    name = name.substr(0, name.find_first_of(".@"));
    if (name.empty() || name == "C" || name == "POSIX") return std::nullopt;
    for (char& c : name) {
        if (c == '_') c = '-';
    }
    return String(name);
}

// $LANGUAGE may hold several languages separated by colons: "de_AT:en" gives "de-AT", "en". The
// other variables hold one locale each and count when the list is still empty.
std::vector<String> languagesFromEnvironment() {
    std::vector<String> languages;
    if (const char* list = std::getenv("LANGUAGE"); list && *list) {
        for (const String& entry : String(list).componentsSeparatedByString(":")) {
            if (auto language = languageFromLocaleName(entry.UTF8String())) languages.push_back(*language);
        }
    }
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        // The first variable that yields a language ends the search in effect. LC_ALL=C yields
        // none, so LC_MESSAGES and then LANG still get their turn.
        if (!languages.empty() || !value || !*value) continue;
        if (auto language = languageFromLocaleName(value)) languages.push_back(*language);
    }
    if (languages.empty()) languages.emplace_back("en");
    return languages;
}

// "de-AT" gives "de"; a language without a dash comes back unchanged.
String baseLanguage(const String& language) {
    Range dash = language.rangeOfString("-");
    return dash.isNotFound() ? language : language.substringToIndex(dash.location);
}

// A file that cannot be read gives nullopt silently, as tables and Info.json are optional. A file
// that is there but holds no JSON object is logged too, since it would otherwise look like a
// missing one.
std::optional<Dictionary> readJSONDictionary(const String& path) {
    auto data = Data::dataWithContentsOfFile_error(path, nullptr);
    if (!data) return std::nullopt;
    auto value = propertyListFromJSONText(data->asStringView());
    if (!value || !value->dictionary()) {
        Log("Bundle: %@ is no JSON object; it is ignored", path);
        return std::nullopt;
    }
    return *value->dictionary();
}

}  // namespace

// The choice is made once, at the first call without a bundle set; later changes of the
// environment variable have no effect.
BundlePtr Bundle::mainBundle() {
    std::lock_guard lock(sharedMutex);
    BundlePtr& bundle = mainStorage();
    if (!bundle) {
        String path;
        if (const char* fromEnvironment = std::getenv("VELMORA_BUNDLE"); fromEnvironment && *fromEnvironment) {
            path = String(fromEnvironment);
        } else {
            std::error_code ignored;
            // A program at /opt/app/bin/run gets /opt/app/bin/Resources, whatever the working
            // directory is.
            path = String(std::filesystem::read_symlink("/proc/self/exe", ignored).parent_path().string())
                       .stringByAppendingPathComponent("Resources");
        }
        bundle = std::make_shared<Bundle>(path);
    }
    return bundle;
}

// Puts a new object in place with empty caches. Whoever still holds the earlier pointer keeps
// using the earlier bundle. The folder is not checked here, unlike in bundleWithPath.
void Bundle::setMainBundlePath(const String& path) {
    std::lock_guard lock(sharedMutex);
    mainStorage() = std::make_shared<Bundle>(path);
}

BundlePtr Bundle::bundleWithPath(const String& path) {
    bool isDirectory = false;
    if (!FileManager::defaultManager().fileExistsAtPath_isDirectory(path, &isDirectory) || !isDirectory) return nullptr;
    return std::make_shared<Bundle>(path);
}

std::vector<String> Bundle::preferredLanguages() {
    // The list is returned as a copy made under the lock, so callers can walk it while another
    // thread sets a new one.
    std::lock_guard lock(sharedMutex);
    if (!languagesStorage()) languagesStorage() = languagesFromEnvironment();
    return *languagesStorage();
}

void Bundle::setPreferredLanguages(std::vector<String> languages) {
    std::lock_guard lock(sharedMutex);
    languagesStorage() = std::move(languages);
}

Dictionary Bundle::infoDictionary() const {
    std::lock_guard lock(mutex_);
    // A missing or unreadable Info.json is kept as an empty dictionary, so the file is tried once
    // per bundle.
    if (!info_) info_ = readJSONDictionary(path_.stringByAppendingPathComponent("Info.json")).value_or(Dictionary());
    return *info_;
}

String Bundle::developmentLocalization() const {
    return objectForInfoDictionaryKey("CFBundleDevelopmentRegion").stringValue().value_or("en");
}

std::vector<String> Bundle::localizations() const {
    std::vector<String> found;
    auto names = FileManager::defaultManager().contentsOfDirectoryAtPath_error(path_, nullptr);
    if (!names) return found;
    for (const String& name : *names) {
        if (name.pathExtension() == "lproj") found.push_back(name.stringByDeletingPathExtension());
    }
    return found;
}

std::vector<String> Bundle::preferredLocalizations() const {
    const std::vector<String> available = localizations();
    std::vector<String> ordered;
    // Adds the first matching folder that is not in the list yet and tells whether it added one. A
    // folder "pt_BR" matches "pt-BR", but its own spelling is stored because paths are built from
    // it.
    auto add = [&](const String& language) {
        for (const String& candidate : available) {
            const bool matches = candidate.caseInsensitiveCompare(language) == OrderedSame ||
                                 candidate.stringByReplacingOccurrencesOfString_withString("_", "-")
                                         .caseInsensitiveCompare(language) == OrderedSame;
            if (matches && std::find(ordered.begin(), ordered.end(), candidate) == ordered.end()) {
                ordered.push_back(candidate);
                return true;
            }
        }
        return false;
    };
    for (const String& language : preferredLanguages()) {
        // With folders "de" and "en", the languages "de-AT", "en-US" find no exact folder and fall
        // back to "de", "en".
        if (!add(language)) add(baseLanguage(language));
    }
    // Adds nothing when the development language has no folder or already stands earlier in the
    // list.
    add(developmentLocalization());
    return ordered;
}

std::optional<String> Bundle::pathForResource_ofType(const String& name, const String& extension) const {
    return pathForResource_ofType_inDirectory(name, extension, "");
}

std::optional<String> Bundle::pathForResource_ofType_inDirectory(const String& name, const String& extension,
                                                                 const String& directory) const {
    String file = name;
    if (!extension.isEmpty()) file = file.stringByAppendingString(".").stringByAppendingString(extension);
    // The folder outside the ".lproj" folders comes first, so a file there hides translated ones
    // of the same name.
    std::vector<String> folders{directory.isEmpty() ? path_ : path_.stringByAppendingPathComponent(directory)};
    for (const String& language : preferredLocalizations()) {
        String folder = path_.stringByAppendingPathComponent(language.stringByAppendingString(".lproj"));
        folders.push_back(directory.isEmpty() ? folder : folder.stringByAppendingPathComponent(directory));
    }
    for (const String& folder : folders) {
        String candidate = folder.stringByAppendingPathComponent(file);
        if (FileManager::defaultManager().fileExistsAtPath(candidate)) return candidate;
    }
    return std::nullopt;
}

// The returned reference outlives the lock: an unordered_map keeps its elements in place when it
// grows, and entries are not erased here. It stays valid as long as the bundle does.
const Bundle::Table& Bundle::table(const String& language, const String& name) const {
    const String cacheKey = language.stringByAppendingString("/").stringByAppendingString(name);
    std::lock_guard lock(mutex_);
    auto cached = tables_.find(cacheKey);
    if (cached != tables_.end()) return cached->second;
    Table texts;
    const String path = path_.stringByAppendingPathComponent(language.stringByAppendingString(".lproj"))
                            .stringByAppendingPathComponent(name.stringByAppendingString(".json"));
    if (auto entries = readJSONDictionary(path)) {
        for (const auto& [key, value] : *entries) {
            // A value that gives no text is left out, so its key counts as missing and the lookup
            // moves on to the next language.
            if (auto text = value.stringValue()) texts.emplace(key, *text);
        }
    }
    // A table without a file is stored empty, which spares another read at the next lookup.
    return tables_.emplace(cacheKey, std::move(texts)).first->second;
}

String Bundle::localizedStringForKey_value_table(const String& key, const std::optional<String>& value,
                                                 const std::optional<String>& tableName) const {
    const String name = tableName && !tableName->isEmpty() ? *tableName : String("Localizable");
    const std::vector<String> preferred = preferredLocalizations();
    std::vector<String> languages;
    // The best language alone is taken, then the development language. With "de", "fr", "en" and
    // development language "en", French is not asked.
    if (!preferred.empty()) languages.push_back(preferred.front());
    if (languages.empty() || languages.front() != developmentLocalization()) languages.push_back(developmentLocalization());
    for (const String& language : languages) {
        const Table& texts = table(language, name);
        if (auto found = texts.find(key); found != texts.end()) return found->second;
    }
    // A fallback equal to the key tells nothing new, so it is recorded as missing like no fallback
    // at all.
    if (value && !value->isEmpty() && *value != key) return *value;
    // The key itself reaches the screen.
    recordMissingText(name, key);
    return key;
}

String Bundle::description() const {
    return stringWithFormat("NSBundle <%@> (not yet loaded)", path_);
}

String LocalizedString(const String& key, const std::optional<String>& table) {
    return Bundle::mainBundle()->localizedStringForKey_value_table(key, std::nullopt, table);
}

}  // namespace ns
