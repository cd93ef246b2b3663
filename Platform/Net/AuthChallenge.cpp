// A small hand-written scanner for the challenge grammar of RFC 9110:
//   challenge = scheme [ 1*SP ( token68 / #auth-param ) ]
//   auth-param = token "=" ( token / quoted-string )
// Challenges and parameters are both comma-separated, so a token followed by
// "=" starts a parameter, and a token followed by a blank and another token
// (or the end) starts a new challenge.
#include "Platform/Net/AuthChallenge.hpp"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <strings.h>

namespace ns {

namespace {

const std::size_t cMaximumFieldLength = 16 * 1024;
const std::size_t cMaximumChallenges = 16;
const std::size_t cMaximumParameters = 32;

bool isTokenCharacter(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return std::isalnum(u) || std::strchr("!#$%&'*+-.^_`|~", c) != nullptr;
}

class Scanner {
public:
    explicit Scanner(std::string_view text) : text_(text) {}
    bool atEnd() const { return position_ >= text_.size(); }
    char peek() const { return atEnd() ? '\0' : text_[position_]; }
    void skipBlanks() {
        while (!atEnd() && (peek() == ' ' || peek() == '\t')) ++position_;
    }
    void skipBlanksAndCommas() {
        while (!atEnd() && (peek() == ' ' || peek() == '\t' || peek() == ',')) ++position_;
    }
    std::string token() {
        std::size_t start = position_;
        while (!atEnd() && isTokenCharacter(peek())) ++position_;
        return std::string(text_.substr(start, position_ - start));
    }
    // A token68 may end in "=" padding.
    std::string token68Tail() {
        std::size_t start = position_;
        while (!atEnd() && peek() == '=') ++position_;
        return std::string(text_.substr(start, position_ - start));
    }
    std::string quoted() {
        std::string value;
        ++position_;  // opening quote
        while (!atEnd() && peek() != '"') {
            if (peek() == '\\' && position_ + 1 < text_.size()) ++position_;
            value += text_[position_++];
        }
        if (!atEnd()) ++position_;  // closing quote (a missing one ends the field)
        return value;
    }
    // Skips a character nothing in the grammar accepts here.
    void skipOne() {
        if (!atEnd()) ++position_;
    }
    std::size_t position() const { return position_; }
    void rewind(std::size_t position) { position_ = position; }

private:
    std::string_view text_;
    std::size_t position_ = 0;
};

std::string lowercased(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

}  // namespace

std::vector<AuthChallenge> parseAuthChallenges(const std::string& field) {
    Scanner scanner(std::string_view(field).substr(0, std::min(field.size(), cMaximumFieldLength)));
    std::vector<AuthChallenge> challenges;
    while (true) {
        scanner.skipBlanksAndCommas();
        if (scanner.atEnd()) break;
        std::string scheme = scanner.token();
        if (scheme.empty()) {
            scanner.skipOne();
            continue;
        }
        if (challenges.size() == cMaximumChallenges) break;
        AuthChallenge challenge{scheme, {}};
        // Parameters follow until a token that is not followed by "=".
        while (true) {
            scanner.skipBlanksAndCommas();
            std::size_t mark = scanner.position();
            std::string name = scanner.token();
            if (name.empty()) {
                if (!scanner.atEnd() && scanner.peek() != ',') scanner.skipOne();
                if (scanner.atEnd() || name.empty()) break;
            }
            scanner.skipBlanks();
            if (scanner.peek() != '=') {
                scanner.rewind(mark);  // the next challenge's scheme
                break;
            }
            std::size_t afterName = scanner.position();
            scanner.skipOne();
            scanner.skipBlanks();
            std::string value;
            if (scanner.peek() == '"') {
                value = scanner.quoted();
            } else if (scanner.peek() == '=' || scanner.atEnd() || scanner.peek() == ',') {
                // token68 such as "abc==": keep it whole as a parameter-less value.
                scanner.rewind(afterName);
                value = name + scanner.token68Tail();
                name.clear();
            } else {
                value = scanner.token();
            }
            if (challenge.parameters.size() < cMaximumParameters) {
                challenge.parameters.emplace_back(lowercased(name), value);
            }
        }
        challenges.push_back(std::move(challenge));
    }
    return challenges;
}

bool offersAuthScheme(const std::vector<AuthChallenge>& challenges, const std::string& scheme) {
    return std::any_of(challenges.begin(), challenges.end(),
                       [&](const AuthChallenge& c) { return strcasecmp(c.scheme.c_str(), scheme.c_str()) == 0; });
}

}  // namespace ns
