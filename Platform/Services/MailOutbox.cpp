// The outbox writer: mails as MIME messages, messages as JSON records.
#include "Platform/Services/MailOutbox.hpp"

#include "Platform/Foundation/Services/Sandbox.hpp"
#include "Platform/Foundation/Values/UUID.hpp"

#include <nlohmann/json.hpp>

#include <array>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

namespace svc::MailOutbox {

namespace {

namespace fs = std::filesystem;

// Used with code 1 when the outbox folder is missing and code 2 when a file could not be written.
const ns::String cOutboxErrorDomain = u"MailOutboxErrorDomain";
const char* const kCRLF = "\r\n";
// Must stay a multiple of 3: 57 / 3 * 4 gives 76 characters without padding, so "=" can appear
// only on the last line.
constexpr std::size_t kBase64LineBytes = 57;  // 76 characters a line

void fail(ns::ErrorPtr* error, ns::Integer code, const std::string& message) {
    if (error) *error = ns::Error::errorWithDomain_code_message(cOutboxErrorDomain, code, ns::String(message.c_str()));
}

std::string utf8(const ns::String& text) { return text.UTF8String(); }

// Header values are one line: CR, LF and the other C0 controls go.
std::string headerSafe(const std::string& value) {
    std::string kept;
    kept.reserve(value.size());
    for (char c : value) {
        // Where char is signed, UTF-8 bytes from 0x80 up are negative and would be dropped by the
        // range test below without this cast.
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '\t') kept.push_back(' ');
        else if (byte >= 0x20 && byte != 0x7F) kept.push_back(c);
    }
    return kept;
}

// An empty string counts as plain. Controls and 0x7F do not, so a plain value can go into a header
// as it is.
bool isPlainASCII(const std::string& value) {
    for (char c : value)
        if (static_cast<unsigned char>(c) >= 0x7F || static_cast<unsigned char>(c) < 0x20) return false;
    return true;
}

// Pads the end of its input, so a caller that splits data must pass multiples of 3 bytes in each
// piece but the last. The single byte 0x41 gives the indexes 16 and 16 and comes out as "QQ==".
void base64Append(std::string& out, const std::uint8_t* bytes, std::size_t length) {
    static const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (std::size_t i = 0; i < length; i += 3) {
        const std::uint32_t chunk = (std::uint32_t(bytes[i]) << 16) | (i + 1 < length ? std::uint32_t(bytes[i + 1]) << 8 : 0) |
                                    (i + 2 < length ? std::uint32_t(bytes[i + 2]) : 0);
        out.push_back(kAlphabet[(chunk >> 18) & 63]);
        out.push_back(kAlphabet[(chunk >> 12) & 63]);
        out.push_back(i + 1 < length ? kAlphabet[(chunk >> 6) & 63] : '=');
        out.push_back(i + 2 < length ? kAlphabet[chunk & 63] : '=');
    }
}

// Base64 in lines of 76 characters, written piece by piece.
void writeBase64Lines(std::ostream& out, const std::uint8_t* bytes, std::size_t length) {
    std::string line;
    // 100 bytes become a line of 76 characters from 57 bytes and one of 60 from the remaining 43.
    // Empty input writes nothing, not even a line end.
    for (std::size_t offset = 0; offset < length; offset += kBase64LineBytes) {
        line.clear();
        base64Append(line, bytes + offset, std::min(kBase64LineBytes, length - offset));
        out << line << kCRLF;
    }
}

// Cuts UTF-8 into pieces of at most `limit` bytes without splitting a character.
std::vector<std::string> utf8Pieces(const std::string& value, std::size_t limit) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (start < value.size()) {
        // The cut moves back while it would land on a continuation byte (10xxxxxx). With limit 45
        // and a two-byte character at offsets 44 and 45, the piece ends at 44. Stopping at start +
        // 1 keeps each piece non-empty, so malformed input cannot loop forever.
        std::size_t end = std::min(value.size(), start + limit);
        while (end < value.size() && end > start + 1 && (static_cast<unsigned char>(value[end]) & 0xC0) == 0x80) --end;
        pieces.push_back(value.substr(start, end - start));
        start = end;
    }
    return pieces;
}

