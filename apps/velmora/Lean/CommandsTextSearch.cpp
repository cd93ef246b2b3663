// "velmora text search|replace": the search row's search and replace all
// over a file's text, as the toolbar finds and replaces. The text is searched
// as a string: nothing is shown, so nothing is laid out. A UTF-8 file whose
// text is its bytes is searched as bytes where that finds the same hits, in
// one pass over the mapped file; a replace then writes the bytes between the
// hits as they are and decodes only the characters around a deletion.
#include "apps/velmora/Lean/CommandsTextSearch.hpp"
#include "apps/velmora/Lean/DescriptorOutput.hpp"
#include "apps/velmora/Lean/FileBlocks.hpp"
#include "apps/velmora/Lean/PackedHits.hpp"
#include "apps/velmora/Quick/FileBytes.hpp"
#include "apps/velmora/Quick/TextFiles.hpp"

#include "Accessory/Search/VLNAccessoryReplaceAll.hpp"
#include "Accessory/TextSearch/VLNAccessoryLineSearch.hpp"
#include "Accessory/TextSearch/VLNAccessorySearchPattern.hpp"
#include "Accessory/TextSearch/VLNAccessoryUTF8Search.hpp"
#include "Editor/TextView/VLNEditorServices.hpp"
#include "Platform/Foundation/Text/UTF8.hpp"
#include "Toolkit/Text/NSString+NYXAdditions_Markup.hpp"

#include <nlohmann/json.hpp>

#include <charconv>
#include <iostream>
#include <map>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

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
    std::optional<PackedHits> packed;       // the hits with their text instead, when the file was read in blocks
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
    auto found = VLNAccessoryUTF8Search::hitsInFile(out->file->view(), options.pattern, {options.caseSensitive, options.words}, lineEnds);
    if (!found) return false;
    out->plain = found->text;
    out->hits.reserve(found->hits.size());
    out->hitBytes.reserve(found->hits.size());
    for (const auto& hit : found->hits) {
        out->hits.push_back(hit.range);
        out->hitBytes.push_back(hit.bytes);
    }
    return true;
}

// A search of the file read a block at a time, for a search that only
// prints its hits: nil where the blocks cannot answer (see
// VLNAccessoryUTF8Search::hitsInBlocks) and the file is searched whole.
std::optional<SearchedText> searchBlocks(const SearchOptions& options) {
    auto file = FileBlocks::open(options.path, kLargestFile);
    if (!file) return std::nullopt;
    auto found = VLNAccessoryUTF8Search::hitsInBlocks([&](char* into, size_t size) { return file->read(into, size); },
                                                      options.pattern, {options.caseSensitive, options.words},
                                                      VLNAccessoryUTF8Search::LineEnds::TurnedIntoLineFeeds);
    if (!found) return std::nullopt;
    SearchedText out;
    out.packed.emplace();
    const size_t length = options.pattern.size();
    for (size_t i = 0; i < found->hits.size(); ++i) out.packed->append(found->hits[i].range, std::string_view(found->found).substr(i * length, length));
    return out;
}

// A regular expression's search of the file read a block of whole lines at
// a time, each decoded alone: for an expression whose hits stay within lines
// (see VLNAccessoryLineSearch), the whole text is never held in UTF-16. Nil
// where the blocks cannot answer and the file is searched whole.
std::optional<SearchedText> searchLinesInBlocks(const SearchOptions& options) {
    const ns::String field(options.pattern);
    if (options.words || !VLNAccessorySearchPattern::isGrep(field) ||
        !VLNAccessoryLineSearch::staysWithinLines(VLNAccessorySearchPattern::patternFor(field, false)))
        return std::nullopt;
    const auto compiled = VLNAccessorySearchPattern::compile(field, {options.caseSensitive, false});
    if (!compiled.expression) return std::nullopt;
    auto file = FileBlocks::open(options.path, kLargestFile);
    if (!file) return std::nullopt;
    VLNAccessoryLineSearch::Hits search(*compiled.expression);
    SearchedText out;
    out.packed.emplace();
    const bool answered = VLNAccessoryUTF8Search::plainLinesInBlocks(
        [&](char* into, size_t size) { return file->read(into, size); },
        [&](std::string_view lines, bool last) {
            // An empty text is left to the whole file's reading.
            auto units = lines.empty() ? std::nullopt : ns::utf8::decode(reinterpret_cast<const std::uint8_t*>(lines.data()), lines.size());
            if (!units) return false;
            const ns::String block(std::move(*units));
            return search.add(block, last, [&](ns::Range at, ns::Range inBlock) {
                out.packed->append(at, block.substringWithRange(inBlock).UTF8String());
            });
        });
    if (!answered || !search.withinBounds()) return std::nullopt;
    return out;
}

