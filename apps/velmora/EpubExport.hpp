// The share menu's EPUB export run on a file's text: the text loaded into a
// headless editor view as its page would load it, and the book made by the
// export with the stored metadata.
#pragma once

#include "Formats/EPUB/VLNExportMetaData.hpp"
#include "Formats/Converters/VLNTextConverter.hpp"

#include <optional>
#include <string>
#include <vector>

namespace velmora {

// The stored book metadata as the app reads it: the dictionary has told the
// record its languages (a stored display name resolves through them first).
VLNExportMetaDataPtr storedBookMetaData();

// Values given on the command line for one book; an empty one leaves the
// stored value (or, with defaults on, the default) in place.
struct BookFields {
    std::string title;
    std::string language;
    std::string author;
    std::string identifier;
    // The chapter split for this book: headings separated by commas
    // ("h1,h2"), or "none" for one chapter; nil leaves the stored choice.
    std::optional<std::string> split;
};

// The stored form of a split given as `split`: "none" (or nothing) is the
// empty option of one chapter, else the headings h1 to h6 separated by
// commas (blanks around them allowed); nil for anything else.
std::optional<std::string> chapterSplitOption(const std::string& split);

// Where neither the command line nor the stored record gives a mandatory
// field, a converter fills it instead of refusing: the input's base name,
// the language the guesser finds in the text, a new "urn:uuid:" identifier.
struct BookDefaults {
    std::string inputPath;
    // One line per default used ("title \"notes\" (the input's base name)").
    std::vector<std::string>* used = nullptr;
};

// The book's bytes; nil after a failure with *error set ("missing book
// metadata: title, language" names the missing mandatory fields). The given
// fields replace the stored ones for this book only; without defaults the
// stored record must hold every mandatory field, as the app's export asks.
// The converter's text moves to the export: it holds no text afterwards, so
// that a long document is not held twice while its book is made.
std::optional<ns::Data> exportEpubOfConvertedFile(VLNTextConverter& converter, const BookFields& fields,
                                                  const std::optional<BookDefaults>& defaults, std::string* error);

}  // namespace velmora
