// Form and query reading for the cloud fakes.
#include "Dockra/Providers/Testing/DXFakeServerForms.hpp"

#include "Platform/Security/Crypto.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>

namespace DXFakeServerForms {

namespace {

// Gives 0 to 15 for a hex digit in either case and -1 for any other character; urlDecoded reads
// the negative value as a broken escape.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string urlDecoded(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // `low` is looked up only after `high` held, and `high` only when two characters follow
        // the "%", so neither index leaves the text. "%2F" gives 2 * 16 + 15 = 47, a slash; "%4"
        // at the end keeps its "%" and goes on with the "4".
        const int high = text[i] == '%' && i + 2 < text.size() ? hexDigit(text[i + 1]) : -1;
        const int low = high >= 0 ? hexDigit(text[i + 2]) : -1;
        if (low >= 0) {
            out += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            out += text[i] == '+' ? ' ' : text[i];
        }
    }
    return out;
}

std::map<std::string, std::string> formFields(const std::string& text) {
    std::map<std::string, std::string> fields;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('&', start);
        if (end == std::string::npos) end = text.size();
        const std::string pair = text.substr(start, end - start);
        const auto equals = pair.find('=');
        // Decoding comes after the split, so "a=x%26y" stays one field with the value "x&y". The
        // first "=" divides the pair: "a=b=c" gives "b=c", a bare "a" gives "". Empty pairs, as in
        // "a=1&&b=2", are skipped.
        if (!pair.empty()) fields[urlDecoded(pair.substr(0, equals))] = equals == std::string::npos ? "" : urlDecoded(pair.substr(equals + 1));
        start = end + 1;
    }
    return fields;
}

std::map<std::string, std::string> queryFields(const std::string& target) {
    const auto mark = target.find('?');
    return formFields(mark == std::string::npos ? std::string() : target.substr(mark + 1));
}

std::string lowercased(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string challengeOf(const std::string& verifier) { return sec::base64URLEncoded(sec::sha256Digest(verifier)); }

ns::testing::LoopbackResponse jsonAnswer(int status, const nlohmann::json& body, ns::testing::HeaderList headers) {
    // Appended without looking for an existing Content-Type, so a caller that passes one sends
    // two.
    headers.emplace_back("Content-Type", "application/json");
    return {status, std::move(headers), body.dump()};
}

}  // namespace DXFakeServerForms