// The decoded text of a file whose text is its bytes (no line end to turn,
// no mark, no markup), made from the mapped bytes: the file is not read a
// second time into memory of its own.
std::optional<ns::String> decodePlainFile(const FileBytes& file) {
    const auto plain = VLNAccessoryUTF8Search::plainText(file.view(), VLNAccessoryUTF8Search::LineEnds::AsTheyAre);
    if (!plain) return std::nullopt;
    auto units = ns::utf8::decode(reinterpret_cast<const std::uint8_t*>(plain->data()), plain->size());
    if (!units) return std::nullopt;
    return ns::String(std::move(*units));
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
    const bool mapped = !writesOverItsFile(options);
    if (mapped && searchBytes(options, lineEnds, &out)) return out;
    std::optional<ns::String> plain;
    if (mapped && out.file) plain = decodePlainFile(*out.file);
    // Not needed past here: the text is decoded, or the file is read again as the app reads it.
    out = SearchedText();
    if (plain) {
        out.text = std::move(*plain);
    } else {
        std::string error;
        auto decoded = decodeFileAtMost(options.path, kLargestFile, &error);
        if (!decoded) {
            *exitCode = fail(error);
            return std::nullopt;
        }
        out.text = shownText(std::move(decoded->text));
    }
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

void writeNumber(std::ostream& out, ns::Integer number) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    out.write(digits, end - digits);
}

// The hits, one line each or as a JSON array, written as they are formatted:
// a million hits are never held as lines or as a JSON document.
void writeHits(std::ostream& out, const SearchOptions& options, const SearchedText& searched) {
    if (options.asJSON) out.put('[');
    bool first = true;
    auto write = [&](ns::Range hit, std::string_view found) {
        if (options.asJSON) {
            if (!first) out.put(',');
            out << "{\"location\":";
            writeNumber(out, hit.location);
            out << ",\"length\":";
            writeNumber(out, hit.length);
            out << ",\"text\":" << json(found).dump() << '}';
        } else {
            writeNumber(out, hit.location);
            out.put('\t');
            writeNumber(out, hit.length);
            out.put('\t');
            out << found << '\n';
        }
        first = false;
    };
    if (searched.packed) searched.packed->forEach(write);
    for (size_t i = 0; i < searched.hits.size(); ++i) write(searched.hits[i], hitText(searched, i));
    if (options.asJSON) out << "]\n";
}

int runSearch(const SearchOptions& options) {
    int exitCode = 0;
    auto searched = VLNAccessorySearchPattern::isGrep(ns::String(options.pattern)) ? searchLinesInBlocks(options) : searchBlocks(options);
    if (!searched) searched = searchFile(options, VLNAccessoryUTF8Search::LineEnds::TurnedIntoLineFeeds, &exitCode);
    if (!searched) return exitCode;
    DescriptorBuffer buffer(STDOUT_FILENO);
    std::ostream out(&buffer);
    writeHits(out, options, *searched);
    out.flush();
    return 0;
}

// The locale whose case rules give a replacement its hit's letter case.
ns::Locale caseLocale() {
    VLNEditorServices::registerSettingsDefaults();
    return ns::Locale(VLNEditorServices::dictionary().getCurrentLanguage());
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
    const ns::Locale locale = caseLocale();
    const auto plan = VLNAccessoryReplaceAll::plan(text, hits, ns::String(options.replacement),
                                                   options.caseSensitive ? nullptr : &locale);
    const auto from = static_cast<size_t>(plan.range.location);
    const auto to = static_cast<size_t>(plan.range.max());
    ns::utf8::write(out, old.substr(0, from));
    ns::utf8::write(out, VLNAccessoryReplaceAll::buildString(plan, text).view());
    ns::utf8::write(out, old.substr(to));
}

// The replacement in the letter case each hit gives it, as replace all makes
// it, in UTF-8. A literal field's hits are a few spellings of one word, so
// the case rules are asked once per spelling, not once per hit.
class ReplacementInCase {
public:
    explicit ReplacementInCase(const SearchOptions& options)
        : replacement_(options.replacement), keepsCase_(!options.caseSensitive && !options.replacement.empty()) {
        if (keepsCase_) locale_ = caseLocale();
    }

