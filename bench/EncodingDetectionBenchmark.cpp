// How often text of undeclared encoding is read right: our reading (the
// standard detector, then the scoring) beside ICU's detector and uchardet,
// over two sets: every file of the encoding fixtures (a file is read right
// when its text equals the UTF-8 original "<name>.txt"; a byte-order mark is
// no text), and samples made at the start from the translated message
// catalogs of the system's essential packages, encoded with iconv into the
// code pages of 20 languages (bench/EncodingSamples.hpp). For the samples it
// also names those uchardet reads right and we do not.
//   EncodingDetectionBenchmark [--folder DIR] [--locales DIR] [--list] [--write DIR]
// --write keeps the samples there as fixtures are kept: NAME.txt in UTF-8
// and NAME.ENCODING.txt.
#include "Platform/Foundation/Values/Data.hpp"
#include "Platform/Foundation/Text/StringEncoding.hpp"
#include "bench/EncodingSamples.hpp"
#include "Toolkit/Text/NSString+NYXAdditions_Encoding.hpp"

#include <uchardet/uchardet.h>
#include <unicode/ucnv.h>
#include <unicode/ucsdet.h>
#include <unicode/ustring.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// The bytes decoded strictly by the converter of that name, without a
// leading byte-order mark; none when the name is unknown or a byte does not
// decode.
std::optional<std::u16string> decodeNamed(const std::string& bytes, const char* name) {
    if (!name || !*name) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open(name, &status);
    if (U_FAILURE(status)) return std::nullopt;
    ucnv_setToUCallBack(converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    std::u16string out(bytes.size() * 2 + 2, u'\0');
    int32_t written = ucnv_toUChars(converter, reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()),
                                    bytes.data(), static_cast<int32_t>(bytes.size()), &status);
    ucnv_close(converter);
    if (U_FAILURE(status)) return std::nullopt;
    out.resize(static_cast<std::size_t>(written));
    if (!out.empty() && out[0] == u'\uFEFF') out.erase(0, 1);
    return out;
}

// The encoding our last reading used, for the listing.
std::string ourLastEncoding;

std::optional<std::u16string> readOurs(const std::string& bytes) {
    const ns::Data data = ns::Data::fromString(bytes);
    ns::StringEncoding used{};
    auto text = NSString_NYXAdditions::stringWithContentsOfData_usedEncoding_error(&data, &used, nullptr);
    const auto* info = ns::stringEncodingInfo(used);
    ourLastEncoding = text ? (info ? info->ianaName : "?") : "none";
    if (!text) return std::nullopt;
    return text->utf16();
}

std::optional<std::u16string> readWithIcu(const std::string& bytes) {
    UErrorCode status = U_ZERO_ERROR;
    UCharsetDetector* detector = ucsdet_open(&status);
    ucsdet_setText(detector, bytes.data(), static_cast<int32_t>(bytes.size()), &status);
    const UCharsetMatch* match = ucsdet_detect(detector, &status);
    std::optional<std::u16string> text;
    if (U_SUCCESS(status) && match) text = decodeNamed(bytes, ucsdet_getName(match, &status));
    ucsdet_close(detector);
    return text;
}

std::optional<std::u16string> readWithUchardet(const std::string& bytes) {
    uchardet_t detector = uchardet_new();
    std::optional<std::u16string> text;
    if (uchardet_handle_data(detector, bytes.data(), bytes.size()) == 0) {
        uchardet_data_end(detector);
        text = decodeNamed(bytes, uchardet_get_charset(detector));
    }
    uchardet_delete(detector);
    return text;
}

std::u16string utf16(const std::string& utf8) {
    std::u16string out(utf8.size() + 1, u'\0');
    int32_t written = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8(reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()), &written, utf8.data(),
                  static_cast<int32_t>(utf8.size()), &status);
    out.resize(static_cast<std::size_t>(written));
    return out;
}

struct Detector {
    const char* name;
    std::optional<std::u16string> (*read)(const std::string&);
    int right = 0;
};

struct Case {
    std::string name, encoding;
    std::u16string expected;
    std::string bytes;
};