// An unstructured header: plain when short ASCII, else RFC 2047 encoded
// words, one per folded line.
void writeTextHeader(std::ostream& out, const char* name, const std::string& raw) {
    const std::string value = headerSafe(raw);
    // 900 leaves room for the header name within the 998 characters RFC 5322 allows on a line.
    if (isPlainASCII(value) && value.size() <= 900) {
        out << name << ": " << value << kCRLF;
        return;
    }
    out << name << ":";
    // 45 bytes give 60 base64 characters, and the 12 characters around them make 72, within the 75
    // that RFC 2047 allows for an encoded word. The space that starts each word also marks the
    // next line as a continuation of the header.
    for (const auto& piece : utf8Pieces(value, 45)) {
        std::string word;
        base64Append(word, reinterpret_cast<const std::uint8_t*>(piece.data()), piece.size());
        out << " =?UTF-8?B?" << word << "?=" << kCRLF;
    }
    if (value.empty()) out << kCRLF;
}

void writeAddressHeader(std::ostream& out, const char* name, const std::vector<ns::String>& addresses) {
    if (addresses.empty()) return;
    std::string joined;
    for (const auto& address : addresses) {
        const std::string one = headerSafe(utf8(address));
        // Skipped so that an address with nothing left after cleaning does not leave a stray
        // comma; if none remain, the header is left out.
        if (one.empty()) continue;
        joined += (joined.empty() ? "" : ", ") + one;
    }
    if (!joined.empty()) writeTextHeader(out, name, joined);
}

// The type goes into a header unencoded, so it must be exactly token/token. "image/png" passes,
// while "text/plain; charset=x" falls back to the generic type because of the semicolon and space.
std::string mediaType(const ns::String& type) {
    static const std::regex kToken(R"(^[A-Za-z0-9!#$&^_.+-]+/[A-Za-z0-9!#$&^_.+-]+$)");
    const std::string value = utf8(type);
    return std::regex_match(value, kToken) ? value : std::string("application/octet-stream");
}

// A file name parameter: quoted when plain ASCII, else RFC 2231 in pieces.
std::string nameParameter(const char* parameter, const std::string& raw) {
    const std::string name = headerSafe(raw).empty() ? std::string("attachment") : headerSafe(raw);
    if (isPlainASCII(name) && name.size() <= 200) {
        std::string quoted;
        for (char c : name) {
            // Without the backslash a quote in the name would end the quoted string early: a"b is
            // written as a\"b.
            if (c == '"' || c == '\\') quoted.push_back('\\');
            quoted.push_back(c);
        }
        return std::string(parameter) + "=\"" + quoted + "\"";
    }
    static const char* kHex = "0123456789ABCDEF";
    // Starts with one empty piece so that back() is valid for the first character.
    std::vector<std::string> encoded(1);
    for (char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        std::string unit;
        if (std::isalnum(byte) || byte == '.' || byte == '-' || byte == '_') unit.push_back(c);
        else unit = std::string("%") + kHex[byte >> 4] + kHex[byte & 15];
        // A unit is one plain character or a whole %XX group, so an escape is never split between
        // two pieces.
        if (encoded.back().size() + unit.size() > 60) encoded.emplace_back();
        encoded.back() += unit;
    }
    std::string joined;
    for (std::size_t i = 0; i < encoded.size(); ++i) {
        // Pieces are numbered from 0 and only the first names the character set. For the parameter
        // "name", "é" (bytes C3 A9) gives name*0*=utf-8''%C3%A9; a second piece would follow on a
        // folded line as name*1*=.
        joined += (i ? ";\r\n " : "") + std::string(parameter) + "*" + std::to_string(i) + "*=" + (i ? "" : "utf-8''") + encoded[i];
    }
    return joined;
}

std::string rfc5322Date() {
    // Fixed English names, because the mail date format requires them whatever the locale. The
    // time is taken in UTC, which is why the offset is the constant +0000.
    static const std::array<const char*, 7> kDays = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const std::array<const char*, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%s, %02d %s %04d %02d:%02d:%02d +0000", kDays[utc.tm_wday], utc.tm_mday,
                  kMonths[utc.tm_mon], utc.tm_year + 1900, utc.tm_hour, utc.tm_min, utc.tm_sec);
    return buffer;
}

