// Font resources of a PDF file: a plain scan of the uncompressed objects for
// font dictionaries and the resource dictionaries that name them.
#include "Formats/Extraction/PdfFonts.hpp"

#include <algorithm>
#include <map>
#include <string_view>

namespace formats {

namespace {

constexpr std::size_t kObjectWindow = 64 * 1024;

bool isSpace(char c) { return c == ' ' || c == '\r' || c == '\n' || c == '\t' || c == '\f' || c == '\0'; }
bool isDelimiter(char c) { return isSpace(c) || std::string_view("()<>[]{}/%").find(c) != std::string_view::npos; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::size_t skipSpace(std::string_view text, std::size_t at) {
    while (at < text.size() && isSpace(text[at])) ++at;
    return at;
}

// The name at `at` (which holds its slash), without the slash.
std::string_view nameAt(std::string_view text, std::size_t at) {
    if (at >= text.size() || text[at] != '/') return {};
    std::size_t end = at + 1;
    while (end < text.size() && !isDelimiter(text[end])) ++end;
    return text.substr(at + 1, end - at - 1);
}

// "N G R" at `at`: N, or -1; `after` is set past the R.
long referenceAt(std::string_view text, std::size_t at, std::size_t* after = nullptr) {
    std::size_t p = at;
    long number = 0;
    if (p >= text.size() || !isDigit(text[p])) return -1;
    while (p < text.size() && isDigit(text[p]) && number < 100000000) number = number * 10 + (text[p++] - '0');
    p = skipSpace(text, p);
    if (p >= text.size() || !isDigit(text[p])) return -1;
    while (p < text.size() && isDigit(text[p])) ++p;
    p = skipSpace(text, p);
    if (p >= text.size() || text[p] != 'R' || (p + 1 < text.size() && !isDelimiter(text[p + 1]))) return -1;
    if (after) *after = p + 1;
    return number;
}

// The value name of `key` in a dictionary's text ("/Key /Value"), or empty.
std::string_view nameValue(std::string_view dictionary, std::string_view key) {
    for (std::size_t at = dictionary.find(key); at != std::string_view::npos; at = dictionary.find(key, at + 1)) {
        std::size_t end = at + key.size();
        if (end < dictionary.size() && !isDelimiter(dictionary[end])) continue;
        return nameAt(dictionary, skipSpace(dictionary, end));
    }
    return {};
}

// Every "N G obj" of the file with its text up to its "endobj" (or its stream).
std::map<long, std::string_view> indexObjects(std::string_view file) {
    std::map<long, std::string_view> objects;
    for (std::size_t at = file.find("obj"); at != std::string_view::npos; at = file.find("obj", at + 3)) {
        if (at + 3 < file.size() && !isDelimiter(file[at + 3])) continue;
        std::size_t p = at;
        while (p > 0 && isSpace(file[p - 1])) --p;
        std::size_t generationStart = p;
        while (generationStart > 0 && isDigit(file[generationStart - 1])) --generationStart;
        if (generationStart == p || generationStart == 0 || !isSpace(file[generationStart - 1])) continue;
        p = generationStart - 1;
        while (p > 0 && isSpace(file[p - 1])) --p;
        std::size_t numberStart = p;
        while (numberStart > 0 && isDigit(file[numberStart - 1])) --numberStart;
        if (numberStart == p || p - numberStart > 9) continue;
        long number = std::stol(std::string(file.substr(numberStart, p - numberStart)));
        // Font and resource dictionaries are small: looking no further than
        // the window keeps the scan linear on files without "endobj".
        std::string_view body = file.substr(at + 3, kObjectWindow);
        body = body.substr(0, std::min(body.find("endobj"), body.find("stream")));
        objects[number] = body;
    }
    return objects;
}

bool isSimpleEncodingName(std::string_view name) {
    return name == "WinAnsiEncoding" || name == "MacRomanEncoding" || name == "StandardEncoding";
}

bool isStandardTextFont(std::string_view baseFont) {
    for (std::string_view family : {"Helvetica", "Times-", "Courier"}) {
        if (baseFont.substr(0, family.size()) == family) return true;
    }
    return false;
}

bool isSimpleFont(std::string_view font, const std::map<long, std::string_view>& objects) {
    std::string_view subtype = nameValue(font, "/Subtype");
    if (subtype != "Type1" && subtype != "TrueType" && subtype != "MMType1") return false;
    std::size_t key = font.find("/Encoding");
    if (key == std::string_view::npos) return subtype == "Type1" && isStandardTextFont(nameValue(font, "/BaseFont"));
    std::size_t value = skipSpace(font, key + 9);
    if (value < font.size() && font[value] == '/') return isSimpleEncodingName(nameAt(font, value));
    std::string_view encoding = font.substr(value);
    long reference = referenceAt(font, value);
    if (reference >= 0) {
        auto found = objects.find(reference);
        if (found == objects.end()) return false;
        encoding = found->second;
    }
    // An encoding dictionary whose base is a simple encoding; its few
    // differences are taken as they are.
    return isSimpleEncodingName(nameValue(encoding.substr(0, encoding.find(">>")), "/BaseEncoding"));
}

// The "/Name N G R" pairs of the dictionary that begins at `at` ("<<").
void readFontResources(std::string_view text, std::size_t at, std::map<std::string, std::set<long>>& bindings) {
    text = text.substr(0, at + kObjectWindow);
    std::size_t end = text.find(">>", at);
    if (end == std::string_view::npos) return;
    std::size_t p = at + 2;
    while (p < end) {
        p = skipSpace(text, p);
        if (p >= end || text[p] != '/') break;
        std::string_view name = nameAt(text, p);
        p = skipSpace(text, p + 1 + name.size());
        std::size_t after = p;
        long reference = referenceAt(text, p, &after);
        if (reference < 0) break;
        bindings[std::string(name)].insert(reference);
        p = after;
    }
}

}  // namespace

std::set<std::string> pdfSimpleFontNames(const std::uint8_t* data, std::size_t length) {
    std::string_view file(reinterpret_cast<const char*>(data), length);
    auto objects = indexObjects(file);
    std::map<std::string, std::set<long>> bindings;
    for (std::size_t at = file.find("/Font"); at != std::string_view::npos; at = file.find("/Font", at + 5)) {
        if (at + 5 < file.size() && !isDelimiter(file[at + 5])) continue;  // FontDescriptor, FontFile …
        std::size_t value = skipSpace(file, at + 5);
        if (file.substr(value, 2) == "<<") {
            readFontResources(file, value, bindings);
        } else if (long reference = referenceAt(file, value); reference >= 0) {
            auto found = objects.find(reference);
            if (found == objects.end()) continue;
            std::size_t open = found->second.find("<<");
            if (open != std::string_view::npos) readFontResources(found->second, open, bindings);
        }
    }
    std::set<std::string> simple;
    for (const auto& [name, fonts] : bindings) {
        bool allSimple = true;
        for (long number : fonts) {
            auto found = objects.find(number);
            if (found == objects.end() || !isSimpleFont(found->second, objects)) {
                allSimple = false;
                break;
            }
        }
        if (allSimple) simple.insert(name);
    }
    return simple;
}

}  // namespace formats
