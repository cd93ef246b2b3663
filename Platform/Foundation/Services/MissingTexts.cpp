#include "Platform/Foundation/Services/MissingTexts.hpp"

#include "Platform/Foundation/Services/Bundle.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>
#include <string_view>
#include <utility>

namespace ns {

namespace {

struct Record {
    std::mutex mutex;
    std::vector<MissingText> untaken;
    std::set<std::pair<std::string, std::string>> written;  // (table, key) already in the file and on stderr
};

// Set while textForKeyIfAny looks up: its caller shows no key.
thread_local bool probing = false;

Record& record() {
    static Record shared;
    return shared;
}

// One whole line per write, appended: several processes of one session share the file.
void appendLine(const std::string& path, const std::string& line) {
    if (path != "-") {
        if (std::FILE* file = std::fopen(path.c_str(), "a")) {
            std::fputs(line.c_str(), file);
            std::fclose(file);
        }
    }
    std::fputs(line.c_str(), stderr);
}

// A key has the shape of one: letters, digits and "_.-" only, with an
// underscore ("VLN_Dialog_OK"). A title written as plain words ("OK", "Press
// me", a server's status text) stands for itself by design.
bool hasTheShapeOfAKey(const std::string& key) {
    if (key.find('_') == std::string::npos) return false;
    return std::all_of(key.begin(), key.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.' || c == '-';
    });
}

}  // namespace

std::string missingTextLine(const MissingText& missing) {
    return "no text for the text key \"" + std::string(missing.key.UTF8String()) + "\" in the table \"" +
           std::string(missing.table.UTF8String()) + "\"";
}

void recordMissingText(const String& table, const String& key) {
    if (probing || !hasTheShapeOfAKey(key.UTF8String())) return;
    MissingText missing{table, key};
    Record& shared = record();
    std::lock_guard lock(shared.mutex);
    if (std::find(shared.untaken.begin(), shared.untaken.end(), missing) == shared.untaken.end())
        shared.untaken.push_back(missing);
    const char* path = std::getenv("VELMORA_MISSING_TEXTS");
    if (!path || !*path) return;
    if (!shared.written.emplace(table.UTF8String(), key.UTF8String()).second) return;
    appendLine(path, missingTextLine(missing) + "\n");
}

const std::string& noteKeysShownIn(const std::string& text) {
    const auto wordUnit = [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    };
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (at > 0 && wordUnit(text[at - 1])) continue;
        const std::string_view rest(text.data() + at, text.size() - at);
        const std::size_t prefix = rest.starts_with("VLN_") ? 4 : rest.starts_with("DX_") ? 3 : 0;
        if (prefix == 0) continue;
        std::size_t end = at + prefix;
        while (end < text.size() && wordUnit(text[end])) ++end;
        if (end > at + prefix) recordMissingText(String(u"(shown)"), String(text.substr(at, end - at)));
        at = end;
    }
    return text;
}

std::optional<String> textForKeyIfAny(const Bundle& bundle, const String& key, const std::optional<String>& table) {
    probing = true;
    String text = bundle.localizedStringForKey_value_table(key, std::nullopt, table);
    probing = false;
    if (text == key) return std::nullopt;
    return text;
}

std::vector<MissingText> takeMissingTexts() {
    Record& shared = record();
    std::lock_guard lock(shared.mutex);
    return std::exchange(shared.untaken, {});
}

}  // namespace ns
