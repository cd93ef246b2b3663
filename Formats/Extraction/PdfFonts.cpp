// Font resources of a PDF file: a plain scan of the objects for the
// resource dictionaries that name fonts, and of the font dictionaries for
// their encodings and ToUnicode maps.
#include "Formats/Extraction/PdfFonts.hpp"

#include "Formats/Extraction/PdfObjects.hpp"
#include "Formats/Extraction/PdfSyntax.hpp"

#include <algorithm>
#include <string_view>

namespace formats {

namespace {

using namespace pdfsyntax;

bool isSimpleEncodingName(std::string_view name) {
    return name == "WinAnsiEncoding" || name == "MacRomanEncoding" || name == "StandardEncoding";
}

bool isStandardTextFont(std::string_view baseFont) {
    for (std::string_view family : {"Helvetica", "Times-", "Courier"}) {
        if (baseFont.substr(0, family.size()) == family) return true;
    }
    return false;
}

bool hasSimpleEncoding(std::string_view font, std::string_view subtype, const PdfObjects& objects) {
    if (subtype != "Type1" && subtype != "TrueType" && subtype != "MMType1") return false;
    std::size_t value = valueOf(font, "/Encoding");
    if (value == std::string_view::npos) return subtype == "Type1" && isStandardTextFont(nameValue(font, "/BaseFont"));
    if (font[value] == '/') return isSimpleEncodingName(nameAt(font, value));
    // An encoding dictionary whose base is a simple encoding; its few
    // differences are taken as they are.
    std::string_view encoding = objects.resolve(font.substr(value));
    return isSimpleEncodingName(nameValue(encoding.substr(0, encoding.find(">>")), "/BaseEncoding"));
}

class FontReader {
public:
    explicit FontReader(const PdfObjects& objects) : pObjects(objects) {}

    // The reading of font object `number`; none when it cannot be read.
    std::optional<PdfFontReading> reading(long number) {
        auto font = pObjects.object(number);
        if (!font) return std::nullopt;
        PdfFontReading result;
        std::string_view subtype = nameValue(*font, "/Subtype");
        result.composite = subtype == "Type0";
        result.simpleEncoding = hasSimpleEncoding(*font, subtype, pObjects);
        std::size_t value = valueOf(*font, "/ToUnicode");
        if (value != std::string_view::npos) {
            long map = referenceAt(*font, value);
            if (auto cmap = this->map(map)) {
                result.toUnicode = cmap;
                result.toUnicodeObject = map;
            }
        }
        if (!result.toUnicode && !result.simpleEncoding) return std::nullopt;
        return result;
    }

private:
    // Each map is read once, however many fonts share it.
    std::shared_ptr<const PdfCMap> map(long number) {
        if (number < 0) return nullptr;
        if (auto found = pMaps.find(number); found != pMaps.end()) return found->second;
        if (pMaps.size() == cPdfToUnicodeMapLimit) return nullptr;
        std::shared_ptr<const PdfCMap> parsed;
        if (auto data = pObjects.streamData(number, cPdfCMapTextLimit)) {
            auto cmap = PdfCMap::parse(std::string_view(reinterpret_cast<const char*>(data->data()), data->size()));
            if (cmap) parsed = std::make_shared<const PdfCMap>(std::move(*cmap));
        }
        pMaps[number] = parsed;
        return parsed;
    }

    const PdfObjects& pObjects;
    std::map<long, std::shared_ptr<const PdfCMap>> pMaps;
};

// The "/Name N G R" pairs of the dictionary that begins at `at` ("<<").
void readFontResources(std::string_view text, std::size_t at, std::map<std::string, std::set<long>>& bindings) {
    text = text.substr(0, at + cPdfObjectWindow);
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

// Every font resource dictionary in `text`, given in place or by reference.
void findFontResources(std::string_view text, const PdfObjects& objects,
                       std::map<std::string, std::set<long>>& bindings) {
    for (std::size_t at = text.find("/Font"); at != std::string_view::npos; at = text.find("/Font", at + 5)) {
        if (at + 5 < text.size() && !isDelimiter(text[at + 5])) continue;  // FontDescriptor, FontFile …
        std::size_t value = skipSpace(text, at + 5);
        if (text.substr(value, 2) == "<<") {
            readFontResources(text, value, bindings);
        } else if (referenceAt(text, value) >= 0) {
            std::string_view dictionary = objects.resolve(text.substr(value));
            std::size_t open = dictionary.find("<<");
            if (open != std::string_view::npos) readFontResources(dictionary, open, bindings);
        }
    }
}

}  // namespace

PdfFontTable pdfFontReadings(const std::uint8_t* data, std::size_t length) {
    PdfObjects objects(data, length);
    std::map<std::string, std::set<long>> bindings;
    for (std::string_view text : objects.texts()) findFontResources(text, objects, bindings);
    FontReader reader(objects);
    std::map<long, std::optional<PdfFontReading>> readings;
    PdfFontTable table;
    for (const auto& [name, fonts] : bindings) {
        std::vector<PdfFontReading> found;
        for (long number : fonts) {
            auto known = readings.find(number);
            if (known == readings.end()) known = readings.emplace(number, reader.reading(number)).first;
            if (!known->second) break;
            found.push_back(*known->second);
        }
        if (found.size() != fonts.size()) continue;
        if (std::all_of(found.begin(), found.end(), [&](const auto& r) { return r == found.front(); })) {
            table[name] = found.front();
        } else if (std::all_of(found.begin(), found.end(), [](const auto& r) { return r.simpleEncoding; })) {
            // Several fonts with maps of their own under one name: their
            // encodings agree where their maps do not.
            table[name] = PdfFontReading{true, false, nullptr, -1};
        }
    }
    return table;
}

std::set<std::string> pdfSimpleFontNames(const std::uint8_t* data, std::size_t length) {
    std::set<std::string> simple;
    for (const auto& [name, reading] : pdfFontReadings(data, length)) {
        if (reading.simpleEncoding) simple.insert(name);
    }
    return simple;
}

}  // namespace formats