// Reads every case with each detector and prints the rates; with `list`
// each case's answers, and each case uchardet reads right and we do not.
void measure(const char* title, const std::vector<Case>& cases, bool list) {
    Detector detectors[] = {{"ours", readOurs}, {"ICU", readWithIcu}, {"uchardet", readWithUchardet}};
    std::vector<std::string> behindUchardet;
    std::map<std::string, std::pair<int, int>> ourByEncoding;  // right, total
    std::set<std::string> encodings;
    for (const auto& c : cases) {
        if (list) std::printf("%-40s", c.name.c_str());
        bool right[3];
        for (int d = 0; d < 3; ++d) {
            right[d] = detectors[d].read(c.bytes) == c.expected;
            detectors[d].right += right[d];
            if (list) std::printf(" %-8s %s", detectors[d].name, right[d] ? "right" : "WRONG");
        }
        if (list && !right[0]) std::printf(" (ours: %s)", ourLastEncoding.c_str());
        if (list) std::printf("\n");
        if (right[2] && !right[0]) behindUchardet.push_back(c.name);
        if (!c.encoding.empty()) {
            encodings.insert(c.encoding);
            ourByEncoding[c.encoding].first += right[0];
            ++ourByEncoding[c.encoding].second;
        }
    }
    const std::size_t total = cases.size();
    std::printf("%s: %zu cases", title, total);
    if (!encodings.empty()) std::printf(" in %zu encodings", encodings.size());
    std::printf("\n");
    for (const auto& detector : detectors) {
        std::printf("  %-10s %3d right  %5.1f %%\n", detector.name, detector.right,
                    total ? 100.0 * detector.right / static_cast<double>(total) : 0.0);
    }
    std::printf("  read right by uchardet, not by ours: %zu\n", behindUchardet.size());
    for (const auto& name : behindUchardet) std::printf("    %s\n", name.c_str());
    if (list && !ourByEncoding.empty()) {
        std::printf("  ours by encoding:");
        for (const auto& [encoding, counts] : ourByEncoding) std::printf(" %s %d/%d", encoding.c_str(), counts.first, counts.second);
        std::printf("\n");
    }
}

}  // namespace

int main(int argc, char** argv) {
    fs::path folder = ENCODING_FIXTURES;
    std::string locales = "/usr/share/locale";
    std::string write;
    bool list = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--folder") == 0 && i + 1 < argc) folder = argv[++i];
        if (std::strcmp(argv[i], "--locales") == 0 && i + 1 < argc) locales = argv[++i];
        if (std::strcmp(argv[i], "--list") == 0) list = true;
        if (std::strcmp(argv[i], "--write") == 0 && i + 1 < argc) write = argv[++i];
    }
    std::map<std::string, fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() == ".txt") files[entry.path().filename().string()] = entry.path();
    }
    std::vector<Case> fixtures;
    for (const auto& [name, path] : files) {
        const std::string stem = name.substr(0, name.find('.'));
        fixtures.push_back({name, "", utf16(readBytes(folder / (stem + ".txt"))), readBytes(path)});
    }
    measure(("fixture files in " + folder.string()).c_str(), fixtures, list);
    std::vector<Case> samples;
    std::set<std::string> languages;
    for (const auto& sample : bench::makeEncodingSamples(locales)) {
        samples.push_back({sample.name, sample.encoding, utf16(sample.utf8), sample.bytes});
        if (!write.empty()) {
            fs::create_directories(write);
            const std::string kind = sample.name.substr(sample.name.rfind('.') + 1);
            const std::string stem = sample.language + "_" + sample.encoding + "_" + kind;
            std::ofstream(fs::path(write) / (stem + ".txt"), std::ios::binary) << sample.utf8;
            std::ofstream(fs::path(write) / (stem + "." + sample.encoding + ".txt"), std::ios::binary) << sample.bytes;
        }
        languages.insert(sample.language);
    }
    measure(("samples of " + std::to_string(languages.size()) + " languages from the catalogs in " + locales).c_str(),
            samples, list);
    return 0;
}
