// Text of the zip-packaged word-processor formats: the text-bearing XML parts
// of DOCX documents, and the paragraphs of ODT documents.
#pragma once

#include "Formats/Extraction/FileBytes.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace formats {

// How the entities for '<' and '>' are decoded: DOCX keeps them apart from
// markup as U+0002 and U+0003 until its tags are removed; ODT gets the plain
// characters.
enum class XmlEntityMapping { Docx, Odt };

// Decodes "&lt;", "&gt;" and "&amp;" in one pass (a decoded '&' is not looked
// at again); every other unit is copied. Returns the number of units after
// decoding and writes them when `output` is given.
std::int64_t decodeXmlEntities(const char16_t* units, std::int64_t count, char16_t* output, XmlEntityMapping mapping);

// The entries a package must hold, each openable, to be a DOCX or an ODT.
inline constexpr std::string_view cDocxPackageEntries[] = {"word/document.xml", "word/settings.xml", "word/styles.xml",
                                                           "[Content_Types].xml"};
inline constexpr std::string_view cOdtPackageEntries[] = {"content.xml", "meta.xml", "styles.xml"};

// 1 when the archive holds the main document, settings, styles and content
// types, each of which can be opened; else 0.
int isDocxFile(const char* archivePath);
// The position just after the first "<w:t" start tag (followed by a space or
// '>') from `start`; -1 when none, or when its '>' is missing or ends the part.
std::int64_t docxHasTextRun(const std::uint8_t* part, std::int64_t length, std::int64_t start);
// The parts that hold a text run, in reading order, joined with a line feed
// between them and a zero byte after the last; none when no part qualifies.
// `failure`, when given, gets the reason when a part is past a limit.
std::optional<std::vector<std::uint8_t>> docxCollectParts(const char* archivePath, std::string* failure = nullptr);
// UTF-8 text without terminator; none on failure or when it would be empty.
std::optional<std::vector<std::uint8_t>> docxExtractText(const char* archivePath, std::string* failure = nullptr);
// The same from the package's bytes in memory.
std::optional<std::vector<std::uint8_t>> docxExtractText(ByteView archive, std::string* failure = nullptr);
// The same text as UTF-16 units, as decoding that UTF-8 gives them, without
// encoding it on the way: what the import reads.
std::optional<std::u16string> docxExtractUnits(ByteView archive, std::string* failure = nullptr);

// 1 when the archive holds content, meta and styles parts that open; else 0.
int isOdtFile(const char* archivePath);
// The paragraphs and headings of the content part one a line, as UTF-8
// without terminator (see odtContentText); none when the part cannot be read
// or is refused, with the reason in `failure` when given.
std::optional<std::vector<std::uint8_t>> odtExtractText(const char* archivePath, std::string* failure = nullptr);
std::optional<std::vector<std::uint8_t>> odtExtractText(ByteView archive, std::string* failure = nullptr);

}  // namespace formats