    // The case form a hit (its UTF-8) gives the replacement.
    VLNAccessoryReplaceAll::CaseForm formOf(std::string_view hit) {
        using VLNAccessoryReplaceAll::CaseForm;
        if (!keepsCase_) return CaseForm::AsItIs;
        const auto known = forms_.find(hit);
        if (known != forms_.end()) return known->second;
        const CaseForm form = VLNAccessoryReplaceAll::caseFormOfWord(ns::String(hit), replacement_, *locale_);
        // A pattern whose hits are all different spellings is asked each time, never remembered without end.
        if (forms_.size() < 4096) forms_.emplace(std::string(hit), form);
        return form;
    }
    // The replacement in that form, written as the text is.
    const std::string& in(VLNAccessoryReplaceAll::CaseForm form) {
        auto& made = made_[static_cast<size_t>(form)];
        if (!made) {
            std::ostringstream bytes;
            ns::utf8::write(bytes, keepsCase_ ? VLNAccessoryReplaceAll::replacementInForm(replacement_, form, *locale_).view()
                                              : replacement_.view());
            made = bytes.str();
        }
        return *made;
    }
    const std::string& forHit(std::string_view hit) { return in(formOf(hit)); }

private:
    ns::String replacement_;
    bool keepsCase_;
    std::optional<ns::Locale> locale_;
    std::map<std::string, VLNAccessoryReplaceAll::CaseForm, std::less<>> forms_;
    std::optional<std::string> made_[4];
};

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

// The bytes of the text from `from` to `to`, written as they are.
void writeBytes(std::ostream& out, const SearchedText& searched, size_t from, size_t to) {
    out.write(searched.plain->data() + from, static_cast<std::streamsize>(to - from));
}

// writeReplaced for hits found in the bytes. A replacement depends on its
// hit alone: the bytes between the hits are written as they are, each hit
// as the replacement in its case. A deletion looks at most one character
// before a hit and two after it (the blanks it trims): hits whose such
// stretches meet are decoded together, with those characters, and replaced
// as replace all does; the bytes between such stretches are written as
// they are.
void writeReplacedBytes(std::ostream& out, const SearchOptions& options, const SearchedText& searched) {
    const std::string_view text = *searched.plain;
    const auto& hitBytes = searched.hitBytes;
    size_t written = 0;
    if (!options.replacement.empty()) {
        ReplacementInCase replacement(options);
        for (const ns::Range& hit : hitBytes) {
            const auto at = static_cast<size_t>(hit.location);
            writeBytes(out, searched, written, at);
            out << replacement.forHit(text.substr(at, static_cast<size_t>(hit.length)));
            written = static_cast<size_t>(hit.max());
        }
        writeBytes(out, searched, written, text.size());
        return;
    }
    auto stretchStart = [&](size_t hit) {
        const auto at = static_cast<size_t>(hitBytes[hit].location);
        return at > 0 ? characterBefore(text, at) : 0;
    };
    auto stretchEnd = [&](size_t hit) {
        auto end = static_cast<size_t>(hitBytes[hit].max());
        for (int n = 0; n < 2 && end < text.size(); ++n) end = characterAfter(text, end);
        return end;
    };
    for (size_t first = 0; first < hitBytes.size();) {
        size_t last = first;
        size_t to = stretchEnd(first);
        while (last + 1 < hitBytes.size() && stretchStart(last + 1) < to) to = stretchEnd(++last);
        const size_t from = stretchStart(first);
        const ns::String stretch(text.substr(from, to - from));
        // The stretch's start in UTF-16 units of the text.
        const auto hitStart = static_cast<size_t>(hitBytes[first].location);
        const ns::Integer start = searched.hits[first].location - ns::String(text.substr(from, hitStart - from)).length();
        std::vector<ns::Range> hits;
        for (size_t i = first; i <= last; ++i) hits.push_back({searched.hits[i].location - start, searched.hits[i].length});
        writeBytes(out, searched, written, from);
        writeReplaced(out, options, stretch, hits);
        written = to;
        first = last + 1;
    }
    writeBytes(out, searched, written, text.size());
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
    ReplacementInCase replacement(options);
    std::uintmax_t added = 0;
    for (size_t i = 0; i < searched.hits.size(); ++i) added += replacement.forHit(hitText(searched, i)).size();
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
        DescriptorBuffer buffer(STDOUT_FILENO);
        std::ostream out(&buffer);
        writeReplacedText(out, options, *searched);
        out.flush();
    } else {
        OutputFile file(options.out);
        writeReplacedText(file.stream(), options, *searched);
        if (!file.close()) return fail("cannot write " + options.out);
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
