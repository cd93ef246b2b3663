// Decoding text files and printing styled text as JSON runs.
#include "apps/velmora/Quick/TextFiles.hpp"

#include "apps/velmora/Host.hpp"
#include "apps/velmora/Quick/FileBytes.hpp"

#include "Platform/Foundation/Text/EncodingDetector.hpp"
#include "Platform/Foundation/Text/UTF8.hpp"
#include "Platform/Foundation/Values/Data.hpp"
#include "Platform/Text/Font.hpp"
#include "Toolkit/Text/NSString+NYXAdditions_Encoding.hpp"
#include "Toolkit/Text/NYXStyleValues.hpp"

#include <array>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <limits>


namespace velmora {

std::optional<DecodedFile> decodeFile(const std::string& path, std::string* error) {
    // Read through the platform, which answers a folder or an unreadable file
    // with an error record (a stream would throw on a folder).
    ns::ErrorPtr readError;
    const auto contents = ns::Data::dataWithContentsOfFile_error(ns::String(path), &readError);
    if (!contents) {
        *error = "cannot read " + path + (readError ? ": " + std::string(readError->localizedDescription().UTF8String()) : "");
        return std::nullopt;
    }
    const ns::Data& data = *contents;
    ns::StringEncoding used = ns::UTF8StringEncoding;
    auto text = NSString_NYXAdditions::stringWithContentsOfData_usedEncoding_error(&data, &used, nullptr);
    if (!text) {
        *error = "cannot decode " + path + ": no encoding fits its bytes";
        return std::nullopt;
    }
    return DecodedFile{std::move(*text), used};
}

namespace {

// Windows Latin 1's characters for 0x80–0x9F as UTF-8 (its five unassigned
// bytes are the C1 controls of the same number, as the decoding reads them).
constexpr const char* kWindowsLatin1C1[32] = {
    "\u20AC", "\u0081", "\u201A", "\u0192", "\u201E", "\u2026", "\u2020", "\u2021",
    "\u02C6", "\u2030", "\u0160", "\u2039", "\u0152", "\u008D", "\u017D", "\u008F",
    "\u0090", "\u2018", "\u2019", "\u201C", "\u201D", "\u2022", "\u2013", "\u2014",
    "\u02DC", "\u2122", "\u0161", "\u203A", "\u0153", "\u009D", "\u017E", "\u0178",
};

// Output gathered in pieces of 64 KiB, as the UTF-8 writing of a text writes it.
class PieceWriter {
public:
    static constexpr std::size_t kPiece = 64 * 1024;