// The next free "prefix-NNNN" of the outbox.
fs::path nextEntry(const fs::path& folder, const std::string& prefix, const std::string& extension) {
    // Takes the lowest free number, so gaps left by deleted entries are filled again. Numbers are
    // padded to four digits and simply grow wider after 9999.
    for (int number = 1;; ++number) {
        char stem[32];
        std::snprintf(stem, sizeof stem, "%s-%04d", prefix.c_str(), number);
        std::error_code ignored;
        // The bare stem is tested too, because a message keeps its attachments in a folder of that
        // name; a leftover "message-0007" folder makes the search go on to 0008.
        if (!fs::exists(folder / (stem + extension), ignored) && !fs::exists(folder / stem, ignored)) return folder / (stem + extension);
    }
}

// A file name that stays inside its folder.
std::string safeFileName(const std::string& raw, std::size_t index) {
    std::string name = headerSafe(raw);
    // Both separators count, so "x\y/b.txt" becomes "b.txt". Leading dots and spaces go next,
    // which turns ".." into an empty name and then, for index 0, into "attachment-1".
    if (auto slash = name.find_last_of("/\\"); slash != std::string::npos) name = name.substr(slash + 1);
    while (!name.empty() && (name.front() == '.' || name.front() == ' ')) name.erase(0, 1);
    if (name.empty()) name = "attachment-" + std::to_string(index + 1);
    return name;
}

bool finishFile(std::ofstream& out, const fs::path& temporary, const fs::path& target, ns::ErrorPtr* error) {
    // Flushing first lets good() see errors from data still in the buffer. A stream that never
    // opened fails the same test, so callers need not check the opening themselves.
    out.flush();
    const bool written = out.good();
    out.close();
    std::error_code failure;
    // The target name appears only through this rename, once the content has been written in full.
    if (written) fs::rename(temporary, target, failure);
    if (!written || failure) {
        fs::remove(temporary, failure);
        fail(error, 2, "the outbox could not be written");
        return false;
    }
    return true;
}

}  // namespace

ns::String path() { return ns::Sandbox::home().stringByAppendingPathComponent(u"Outbox"); }

// Can be called again at will: create_directories reports no error for a folder that already
// exists.
bool setUp() {
    std::error_code failure;
    fs::create_directories(fs::path(utf8(path())), failure);
    return !failure && fs::is_directory(fs::path(utf8(path())), failure);
}

// The folder's existence is the only state, looked up on each call, so removing the folder turns
// sending off at once.
bool canSendMail() {
    std::error_code failure;
    return fs::is_directory(fs::path(utf8(path())), failure);
}
bool canSendText() { return canSendMail(); }
bool canSendAttachments() { return canSendMail(); }

void writeMIMEMessage(const Composition& mail, Disposition disposition, std::ostream& out) {
    // The parts are written in base64, which has neither "-" nor "_", so no content line can be
    // mistaken for this boundary.
    const std::string boundary = "=_part_" + utf8(ns::UUID().UUIDString());
    out << "MIME-Version: 1.0" << kCRLF << "Date: " << rfc5322Date() << kCRLF;
    writeAddressHeader(out, "To", mail.toRecipients);
    writeAddressHeader(out, "Cc", mail.ccRecipients);
    writeAddressHeader(out, "Bcc", mail.bccRecipients);
    writeTextHeader(out, "Subject", utf8(mail.subject.value_or(u"")));
    // Asks mail programs that honour this header to open the file as an unsent draft.
    if (disposition == Saved) out << "X-Unsent: 1" << kCRLF;
    // The second CRLF is the blank line that ends the headers, so any new header has to be written
    // above this point.
    out << "Content-Type: multipart/mixed; boundary=\"" << boundary << "\"" << kCRLF << kCRLF;

    // Held in a local because the encoder reads through a raw pointer, and the string must outlive
    // that call.
    const std::string body = utf8(mail.body);
    out << "--" << boundary << kCRLF << "Content-Type: " << (mail.bodyIsHTML ? "text/html" : "text/plain") << "; charset=\"utf-8\""
        << kCRLF << "Content-Transfer-Encoding: base64" << kCRLF << kCRLF;
    writeBase64Lines(out, reinterpret_cast<const std::uint8_t*>(body.data()), body.size());
    for (const auto& attachment : mail.attachments) {
        const std::string name = utf8(attachment.fileName);
        out << "--" << boundary << kCRLF << "Content-Type: " << mediaType(attachment.type) << "; " << nameParameter("name", name) << kCRLF
            << "Content-Disposition: attachment; " << nameParameter("filename", name) << kCRLF << "Content-Transfer-Encoding: base64"
            << kCRLF << kCRLF;
        writeBase64Lines(out, attachment.data.bytes(), static_cast<std::size_t>(attachment.data.length()));
    }
    // The trailing "--" marks the end of the last part. It starts on a line of its own because
    // encoded content ends with CRLF, and an empty part ends with the blank line after its
    // headers.
    out << "--" << boundary << "--" << kCRLF;
}

