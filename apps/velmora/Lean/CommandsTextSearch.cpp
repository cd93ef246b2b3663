// "velmora text search|replace": the search row's search and replace all
// over a file's text, as the toolbar finds and replaces. The text is searched
// as a string: nothing is shown, so nothing is laid out. A UTF-8 file whose
// text is its bytes is searched as bytes where that finds the same hits, and
// only the stretch around the hits is decoded.
#include "apps/velmora/Lean/CommandsTextSearch.hpp"
#include "apps/velmora/Quick/FileBytes.hpp"
#include "apps/velmora/Quick/TextFiles.hpp"

#include "Accessory/Search/VLNAccessoryReplaceAll.hpp"
#include "Accessory/TextSearch/VLNAccessorySearchPattern.hpp"
#include "Accessory/TextSearch/VLNAccessoryUTF8Search.hpp"
#include "Editor/TextView/VLNEditorServices.hpp"
#include "Platform/Foundation/Text/UTF8.hpp"
#include "Toolkit/Text/NSString+NYXAdditions_Markup.hpp"

#include <nlohmann/json.hpp>

#include <fstream>
#include <iostream>
#include <sys/stat.h>

namespace velmora {

namespace {

using nlohmann::json;
using nlohmann::ordered_json;

// Whole documents are held in memory, twice while replacing.
constexpr std::uintmax_t kLargestFile = 64ull * 1024 * 1024;

struct SearchOptions {
    std::string path, pattern, replacement, out;
    bool caseSensitive = false, words = false, asJSON = false;
};

// The file's text as a page shows it, and the hits of the pattern in it:
// either decoded, or as the file's bytes when they are the text and the
// search ran over them.
struct SearchedText {
    ns::String text;              // the decoded text, unless `plain` holds it
    std::vector<ns::Range> hits;  // in UTF-16 units of the text
    std::optional<FileBytes> file;
    std::optional<std::string_view> plain;  // the text, within `file`
    std::vector<ns::Range> hitBytes;        // the hits within `plain`
};

// The text a page holding the file shows: markup tagged as the editor's own
// is shown styled, without its marks.
ns::String shownText(ns::String decoded) {
    if (!NSString_NYXAdditions::isZVMarkdownByTag(decoded)) return decoded;
    const ns::String body = NSString_NYXAdditions::removeZVMarkdownTag(decoded).value_or(decoded);
    return NSString_NYXAdditions::markdownToStyledTextWithAttributes(body, {}).string();
}

// The search over the file's bytes, when it finds what the search row finds.
// A search only prints the hits, which may lie between line ends that the
// reading turns into line feeds; replace writes the text between them too.
bool searchBytes(const SearchOptions& options, VLNAccessoryUTF8Search::LineEnds lineEnds, SearchedText* out) {
    out->file = FileBytes::read(options.path, kLargestFile);
    if (!out->file) return false;
    out->plain = VLNAccessoryUTF8Search::plainText(out->file->view(), lineEnds);
    if (!out->plain) return false;
    const auto found = VLNAccessoryUTF8Search::hits(*out->plain, options.pattern, {options.caseSensitive, options.words});
    if (!found) return false;
    for (const auto& hit : *found) {
        out->hits.push_back(hit.range);
        out->hitBytes.push_back(hit.bytes);
    }
    return true;
}

// Whether the result goes into the searched file itself: its bytes cannot
// stay mapped while it is written, so the file is read into memory whole.
bool writesOverItsFile(const SearchOptions& options) {
    if (options.out.empty()) return false;
    struct stat in, out;
    return ::stat(options.path.c_str(), &in) == 0 && ::stat(options.out.c_str(), &out) == 0 && in.st_dev == out.st_dev &&
           in.st_ino == out.st_ino;
}

// The hits as the search row finds them (an empty pattern finds nothing);
// the exit code of the failure otherwise.
std::optional<SearchedText> searchFile(const SearchOptions& options, VLNAccessoryUTF8Search::LineEnds lineEnds, int* exitCode) {
    SearchedText out;
    if (!writesOverItsFile(options) && searchBytes(options, lineEnds, &out)) return out;
    // Not needed past here: the file is read again as the app reads it.
    out = SearchedText();
    std::string error;
    auto decoded = decodeFileAtMost(options.path, kLargestFile, &error);
    if (!decoded) {
        *exitCode = fail(error);
        return std::nullopt;
    }
    out.text = shownText(std::move(decoded->text));
    const ns::String pattern(options.pattern);
    if (pattern.length() == 0) return out;
    const auto compiled = VLNAccessorySearchPattern::compile(pattern, {options.caseSensitive, options.words});
    if (!compiled.expression) {
        *exitCode = fail(VLNAccessorySearchPattern::describe(compiled.failure, compiled.offset).UTF8String());
        return std::nullopt;
    }
    auto found = VLNAccessorySearchPattern::hits(*compiled.expression, out.text, options.words);
    if (found.failure != VLNAccessorySearchFailure::None) {
        *exitCode = fail(VLNAccessorySearchPattern::describe(found.failure, 0).UTF8String());
        return std::nullopt;
    }
    out.hits = std::move(found.ranges);
    return out;
}

// The UTF-8 of a hit.
std::string hitText(const SearchedText& searched, size_t index) {
    if (!searched.plain) return searched.text.substringWithRange(searched.hits[index]).UTF8String();
    const ns::Range bytes = searched.hitBytes[index];
    return std::string(searched.plain->substr(static_cast<size_t>(bytes.location), static_cast<size_t>(bytes.length)));
}

int runSearch(const SearchOptions& options) {
    int exitCode = 0;
    const auto searched = searchFile(options, VLNAccessoryUTF8Search::LineEnds::TurnedIntoLineFeeds, &exitCode);
    if (!searched) return exitCode;
    ordered_json list = ordered_json::array();
    std::string lines;
    for (size_t i = 0; i < searched->hits.size(); ++i) {
        const ns::Range hit = searched->hits[i];
        const std::string found = hitText(*searched, i);
        if (options.asJSON) {
            list.push_back(ordered_json{{"location", hit.location}, {"length", hit.length}, {"text", found}});
        } else {
            lines += std::to_string(hit.location) + "\t" + std::to_string(hit.length) + "\t" + found + "\n";
        }
    }
    if (options.asJSON) std::cout << list.dump() << "\n";
    else std::cout << lines;
    return 0;
}

// Writes the text with every hit replaced as replace all does (keeping each
// hit's letter case unless the case is matched). Only the stretch from the
// first hit to the last is rebuilt; the text around it is written as it is,
// never copied.
void writeReplaced(std::ostream& out, const SearchOptions& options, const ns::String& text, const std::vector<ns::Range>& hits) {
    const std::u16string_view old = text.view();
    if (hits.empty()) {
        ns::utf8::write(out, old);
        return;
    }
    VLNEditorServices::registerSettingsDefaults();
    const ns::Locale locale(VLNEditorServices::dictionary().getCurrentLanguage());
    const auto plan = VLNAccessoryReplaceAll::plan(text, hits, ns::String(options.replacement),
                                                   options.caseSensitive ? nullptr : &locale);
    const auto from = static_cast<size_t>(plan.range.location);
    const auto to = static_cast<size_t>(plan.range.max());
    ns::utf8::write(out, old.substr(0, from));
    ns::utf8::write(out, VLNAccessoryReplaceAll::buildString(plan, text).view());
    ns::utf8::write(out, old.substr(to));
}

// The index of the first byte of the character before `i` (> 0) in UTF-8,
// and of the one after the character at `i`.
size_t characterBefore(std::string_view text, size_t i) {
    do --i;
    while (i > 0 && (static_cast<std::uint8_t>(text[i]) & 0xC0) == 0x80);
    return i;
}
size_t characterAfter(std::string_view text, size_t i) {
    do ++i;
    while (i < text.size() && (static_cast<std::uint8_t>(text[i]) & 0xC0) == 0x80);
    return i;
}

// writeReplaced for hits found in the bytes: replace all looks at most one
// character before a hit and two after it (the blanks an empty replacement
// trims), so only that stretch is decoded; the bytes around it are the text
// and are written as they are.
void writeReplacedBytes(std::ostream& out, const SearchOptions& options, const SearchedText& searched) {
    const std::string_view text = *searched.plain;
    if (searched.hits.empty()) {
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        return;
    }
    size_t from = static_cast<size_t>(searched.hitBytes.front().location);
    if (from > 0) from = characterBefore(text, from);
    size_t to = static_cast<size_t>(searched.hitBytes.back().max());
    for (int n = 0; n < 2 && to < text.size(); ++n) to = characterAfter(text, to);
    const ns::String stretch(text.substr(from, to - from));
    // The stretch's start in UTF-16 units of the text.
    const ns::Integer start =
        searched.hits.front().location - ns::String(text.substr(from, static_cast<size_t>(searched.hitBytes.front().location) - from)).length();
    std::vector<ns::Range> hits;
    hits.reserve(searched.hits.size());
    for (const ns::Range& hit : searched.hits) hits.push_back({hit.location - start, hit.length});
    out.write(text.data(), static_cast<std::streamsize>(from));
    writeReplaced(out, options, stretch, hits);
    out.write(text.data() + to, static_cast<std::streamsize>(text.size() - to));
}

void writeReplacedText(std::ostream& out, const SearchOptions& options, const SearchedText& searched) {
    if (searched.plain) writeReplacedBytes(out, options, searched);
    else writeReplaced(out, options, searched.text, searched.hits);
}

// UTF-8 bytes of UTF-16 units (a surrogate pair's two units make four).
std::uintmax_t utf8Length(std::u16string_view units) {
    std::uintmax_t bytes = 0;
    for (const char16_t unit : units) bytes += unit < 0x80 ? 1 : unit < 0x800 || (unit >= 0xD800 && unit <= 0xDFFF) ? 2 : 3;
    return bytes;
}

// The size of the result in UTF-8 bytes, worked out from the sizes alone
// before any of it is made: the text less the hits, plus each hit's
// replacement in the letter case it takes (upper-casing may make a
// replacement longer; each of its four forms is measured once). A deletion
// may trim a blank more, so its result is at most this.
std::uintmax_t replacedSize(const SearchOptions& options, const SearchedText& searched) {
    std::uintmax_t text = 0, removed = 0;
    if (searched.plain) {
        text = searched.plain->size();
        for (const ns::Range& hit : searched.hitBytes) removed += static_cast<std::uintmax_t>(hit.length);
    } else {
        const std::u16string_view units = searched.text.view();
        text = utf8Length(units);
        for (const ns::Range& hit : searched.hits)
            removed += utf8Length(units.substr(static_cast<size_t>(hit.location), static_cast<size_t>(hit.length)));
    }
    const auto count = static_cast<std::uintmax_t>(searched.hits.size());
    if (options.caseSensitive || options.replacement.empty() || count == 0) return text - removed + count * options.replacement.size();
    using VLNAccessoryReplaceAll::CaseForm;
    VLNEditorServices::registerSettingsDefaults();
    const ns::Locale locale(VLNEditorServices::dictionary().getCurrentLanguage());
    const ns::String replacement(options.replacement);
    std::optional<std::uintmax_t> formBytes[4];
    std::uintmax_t added = 0;
    for (size_t i = 0; i < searched.hits.size(); ++i) {
        const CaseForm form = VLNAccessoryReplaceAll::caseFormOfWord(ns::String(hitText(searched, i)), replacement, locale);
        auto& bytes = formBytes[static_cast<size_t>(form)];
        if (!bytes) bytes = utf8Length(VLNAccessoryReplaceAll::replacementInForm(replacement, form, locale).view());
        added += *bytes;
    }
    return text - removed + added;
}

int runReplace(const SearchOptions& options) {
    int exitCode = 0;
    const auto searched = searchFile(options, VLNAccessoryUTF8Search::LineEnds::AsTheyAre, &exitCode);
    if (!searched) return exitCode;
    // The result is held whole while it is built: one past the limit of the
    // files it is made from is refused before any of it is made.
    if (const std::uintmax_t size = replacedSize(options, *searched); size > kLargestFile) {
        return fail("the result would be " + std::to_string(size / (1024 * 1024)) + " MB, larger than the limit of " +
                    std::to_string(kLargestFile / (1024 * 1024)) + " MB");
    }
    const auto replaced = static_cast<ns::UInteger>(searched->hits.size());
    if (options.out.empty()) {
        writeReplacedText(std::cout, options, *searched);
    } else {
        std::ofstream file(options.out, std::ios::binary | std::ios::trunc);
        writeReplacedText(file, options, *searched);
        file.close();
        if (!file) return fail("cannot write " + options.out);
    }
    if (options.asJSON) std::cerr << json{{"replaced", replaced}}.dump() << "\n";
    else std::cerr << replaced << "\n";
    return 0;
}

}  // namespace

void registerTextSearch(CLI::App& text, HostContext& context) {
    // Options live as long as the process: the parser writes into them.
    static SearchOptions search;
    auto* find = text.add_subcommand("search", "Print the hits of a search (\"grep:\" starts a regular expression)");
    find->add_option("FILE", search.path, "The text file")->required();
    find->add_option("PATTERN", search.pattern, "The search text, or grep:EXPRESSION")->required();
    find->add_flag("--case", search.caseSensitive, "Match the letter case");
    find->add_flag("--words", search.words, "Whole words only");
    find->add_flag("--json", search.asJSON, "Print [{\"location\", \"length\", \"text\"}, …] (UTF-16 units)");
    find->callback([&context] { context.action = [] { return runSearch(search); }; });

    auto* replace = text.add_subcommand("replace", "Replace every hit as the search row's replace all does");
    replace->add_option("FILE", search.path, "The text file (never changed)")->required();
    replace->add_option("PATTERN", search.pattern, "The search text, or grep:EXPRESSION")->required();
    replace->add_option("REPLACEMENT", search.replacement, "The replacement (empty: delete, trimming blanks)")->required();
    replace->add_option("-o", search.out, "Write the result here (default: stdout)");
    replace->add_flag("--case", search.caseSensitive, "Match the letter case (else the replacement keeps each hit's case)");
    replace->add_flag("--words", search.words, "Whole words only");
    replace->add_flag("--json", search.asJSON, "Print {\"replaced\": N} on stderr");
    replace->callback([&context] { context.action = [] { return runReplace(search); }; });
}

}  // namespace velmora
