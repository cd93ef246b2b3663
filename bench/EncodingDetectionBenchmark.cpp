// How often text of undeclared encoding is read right: our reading (the
// standard detector, then the scoring) beside ICU's detector and uchardet,
// over every file of the encoding fixtures. A file is read right when its
// text equals the UTF-8 original "<name>.txt" (a byte-order mark is no text).
//   EncodingDetectionBenchmark [--folder DIR] [--list]
#include "Platform/Foundation/Values/Data.hpp"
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

std::optional<std::u16string> readOurs(const std::string& bytes) {
    const ns::Data data = ns::Data::fromString(bytes);
    ns::StringEncoding used{};
    auto text = NSString_NYXAdditions::stringWithContentsOfData_usedEncoding_error(&data, &used, nullptr);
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

}  // namespace

int main(int argc, char** argv) {
    fs::path folder = ENCODING_FIXTURES;
    bool list = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--folder") == 0 && i + 1 < argc) folder = argv[++i];
        if (std::strcmp(argv[i], "--list") == 0) list = true;
    }
    std::map<std::string, fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() == ".txt") files[entry.path().filename().string()] = entry.path();
    }
    struct Detector {
        const char* name;
        std::optional<std::u16string> (*read)(const std::string&);
        int right = 0;
    };
    Detector detectors[] = {{"ours", readOurs}, {"ICU", readWithIcu}, {"uchardet", readWithUchardet}};
    int total = 0;
    for (const auto& [name, path] : files) {
        const std::string stem = name.substr(0, name.find('.'));
        const std::u16string expected = utf16(readBytes(folder / (stem + ".txt")));
        const std::string bytes = readBytes(path);
        ++total;
        if (list) std::printf("%-40s", name.c_str());
        for (auto& detector : detectors) {
            const bool right = detector.read(bytes) == expected;
            detector.right += right;
            if (list) std::printf(" %-8s %s", detector.name, right ? "right" : "WRONG");
        }
        if (list) std::printf("\n");
    }
    std::printf("%d fixture files in %s\n", total, folder.c_str());
    for (const auto& detector : detectors) {
        std::printf("%-10s %3d right  %5.1f %%\n", detector.name, detector.right,
                    total ? 100.0 * detector.right / total : 0.0);
    }
    return 0;
}