std::optional<ns::String> writeMail(const Composition& mail, Disposition disposition, ns::ErrorPtr* error) {
    if (!canSendMail()) {
        fail(error, 1, "no mail account is set up");
        return std::nullopt;
    }
    const fs::path target = nextEntry(fs::path(utf8(path())), "mail", ".eml");
    // In the same folder as the target, so the rename stays within one file system and a
    // half-written mail never bears the .eml name.
    const fs::path temporary = target.string() + ".part";
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    writeMIMEMessage(mail, disposition, out);
    if (!finishFile(out, temporary, target, error)) return std::nullopt;
    return ns::String(target.string().c_str());
}

// Writes the attachment files first and the record last, so a record that exists has its files
// beside it. If any file fails, the whole attachment folder is removed.
std::optional<ns::String> writeMessage(const Composition& message, ns::ErrorPtr* error) {
    if (!canSendText()) {
        fail(error, 1, "messages are not set up");
        return std::nullopt;
    }
    const fs::path target = nextEntry(fs::path(utf8(path())), "message", ".json");
    // For "message-0007.json" this is "message-0007". nextEntry picked a number whose folder did
    // not exist, which is what lets the failure paths remove it whole.
    const fs::path folder = target.parent_path() / target.stem();
    // ordered_json keeps the keys in the order given here. A missing subject is stored as null,
    // which differs from an empty one.
    nlohmann::ordered_json record{{"recipients", nlohmann::json::array()},
                                  {"subject", message.subject ? nlohmann::json(utf8(*message.subject)) : nlohmann::json()},
                                  {"body", utf8(message.body)},
                                  {"attachments", nlohmann::json::array()}};
    for (const auto& recipient : message.toRecipients) record["recipients"].push_back(utf8(recipient));
    std::error_code failure;
    for (std::size_t index = 0; index < message.attachments.size(); ++index) {
        const auto& attachment = message.attachments[index];
        // Made only when there is an attachment. The error code is not looked at, since a missing
        // folder shows up when the file fails to open.
        fs::create_directories(folder, failure);
        // A name already taken gets the attachment's position in front: a second "a.txt" becomes
        // "2-a.txt".
        std::string name = safeFileName(utf8(attachment.fileName), index);
        while (fs::exists(folder / name, failure)) name = std::to_string(index + 1) + "-" + name;
        std::ofstream out(folder / (name + ".part"), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(attachment.data.bytes()), static_cast<std::streamsize>(attachment.data.length()));
        if (!finishFile(out, folder / (name + ".part"), folder / name, error)) {
            fs::remove_all(folder, failure);
            return std::nullopt;
        }
        // "file" is relative to the outbox, such as "message-0007/a.txt", and may differ from
        // "name", which keeps the file name as the sender gave it.
        record["attachments"].push_back({{"file", (target.stem() / name).string()},
                                         {"name", utf8(attachment.fileName)},
                                         {"type", utf8(attachment.type)},
                                         {"bytes", attachment.data.length()}});
    }
    const fs::path temporary = target.string() + ".part";
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    // With the replace handler, invalid UTF-8 becomes U+FFFD; the default handler would throw
    // instead.
    out << record.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
    if (!finishFile(out, temporary, target, error)) {
        fs::remove_all(folder, failure);
        return std::nullopt;
    }
    return ns::String(target.string().c_str());
}

}  // namespace svc::MailOutbox
