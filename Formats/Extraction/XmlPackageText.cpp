// DOCX part gathering and ODT paragraph extraction over the zip layer.
#include "Formats/Extraction/XmlPackageText.hpp"

#include "Formats/Extraction/OdtContentText.hpp"
#include "Formats/Extraction/ReadBudget.hpp"
#include "Formats/Extraction/TextChunk.hpp"
#include "Formats/Extraction/UtfConversion.hpp"
#include "Formats/Extraction/ZipPart.hpp"

#include <array>
#include <memory>
#include <cstring>
#include <new>
#include <string_view>
#include <utility>
#include <algorithm>
#include <type_traits>

namespace formats {

namespace {

// Headers first, then the body, notes and comments, footers last: the order
// in which the import expects the stories.
constexpr std::array<std::string_view, 10> kDocxParts = {
    "word/header1.xml",   "word/header2.xml",  "word/header3.xml",  "word/document.xml", "word/footnotes.xml",
    "word/comments.xml",  "word/endnotes.xml", "word/footer1.xml",  "word/footer2.xml",  "word/footer3.xml"};

bool unitsEqual(const char16_t* units, std::u16string_view text) {
    return std::u16string_view(units, text.size()) == text;
}

// Leaves out what utf16ToUtf8 leaves out (lone surrogates and NUL), so that
// the units are those of the UTF-8 text decoded again.
void dropUnitsUtf8Drops(std::u16string& units) {
    const std::size_t count = units.size();
    std::size_t written = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const char16_t unit = units[i];
        if (unit >= 0xDC00 && unit <= 0xDFFF) continue;
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (i + 1 >= count || units[i + 1] < 0xDC00 || units[i + 1] > 0xDFFF) continue;
            units[written++] = unit;
            units[written++] = units[++i];
            continue;
        }
        if (unit != 0) units[written++] = unit;
    }
    units.resize(written);
}

// The UTF-16 units of the text between the tags of UTF-8 XML (up to its zero
// terminator), an entity or character reference counted as one: what the
// text will hold before the import's markers and list prefixes, which are
// charged when the text is made.
std::size_t textUnitsOutsideTags(const std::vector<std::uint8_t>& xml) {
    std::size_t units = 0;
    const std::size_t size = xml.size();
    for (std::size_t i = 0; i < size && xml[i] != 0; ++i) {
        const std::uint8_t c = xml[i];
        if (c == '<') {
            while (i + 1 < size && xml[i + 1] != 0 && xml[i + 1] != '>') ++i;
            ++i;  // past the '>' (or onto the end)
            continue;
        }
        if ((c & 0xC0) == 0x80) continue;  // inside a character counted at its first byte
        ++units;
        if (c >= 0xF0) ++units;  // a surrogate pair
        if (c == '&') {
            std::size_t end = i + 1;
            while (end < size && end - i <= 12 &&
                   ((xml[end] >= 'a' && xml[end] <= 'z') || (xml[end] >= 'A' && xml[end] <= 'Z') ||
                    (xml[end] >= '0' && xml[end] <= '9') || xml[end] == '#'))
                ++end;
            if (end < size && xml[end] == ';' && end > i + 1) i = end;
        }
    }
    return units;
}

// UTF-8 (up to its zero terminator) through UTF-16 and entity decoding.
std::optional<std::u16string> decodeJoinedUnits(const std::vector<std::uint8_t>& joined, XmlEntityMapping mapping) {
    auto length = static_cast<std::int64_t>(joined.size());
    std::int64_t unitCount = utf8ToUtf16(joined.data(), length, nullptr);
    if (unitCount <= 0) return std::nullopt;
    // The text is charged as text: the tags around it are often more than
    // the text itself, so charging them too would refuse a document of a
    // third of the limit. The markup has a budget of its own.
    chargeReadBudget(textUnitsOutsideTags(joined), cDocumentTextLimit, textLimitText());
    chargeReadBudget(static_cast<std::size_t>(unitCount), cDocumentMarkupLimit, markupLimitText());
    // Written whole before it is read: not cleared first.
    auto units = std::make_unique_for_overwrite<char16_t[]>(static_cast<std::size_t>(unitCount));
    if (utf8ToUtf16(joined.data(), length, units.get()) != unitCount) return std::nullopt;
    std::u16string decoded(static_cast<std::size_t>(decodeXmlEntities(units.get(), unitCount, nullptr, mapping)), u'\0');
    decodeXmlEntities(units.get(), unitCount, decoded.data(), mapping);
    units.reset();
    dropUnitsUtf8Drops(decoded);
    if (decoded.empty()) return std::nullopt;
    return decoded;
}

