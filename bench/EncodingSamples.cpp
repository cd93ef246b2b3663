#include "bench/EncodingSamples.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iconv.h>
#include <iterator>
#include <optional>
#include <regex>
#include <set>
#include <sstream>

namespace bench {

namespace {

// The languages and the code pages each is written in besides UTF-8.
struct LanguageCodePages {
    const char* language;
    std::vector<const char*> encodings;
};

const LanguageCodePages cLanguages[] = {
    {"pl", {"WINDOWS-1250", "ISO-8859-2"}},
    {"cs", {"WINDOWS-1250", "ISO-8859-2"}},
    {"hu", {"WINDOWS-1250", "ISO-8859-2"}},
    {"sk", {"WINDOWS-1250"}},
    {"ru", {"WINDOWS-1251", "KOI8-R", "CP866", "ISO-8859-5", "UTF-16LE"}},
    {"uk", {"WINDOWS-1251", "KOI8-U"}},
    {"bg", {"WINDOWS-1251"}},
    {"tr", {"WINDOWS-1254", "ISO-8859-9"}},
    {"el", {"WINDOWS-1253", "ISO-8859-7"}},
    {"he", {"WINDOWS-1255", "ISO-8859-8"}},
    {"ar", {"WINDOWS-1256"}},
    {"lt", {"WINDOWS-1257", "ISO-8859-13"}},
    {"ja", {"SHIFT_JIS", "EUC-JP"}},
    {"zh_CN", {"GB18030"}},
    {"zh_TW", {"BIG5"}},
    {"ko", {"EUC-KR"}},
    {"th", {"TIS-620"}},
    {"de", {"WINDOWS-1252", "ISO-8859-1", "MACINTOSH", "UTF-16LE", "UTF-16BE", "UTF-8"}},
    {"fr", {"WINDOWS-1252", "ISO-8859-15", "MACINTOSH", "UTF-16BE"}},
    {"es", {"WINDOWS-1252", "ISO-8859-1", "MACINTOSH"}},
};

// Catalogs of packages every Debian system has, read in this order.
const char* const cCatalogs[] = {"coreutils", "grep", "sed", "tar", "diffutils", "dpkg", "apt", "bash", "shadow", "Linux-PAM"};

// Prose of our own where the catalogs hold too few messages with
// typographic marks: (language, text, code pages).
struct OwnText {
    const char* language;
    const char* text;
    std::vector<const char*> encodings;
};

const OwnText cOwnTexts[] = {
    {"tr",
     "Sabah erkenden yola çıktık; köprünün üzerinden geçerken güneş tepelerin ardından yükseliyordu.\n"
     "Ağaçlar yemyeşildi, sokaklar sessizdi — uzaktan yalnızca çan sesleri duyuluyordu.\n"
     "“Acele etmeyelim,” dedi büyükannem, “çay hâlâ sıcak.”\n"
     "Köyün meydanında yaşlı bir adam gazetesini okuyor, çocuklar çeşmenin başında oynuyordu…\n"
     "Öğleden sonra pazara uğradık: taze ekmek, beyaz peynir, zeytin ve incir aldık.\n"
     "Dönüş yolunda yağmur başladı; ıslanmamak için eski bir kahvehaneye sığındık ve pencereden geçen "
     "arabaları seyrettik. Akşam olduğunda herkes yorgundu ama mutluydu.\n"
     "Gece yarısına doğru rüzgâr dindi, gökyüzünde yıldızlar belirdi.\n",
     {"WINDOWS-1254"}},
};

constexpr std::size_t cFullLow = 600, cFullHigh = 700;
constexpr std::size_t cShortLow = 30, cShortHigh = 120;

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// The translations of a GNU message catalog, the header left out; of a
// plural translation its first form.
std::vector<std::string> catalogTranslations(const std::string& mo) {
    std::vector<std::string> out;
    if (mo.size() < 28) return out;
    auto word = [&](std::size_t at, bool swap) -> std::uint32_t {
        if (at + 4 > mo.size()) return 0;
        std::uint32_t v;
        std::memcpy(&v, mo.data() + at, 4);
        return swap ? __builtin_bswap32(v) : v;
    };
    const std::uint32_t magic = word(0, false);
    const bool swap = magic == 0xde120495u;
    if (!swap && magic != 0x950412deu) return out;
    const std::uint32_t count = word(8, swap), originals = word(12, swap), translations = word(16, swap);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t originalLength = word(originals + 8 * i, swap);
        const std::uint32_t length = word(translations + 8 * i, swap), offset = word(translations + 8 * i + 4, swap);
        if (originalLength == 0 || offset + static_cast<std::size_t>(length) > mo.size()) continue;
        std::string text(mo.data() + offset, length);
        out.push_back(text.substr(0, text.find('\0')));
    }
    return out;
}

// A message as a line of words: its format directives become a number, line
// breaks and tabs blanks; none when it holds markup or option syntax, is
// shorter than four words or has no letter beyond ASCII.
std::optional<std::string> cleaned(const std::string& message) {
    static const std::regex directive(R"(%(\d+\$)?[-+ #0']*\d*(\.\d+)?[hlLqjzt]*[a-zA-Z])");
    const std::string text = std::regex_replace(message, directive, "7");
    std::string line;
    for (char c : text) {
        const char d = (c == '\n' || c == '\t') ? ' ' : c;
        if (d == ' ' && (line.empty() || line.back() == ' ')) continue;
        line += d;
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    if (line.find_first_of("%\\`<>{}[]|=_$/@#*") != std::string::npos) return std::nullopt;
    std::size_t words = 1, high = 0;
    for (unsigned char c : line) {
        if (c < 0x20) return std::nullopt;
        words += c == ' ';
        high += c >= 0x80;
    }
    if (words < 4 || high == 0 || line.find("--") != std::string::npos) return std::nullopt;
    return line;
}

std::optional<std::string> encoded(const std::string& utf8, const char* encoding);

// Whether the line holds typographic quotes, dashes or an ellipsis.
bool hasTypography(const std::string& line) {
    static const char* const marks[] = {"„", "“", "”", "‘", "’", "«", "»", "–", "—", "…"};
    return std::any_of(std::begin(marks), std::end(marks), [&](const char* m) { return line.find(m) != std::string::npos; });
}

// The lines in their order, each encoded, joined up to 600–700 bytes; none
// when they do not reach 600.
std::optional<std::pair<std::string, std::string>> fullText(const std::vector<std::string>& lines, const char* encoding) {
    std::string text, bytes;
    for (const auto& line : lines) {
        if (bytes.size() >= cFullLow) break;
        auto encodedLine = encoded(line + "\n", encoding);
        if (!encodedLine || bytes.size() + encodedLine->size() > cFullHigh) continue;
        text += line + "\n";
        bytes += *encodedLine;
    }
    if (bytes.size() < cFullLow) return std::nullopt;
    return std::make_pair(text, bytes);
}

// The UTF-8 text in the code page; none when a character has no place in it.
std::optional<std::string> encoded(const std::string& utf8, const char* encoding) {
    iconv_t converter = iconv_open(encoding, "UTF-8");
    if (converter == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    std::string out(utf8.size() * 4 + 16, '\0');
    char* in = const_cast<char*>(utf8.data());
    std::size_t inLeft = utf8.size(), outLeft = out.size();
    char* at = out.data();
    const std::size_t result = iconv(converter, &in, &inLeft, &at, &outLeft);
    iconv_close(converter);
    if (result == static_cast<std::size_t>(-1) || inLeft != 0) return std::nullopt;
    out.resize(out.size() - outLeft);
    return out;
}

std::vector<std::string> languageMessages(const std::string& folder, const std::string& language) {
    std::vector<std::string> lines;
    std::set<std::string> seen;
    for (const char* catalog : cCatalogs) {
        for (const auto& message : catalogTranslations(readFile(folder + "/" + language + "/LC_MESSAGES/" + catalog + ".mo"))) {
            auto line = cleaned(message);
            if (line && seen.insert(*line).second) lines.push_back(std::move(*line));
        }
    }
    return lines;
}

}  // namespace

std::vector<EncodingSample> makeEncodingSamples(const std::string& localeFolder) {
    std::vector<EncodingSample> samples;
    for (const auto& [language, encodings] : cLanguages) {
        const std::vector<std::string> lines = languageMessages(localeFolder, language);
        if (lines.empty()) continue;
        std::vector<std::string> typographic;
        std::copy_if(lines.begin(), lines.end(), std::back_inserter(typographic), hasTypography);
        for (const char* encoding : encodings) {
            // A short line: the last message that fits; the full text: the
            // messages in their order, each on a line, up to 600–700 bytes;
            // the same of the messages with typographic marks.
            std::string shortText, shortBytes;
            for (auto line = lines.rbegin(); line != lines.rend() && shortText.empty(); ++line) {
                auto bytes = encoded(*line + "\n", encoding);
                if (bytes && bytes->size() >= cShortLow && bytes->size() <= cShortHigh) {
                    shortText = *line + "\n";
                    shortBytes = std::move(*bytes);
                }
            }
            const std::string stem = std::string(language) + "." + encoding;
            if (!shortBytes.empty()) samples.push_back({stem + ".short", language, encoding, shortText, shortBytes});
            if (auto full = fullText(lines, encoding))
                samples.push_back({stem + ".full", language, encoding, full->first, full->second});
            // Prose with quotes, dashes and ellipses, whose code points some
            // code pages share with Windows Latin 1's.
            if (auto marked = fullText(typographic, encoding))
                samples.push_back({stem + ".marks", language, encoding, marked->first, marked->second});
        }
    }
    for (const auto& own : cOwnTexts) {
        for (const char* encoding : own.encodings) {
            if (auto bytes = encoded(own.text, encoding))
                samples.push_back({std::string(own.language) + "." + encoding + ".own", own.language, encoding, own.text, *bytes});
        }
    }
    return samples;
}

}  // namespace bench