    explicit PieceWriter(std::ostream& out) : out_(out) {}
    ~PieceWriter() { flush(); }
    void append(const char* bytes, std::size_t length) {
        while (length > 0) {
            const std::size_t room = std::min(length, kPiece - used_);
            std::memcpy(piece_ + used_, bytes, room);
            used_ += room;
            bytes += room;
            length -= room;
            if (used_ == kPiece) flush();
        }
    }
    // Room for `length` bytes (at most a piece) at the end of the piece,
    // written in place and then kept with commit.
    char* reserve(std::size_t length) {
        if (kPiece - used_ < length) flush();
        return piece_ + used_;
    }
    void commit(std::size_t length) { used_ += length; }
    void flush() {
        if (used_ > 0) out_.write(piece_, static_cast<std::streamsize>(used_));
        used_ = 0;
    }

private:
    std::ostream& out_;
    char piece_[kPiece];
    std::size_t used_ = 0;
};

// Text in Windows Latin 1 as UTF-8, converted in place in the output's
// piece: a byte and a copy of a few bytes each was most of a decode's time.
void appendWindowsLatin1(PieceWriter& out, std::string_view bytes) {
    struct Encoded {
        char bytes[3];
        std::size_t length;
    };
    static constexpr auto kC1 = [] {
        std::array<Encoded, 32> table{};
        for (std::size_t i = 0; i < table.size(); ++i) {
            const std::string_view text = kWindowsLatin1C1[i];
            for (std::size_t b = 0; b < text.size(); ++b) table[i].bytes[b] = text[b];
            table[i].length = text.size();
        }
        return table;
    }();
    // A byte takes at most three bytes of UTF-8.
    constexpr std::size_t kStretch = PieceWriter::kPiece / 3;
    while (!bytes.empty()) {
        const std::size_t count = std::min(bytes.size(), kStretch);
        char* const start = out.reserve(count * 3);
        char* to = start;
        for (const char c : bytes.substr(0, count)) {
            const auto byte = static_cast<std::uint8_t>(c);
            if (byte < 0x80) {
                *to++ = c;
            } else if (byte < 0xA0) {
                const Encoded& encoded = kC1[byte - 0x80];
                std::memcpy(to, encoded.bytes, 3);
                to += encoded.length;
            } else {
                *to++ = static_cast<char>(0xC0 | (byte >> 6));
                *to++ = static_cast<char>(0x80 | (byte & 0x3F));
            }
        }
        out.commit(static_cast<std::size_t>(to - start));
        bytes.remove_prefix(count);
    }
}

// The bytes with each CR LF and lone CR made one line feed, the stretches
// between carriage returns written by `stretch`.
template <class Stretch>
void withLineFeeds(std::string_view bytes, PieceWriter& out, Stretch stretch) {
    std::size_t from = 0;
    while (from < bytes.size()) {
        std::size_t next = bytes.find('\r', from);
        if (next == std::string_view::npos) next = bytes.size();
        stretch(bytes.substr(from, next - from));
        if (next == bytes.size()) break;
        out.append("\n", 1);
        from = next + 1;
        if (from < bytes.size() && bytes[from] == '\n') ++from;
    }
}

}  // namespace

bool writeDecodedFileStraight(const std::string& path, std::ostream& stream) {
    auto file = FileBytes::read(path, std::numeric_limits<std::uintmax_t>::max());
    if (!file) return false;
    std::string_view bytes = file->view();
    const auto choice = ns::chooseStandardEncoding(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    if (choice.decoded || !choice.wholeIn) return false;
    PieceWriter out(stream);
    if (*choice.wholeIn == ns::UTF8StringEncoding) {
        // Valid UTF-8 (the choice checked it): the text is the bytes without
        // the byte-order mark, which the decoding drops.
        if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
        withLineFeeds(bytes, out, [&out](std::string_view stretch) { out.append(stretch.data(), stretch.size()); });
        return true;
    }
    if (*choice.wholeIn == ns::WindowsCP1252StringEncoding) {
        withLineFeeds(bytes, out, [&out](std::string_view stretch) { appendWindowsLatin1(out, stretch); });
        return true;
    }
    return false;
}

std::optional<DecodedFile> decodeFileAtMost(const std::string& path, std::uintmax_t maximumBytes, std::string* error) {
    std::error_code failure;
    const auto size = std::filesystem::file_size(path, failure);
    if (!failure && size > maximumBytes) {
        *error = path + " is larger than " + std::to_string(maximumBytes / (1024 * 1024)) + " MB";
        return std::nullopt;
    }
    return decodeFile(path, error);
}

std::string textArgument(const std::string& argument, std::size_t maximumBytes) {
    if (argument != "-") return argument;
    std::string bytes;
    char buffer[65536];
    while (std::cin.read(buffer, sizeof buffer) || std::cin.gcount() > 0) {
        bytes.append(buffer, static_cast<std::size_t>(std::cin.gcount()));
        if (bytes.size() > maximumBytes) break;
    }
    return bytes;
}

nlohmann::ordered_json styledTextJSON(const ns::AttributedString& styled, const ui::Font& baseFont) {
    auto runs = nlohmann::ordered_json::array();
    for (const auto& run : NYXStyledRunsOfText(styled, baseFont)) {
        const auto& v = run.values;
        runs.push_back({{"location", run.range.location},
                        {"length", run.range.length},
                        {"bold", v.bold},
                        {"italic", v.italic},
                        {"underline", v.underline},
                        {"strikethrough", v.strikethrough},
                        {"highlight", kHighlightNames[v.highlight]},
                        {"script", v.script < 0 ? "sub" : v.script > 0 ? "super" : "none"},
                        {"heading", v.heading},
                        {"list", v.list}});
    }
    return {{"text", styled.string().UTF8String()}, {"runs", runs}};
}

std::optional<MarkupInputs> readMarkupInputs(const std::string& path, const std::string& font, double size, int* status) {
    ns::ErrorPtr error;
    auto data = ns::Data::dataWithContentsOfFile_error(ns::String(path), &error);
    if (!data) {
        *status = fail("cannot read " + path + ": " + (error ? error->localizedDescription().UTF8String() : "unknown error"));
        return std::nullopt;
    }
    std::string_view bytes = data->asStringView();
    if (!ns::utf8::isValid(bytes)) {
        *status = fail(path + " is not UTF-8 text");
        return std::nullopt;
    }
    // The app saves UTF-8 with a byte-order mark; the mark is no character of the text.
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
    auto baseFont = ui::Font::fontWithName_size(ns::String(font), size);
    if (!baseFont) {
        *status = fail("unknown font " + font);
        return std::nullopt;
    }
    return MarkupInputs{ns::MutableString(ns::String(bytes)), baseFont};
}

namespace {

// Output gathered a megabyte at a time: a text of millions of runs is
// written in a few large pieces, not a piece per value.
class ChunkedOutput {
public:
    explicit ChunkedOutput(std::ostream& out) : out_(out) { buffer_.reserve(kChunk + 4096); }
    ~ChunkedOutput() { flush(); }
    ChunkedOutput& operator<<(std::string_view text) {
        buffer_.append(text);
        if (buffer_.size() >= kChunk) flush();
        return *this;
    }
    ChunkedOutput& operator<<(ns::Integer number) {
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
        return *this << std::string_view(digits, static_cast<std::size_t>(end - digits));
    }
    void flush() {
        out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
        buffer_.clear();
    }

private:
    static constexpr std::size_t kChunk = std::size_t{1} << 20;
    std::ostream& out_;
    std::string buffer_;
};

// The JSON string of valid UTF-8, as the JSON library writes it (dump): the
// quote, the backslash and control characters escaped (\b \t \n \f \r, the
// others as \u00xx), every other character as it is.
void writeJSONString(ChunkedOutput& out, std::string_view utf8) {
    out << "\"";
    std::size_t plain = 0;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        out << utf8.substr(plain, i - plain);
        plain = i + 1;
        switch (c) {
        case '"': out << "\\\""; break;
        case '\\': out << "\\\\"; break;
        case '\b': out << "\\b"; break;
        case '\t': out << "\\t"; break;
        case '\n': out << "\\n"; break;
        case '\f': out << "\\f"; break;
        case '\r': out << "\\r"; break;
        default: {
            static constexpr char kHex[] = "0123456789abcdef";
            const char escaped[] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 15]};
            out << std::string_view(escaped, sizeof escaped);
        }
        }
    }
    out << utf8.substr(plain) << "\"";
}

}  // namespace