// The same, back in UTF-8.
std::optional<std::vector<std::uint8_t>> decodeJoinedText(const std::vector<std::uint8_t>& joined, XmlEntityMapping mapping) {
    auto decoded = decodeJoinedUnits(joined, mapping);
    if (!decoded) return std::nullopt;
    const auto count = static_cast<std::int64_t>(decoded->size());
    std::vector<std::uint8_t> text(static_cast<std::size_t>(utf16ToUtf8(decoded->data(), count, nullptr)));
    utf16ToUtf8(decoded->data(), count, text.data());
    return text;
}

// The document type declaration of a part, with its internal subset, as
// [start, end); an empty range when the part has none. Its entity
// declarations hold markup of their own ("<!ENTITY x '<w:t>'>") that tag
// removal would otherwise cut in the wrong places; its entities are never
// expanded, so dropping it loses no text.
std::pair<std::size_t, std::size_t> doctypeRange(const std::vector<std::uint8_t>& part) {
    const std::string_view xml(reinterpret_cast<const char*>(part.data()), part.size());
    std::size_t at = 0;
    // Only the prolog may hold one: the declaration, comments and processing instructions before it.
    while ((at = xml.find('<', at)) != std::string_view::npos) {
        if (xml.compare(at, 9, "<!DOCTYPE") == 0) break;
        const std::string_view end = xml.compare(at, 4, "<!--") == 0 ? "-->" : xml.compare(at, 2, "<?") == 0 ? "?>" : "";
        if (end.empty()) return {0, 0};
        const std::size_t close = xml.find(end, at + 2);
        if (close == std::string_view::npos) return {0, 0};
        at = close + end.size();
    }
    if (at == std::string_view::npos) return {0, 0};
    char quote = 0;
    int subset = 0;  // inside "[ … ]"
    for (std::size_t i = at + 9; i < xml.size(); ++i) {
        const char c = xml[i];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '[') {
            ++subset;
        } else if (c == ']' && subset > 0) {
            --subset;
        } else if (c == '>' && subset == 0) {
            return {at, i + 1};
        }
    }
    return {at, xml.size()};  // unclosed: nothing after it is markup of the document
}

}  // namespace

std::int64_t decodeXmlEntities(const char16_t* units, std::int64_t count, char16_t* output, XmlEntityMapping mapping) {
    if (!units || count <= 0) return 0;
    const char16_t lessThan = mapping == XmlEntityMapping::Docx ? u'\u0002' : u'<';
    const char16_t greaterThan = mapping == XmlEntityMapping::Docx ? u'\u0003' : u'>';
    std::int64_t written = 0;
    auto put = [&](char16_t unit) {
        if (output) output[written] = unit;
        ++written;
    };
    std::int64_t i = 0;
    while (i < count) {
        if (units[i] == u'&' && i < count - 3) {
            if (unitsEqual(units + i + 1, u"lt;")) {
                put(lessThan);
                i += 4;
                continue;
            }
            if (unitsEqual(units + i + 1, u"gt;")) {
                put(greaterThan);
                i += 4;
                continue;
            }
            if (i < count - 4 && unitsEqual(units + i + 1, u"amp;")) {
                put(u'&');
                i += 5;
                continue;
            }
        }
        put(units[i++]);
    }
    return written;
}

namespace {

template <class Source>
bool holdsAllOpenable(const Source& source, std::span<const std::string_view> names) {
    if constexpr (std::is_same_v<Source, ByteView>) {
        const auto seen = zipOpenableEntries(source, names);
        return std::all_of(seen.begin(), seen.end(), [](bool s) { return s; });
    } else {
        return names.size() == 4 ? zipHasOpenableEntries(source, {names[0], names[1], names[2], names[3]})
                                 : zipHasOpenableEntries(source, {names[0], names[1], names[2]});
    }
}

}  // namespace

int isDocxFile(const char* archivePath) { return holdsAllOpenable(archivePath, cDocxPackageEntries) ? 1 : 0; }

