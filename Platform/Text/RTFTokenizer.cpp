// The RTF tokenizer; see RTFTokenizer.hpp.
#include "Platform/Text/RTFTokenizer.hpp"

#include <limits>

namespace ui {

namespace {

// Cuts RTF bytes into tokens with a single cursor, position_, that only moves forward. next()
// looks at one byte to choose between brace, text run and escape, and hands letters after a
// backslash to controlWord(), which also takes the parameter, the delimiter and any binary data.
// Token words are views into the input, so the bytes must outlive the tokens. At the end of the
// data next() keeps returning End.
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
// Line ends count as special so that a text run stops before them; next() then skips them, and raw
// line breaks never become text.
bool isSpecial(char c) { return c == '{' || c == '}' || c == '\\' || c == '\r' || c == '\n'; }

RTFToken endAt(std::size_t offset) {
    RTFToken token;
    token.offset = offset;
    return token;
}

}  // namespace

RTFToken RTFTokenizer::next() {
    RTFToken token;
    while (position_ < data_.size() && (data_[position_] == '\r' || data_[position_] == '\n')) ++position_;
    token.offset = position_;
    if (position_ >= data_.size()) return token;
    const char c = data_[position_];
    if (c == '{' || c == '}') {
        ++position_;
        token.kind = c == '{' ? RTFToken::Kind::GroupOpen : RTFToken::Kind::GroupClose;
        return token;
    }
    if (c != '\\') {
        const std::size_t start = position_;
        while (position_ < data_.size() && !isSpecial(data_[position_])) ++position_;
        token.kind = RTFToken::Kind::Text;
        token.word = data_.substr(start, position_ - start);
        return token;
    }
    const std::size_t start = position_++;
    // The cursor already stands at the end here, so later calls return End too.
    if (position_ >= data_.size()) return endAt(start);
    const char after = data_[position_];
    if (isLetter(after)) return controlWord(start);
    if (after == '\'') {
        // Both digits must exist at +1 and +2 from the quote; a cut-off escape moves the cursor to
        // the end so that the stream stays ended.
        if (position_ + 2 >= data_.size()) {
            position_ = data_.size();
            return endAt(start);
        }
        const int high = hexValue(data_[position_ + 1]), low = hexValue(data_[position_ + 2]);
        // All three bytes are consumed before the digits are judged, so a broken escape leaves
        // none of them behind as text.
        position_ += 3;
        if (high < 0 || low < 0) return next();  // a broken escape is dropped
        token.kind = RTFToken::Kind::HexByte;
        token.byte = static_cast<std::uint8_t>(high * 16 + low);
        return token;
    }
    // For a backslash before CR LF only the CR is taken here; the next call skips the LF, so the
    // pair gives one paragraph mark.
    ++position_;
    token.kind = RTFToken::Kind::ControlSymbol;
    // A backslash before a line end is a paragraph mark.
    token.symbol = after == '\r' ? '\n' : after;
    return token;
}

RTFToken RTFTokenizer::controlWord(std::size_t start) {
    RTFToken token;
    token.kind = RTFToken::Kind::ControlWord;
    token.offset = start;
    const std::size_t wordStart = position_;
    while (position_ < data_.size() && isLetter(data_[position_])) ++position_;
    token.word = data_.substr(wordStart, std::min(position_ - wordStart, cMaximumWordLength));
    bool negative = false;
    // A hyphen belongs to the parameter only when a digit follows; otherwise it stays in the data
    // as text.
    if (position_ + 1 < data_.size() && data_[position_] == '-' && isDigit(data_[position_ + 1])) {
        negative = true;
        ++position_;
    }
    std::int64_t value = 0;
    std::size_t digits = 0;
    while (position_ < data_.size() && isDigit(data_[position_])) {
        // Digits past the tenth are consumed but not added, so value stays below 10^10 and cannot
        // overflow before the clamp.
        if (digits++ < cMaximumParameterDigits) value = value * 10 + (data_[position_] - '0');
        ++position_;
    }
    if (digits > 0) {
        token.hasParameter = true;
        value = std::min<std::int64_t>(value, std::numeric_limits<std::int32_t>::max());
        token.parameter = static_cast<std::int32_t>(negative ? -value : value);
    }
    // Exactly one space is the delimiter; a second one is text.
    if (position_ < data_.size() && data_[position_] == ' ') ++position_;
    // The raw bytes start after the delimiter and are passed over unparsed, so braces inside them
    // do not count as groups. A negative length counts as 0.
    if (token.word == "bin" && token.hasParameter) {
        const std::size_t length = token.parameter > 0 ? static_cast<std::size_t>(token.parameter) : 0;
        const std::size_t available = std::min(length, data_.size() - position_);
        token.kind = RTFToken::Kind::Binary;
        token.word = data_.substr(position_, available);
        position_ += available;
    }
    return token;
}

// Line ends are passed without being counted, and a hex escape counts as one character for its
// four bytes. A brace or other backslash stops the skip early and stays for next().
void RTFTokenizer::skipUnicodeFallback(int count) {
    for (int skipped = 0; skipped < count && position_ < data_.size();) {
        const char c = data_[position_];
        if (c == '\r' || c == '\n') {
            ++position_;
            continue;
        }
        if (c == '{' || c == '}') return;
        if (c == '\\') {
            if (position_ + 3 < data_.size() && data_[position_ + 1] == '\'' && hexValue(data_[position_ + 2]) >= 0 &&
                hexValue(data_[position_ + 3]) >= 0) {
                position_ += 4;
                ++skipped;
                continue;
            }
            return;
        }
        ++position_;
        ++skipped;
    }
}

}  // namespace ui