void writeStyledTextJSON(std::ostream& stream, const ns::AttributedString& styled, const ui::Font& baseFont) {
    ChunkedOutput out(stream);
    // The text as the JSON library escapes it, then each run in the layout of dump(2).
    out << "{\n  \"text\": ";
    {
        const std::string text = styled.string().UTF8String();
        // Text the JSON library would refuse (a lone surrogate) is refused by it as before.
        if (ns::utf8::isValid(text)) writeJSONString(out, text);
        else out << nlohmann::ordered_json(text).dump();
    }
    out << ",\n  \"runs\": [";
    const auto runs = NYXStyledRunsOfText(styled, baseFont);
    std::string_view separator = "\n";
    auto flag = [](bool value) { return value ? std::string_view("true") : std::string_view("false"); };
    for (const auto& run : runs) {
        const auto& v = run.values;
        out << separator << "    {\n"
            << "      \"location\": " << run.range.location << ",\n"
            << "      \"length\": " << run.range.length << ",\n"
            << "      \"bold\": " << flag(v.bold) << ",\n"
            << "      \"italic\": " << flag(v.italic) << ",\n"
            << "      \"underline\": " << flag(v.underline) << ",\n"
            << "      \"strikethrough\": " << flag(v.strikethrough) << ",\n"
            << "      \"highlight\": \"" << kHighlightNames[v.highlight] << "\",\n"
            << "      \"script\": \"" << (v.script < 0 ? "sub" : v.script > 0 ? "super" : "none") << "\",\n"
            << "      \"heading\": " << ns::Integer{v.heading} << ",\n"
            << "      \"list\": " << flag(v.list) << "\n"
            << "    }";
        separator = ",\n";
    }
    out << (runs.empty() ? "]" : "\n  ]") << "\n}";
}

}  // namespace velmora