std::int64_t docxHasTextRun(const std::uint8_t* part, std::int64_t length, std::int64_t start) {
    if (!part || start < 0) return -1;
    for (std::int64_t p = start; p + 5 <= length; ++p) {
        if (std::memcmp(part + p, "<w:t", 4) != 0 || (part[p + 4] != ' ' && part[p + 4] != '>')) continue;
        std::int64_t close = findByte('>', part, length, p);
        if (close < 0 || close == length - 1) return -1;
        return close + 1;
    }
    return -1;
}

namespace {

template <class Source>
std::optional<std::vector<std::uint8_t>> collectDocxParts(const Source& archivePath, std::string* failure) {
    TextChunkList chunks;
    ZipReadBudget budget;
    for (std::string_view name : kDocxParts) {
        ZipPartFailure partFailure = ZipPartFailure::None;
        auto part = zipReadPart(archivePath, name, &budget, &partFailure);
        // A part past a limit fails the whole extraction: dropping it would lose its text silently.
        if (partFailure == ZipPartFailure::OverLimit) {
            if (failure) *failure = "the part " + std::string(name) + " is larger than allowed (the size, ratio or total limit of a package)";
            return std::nullopt;
        }
        if (!part) continue;
        if (const auto [from, to] = doctypeRange(*part); to > from) {
            // The zero terminator stays when the declaration runs to the end.
            part->erase(part->begin() + static_cast<std::ptrdiff_t>(from),
                        part->begin() + static_cast<std::ptrdiff_t>(std::min(to, part->size() - 1)));
        }
        auto length = static_cast<std::int64_t>(part->size()) - 1;
        if (length <= 0 || length > INT32_MAX || docxHasTextRun(part->data(), length, 0) < 0) continue;
        if (!chunks.append(part->data(), static_cast<std::int32_t>(length))) return std::nullopt;
    }
    if (chunks.isEmpty()) return std::nullopt;
    return chunks.join();
}

template <class Source>
std::optional<std::vector<std::uint8_t>> extractDocxText(const Source& archivePath, std::string* failure) {
    auto joined = collectDocxParts(archivePath, failure);
    if (!joined) return std::nullopt;
    return decodeJoinedText(*joined, XmlEntityMapping::Docx);
}

template <class Source>
std::optional<std::u16string> extractDocxUnits(const Source& archive, std::string* failure) {
    auto joined = collectDocxParts(archive, failure);
    if (!joined) return std::nullopt;
    return decodeJoinedUnits(*joined, XmlEntityMapping::Docx);
}

}  // namespace

std::optional<std::vector<std::uint8_t>> docxCollectParts(const char* archivePath, std::string* failure) {
    return collectDocxParts(archivePath, failure);
}

std::optional<std::vector<std::uint8_t>> docxExtractText(const char* archivePath, std::string* failure) {
    return extractDocxText(archivePath, failure);
}

std::optional<std::vector<std::uint8_t>> docxExtractText(ByteView archive, std::string* failure) {
    return extractDocxText(archive, failure);
}

std::optional<std::u16string> docxExtractUnits(ByteView archive, std::string* failure) {
    return extractDocxUnits(archive, failure);
}

int isOdtFile(const char* archivePath) { return holdsAllOpenable(archivePath, cOdtPackageEntries) ? 1 : 0; }

namespace {

template <class Source>
std::optional<std::vector<std::uint8_t>> extractOdtText(const Source& archivePath, std::string* failure) {
    ZipReadBudget budget;
    ZipPartFailure partFailure = ZipPartFailure::None;
    auto content = zipReadPart(archivePath, "content.xml", &budget, &partFailure);
    if (!content) {
        if (failure) {
            *failure = partFailure == ZipPartFailure::OverLimit ? "the content part is larger than allowed"
                                                                 : "the content part cannot be read";
        }
        return std::nullopt;
    }
    auto text = odtContentText(content->data(), content->size() - 1, failure);
    if (!text) return std::nullopt;
    chargeReadBudget(text->size(), cDocumentTextLimit, textLimitText());
    return std::vector<std::uint8_t>(text->begin(), text->end());
}

}  // namespace

std::optional<std::vector<std::uint8_t>> odtExtractText(const char* archivePath, std::string* failure) {
    return extractOdtText(archivePath, failure);
}

std::optional<std::vector<std::uint8_t>> odtExtractText(ByteView archive, std::string* failure) {
    return extractOdtText(archive, failure);
}

}  // namespace formats
