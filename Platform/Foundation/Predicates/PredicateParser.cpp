// Reads predicate formats: a recursive-descent parser over UTF-16 that fills
// in the substitutions from the argument array as it meets them.
#include "Platform/Foundation/Values/Exception.hpp"
#include "Platform/Foundation/Predicates/PredicateNode.hpp"

#include <cstdint>
#include <optional>

namespace ns {

namespace {

using NodePtr = std::shared_ptr<const Predicate::Node>;
using Node = Predicate::Node;

// Code units from 0x80 up all count as letters, so both halves of a surrogate pair pass and
// non-ASCII keys need no decoding.
bool isIdentifierStart(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || c == u'$' || c >= 0x80; }
// Digits may continue a name but not begin it, which lets parseExpression tell a number from a key
// path by its first character.
bool isIdentifierPart(char16_t c) { return isIdentifierStart(c) || (c >= u'0' && c <= u'9'); }
bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Folds only a-z, which is enough because the keywords passed in are plain ASCII.
bool equalsIgnoringCase(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char16_t x = a[i], y = b[i];
        if (x >= u'a' && x <= u'z') x = static_cast<char16_t>(x - 32);
        if (y >= u'a' && y <= u'z') y = static_cast<char16_t>(y - 32);
        if (x != y) return false;
    }
    return true;
}

// A single-use parser: position_ and argumentIndex_ only move forward as the tree is built. Each
// precedence level calls the next tighter one, from parseOr through parseAnd and parseNot to
// parsePrimary, which takes a parenthesised predicate or a comparison. The accept methods consume
// a token only on a match; the parse methods consume or raise through fail(), so no partial tree
// is returned.
class Parser {
public:
    // text_ views the caller's format and arguments_ refers to the caller's array, so both must
    // outlive the parser.
    Parser(const String& format, const Array& arguments) : text_(format.view()), arguments_(arguments), format_(format) {}

    NodePtr parse() {
        NodePtr node = parseOr();
        skipSpace();
        // Text left after a complete predicate is an error: `a = 1 b` stops before `b` and raises.
        if (position_ != text_.size()) fail();
        return node;
    }

private:
    // Being noreturn, it can end a branch of a method that must return a value, as in
    // parseOperator.
    [[noreturn]] void fail() const {
        Exception::raise(NSInvalidArgumentException,
                         stringWithFormat("Unable to parse the format string \"%@\"", format_));
    }

    void skipSpace() {
        while (position_ < text_.size() && (text_[position_] == u' ' || text_[position_] == u'\t' ||
                                            text_[position_] == u'\n' || text_[position_] == u'\r'))
            ++position_;
    }
    bool atEnd() { skipSpace(); return position_ >= text_.size(); }

    // A keyword is a whole identifier, compared without case.
    bool peekKeyword(std::u16string_view word) {
        // Blanks stay skipped even when the word does not match; that is harmless, since blanks
        // between tokens carry no meaning.
        skipSpace();
        // position_ never passes the end of the text, so this subtraction cannot wrap around.
        if (text_.size() - position_ < word.size()) return false;
        if (!equalsIgnoringCase(text_.substr(position_, word.size()), word)) return false;
        size_t end = position_ + word.size();
        // The word must end here: `ORDER` is not read as OR because `D` could continue the name,
        // while `NOT(` is accepted.
        return end >= text_.size() || !isIdentifierPart(text_[end]);
    }
    bool acceptKeyword(std::u16string_view word) {
        if (!peekKeyword(word)) return false;
        position_ += word.size();
        return true;
    }
    // A plain prefix match with no check of what follows, so callers with overlapping symbols must
    // try the longer one first. At the end of the text substr gives an empty view, which matches
    // no symbol.
    bool acceptSymbol(std::u16string_view symbol) {
        skipSpace();
        if (text_.substr(position_, symbol.size()) != symbol) return false;
        position_ += symbol.size();
        return true;
    }

    NodePtr compound(Node::Kind kind, std::vector<NodePtr> children) {
        auto node = std::make_shared<Node>();
        node->kind = kind;
        node->children = std::move(children);
        return node;
    }

    // Loosest level. `a OR b OR c` becomes one Or node with three children, and a lone operand is
    // passed up unwrapped, so an Or node has at least two children.
    NodePtr parseOr() {
        std::vector<NodePtr> parts{parseAnd()};
        while (acceptKeyword(u"OR") || acceptSymbol(u"||")) parts.push_back(parseAnd());
        return parts.size() == 1 ? parts.front() : compound(Node::Kind::Or, std::move(parts));
    }
    // Binds tighter than OR because parseOr takes its operands from here: `a OR b AND c` becomes
    // Or(a, And(b, c)).
    NodePtr parseAnd() {
        std::vector<NodePtr> parts{parseNot()};
        while (acceptKeyword(u"AND") || acceptSymbol(u"&&")) parts.push_back(parseNot());
        return parts.size() == 1 ? parts.front() : compound(Node::Kind::And, std::move(parts));
    }
    // Recurses into itself rather than parseAnd, so `NOT a AND b` means And(Not(a), b), and
    // repeated negations nest.
    NodePtr parseNot() {
        skipSpace();
        if (acceptKeyword(u"NOT")) return compound(Node::Kind::Not, {parseNot()});
        // A `!` followed by `=` belongs to the operator `!=` and must not be taken as a negation.
        if (position_ + 1 < text_.size() && text_[position_] == u'!' && text_[position_ + 1] != u'=') {
            ++position_;
            return compound(Node::Kind::Not, {parseNot()});
        }
        return parsePrimary();
    }
    NodePtr parsePrimary() {
        if (acceptKeyword(u"TRUEPREDICATE")) return compound(Node::Kind::True, {});
        if (acceptKeyword(u"FALSEPREDICATE")) return compound(Node::Kind::False, {});
        // A parenthesis opens either a nested predicate or nothing else we accept.
        size_t mark = position_;
        if (acceptSymbol(u"(")) {
            // Restarting at the loosest level lets parentheses override precedence.
            NodePtr inner = parseOr();
            if (!acceptSymbol(u")")) fail();
            return inner;
        }
        position_ = mark;
        return parseComparison();
    }

    // The left operand is parsed first, so its substitutions take earlier arguments than those on
    // the right.
    NodePtr parseComparison() {
        auto node = std::make_shared<Node>();
        node->kind = Node::Kind::Comparison;
        node->left = parseExpression();
        bool negate = false;
        node->op = parseOperator(negate);
        parseModifiers(*node);
        node->right = parseExpression();
        // `x NOT IN y` has no operator of its own: it becomes a Not node around the In comparison,
        // which keeps its modifiers.
        return negate ? compound(Node::Kind::Not, {node}) : node;
    }

    PredicateOperator parseOperator(bool& negate) {
        struct Symbol { std::u16string_view text; PredicateOperator op; bool negated; };
        // Two-character symbols come before their one-character prefixes. If `<` were tried first,
        // `<=` would leave `=` behind to be read as the right operand, and the parse would fail.
        static constexpr Symbol symbols[] = {
            {u"==", PredicateOperator::Equal, false},        {u"!=", PredicateOperator::NotEqual, false},
            {u"<>", PredicateOperator::NotEqual, false},     {u"<=", PredicateOperator::LessOrEqual, false},
            {u"=<", PredicateOperator::LessOrEqual, false},  {u">=", PredicateOperator::GreaterOrEqual, false},
            {u"=>", PredicateOperator::GreaterOrEqual, false}, {u"=", PredicateOperator::Equal, false},
            {u"<", PredicateOperator::Less, false},          {u">", PredicateOperator::Greater, false},
        };
        for (const auto& symbol : symbols)
            if (acceptSymbol(symbol.text)) return symbol.op;
        struct Word { std::u16string_view text; PredicateOperator op; };
        static constexpr Word words[] = {
            {u"LIKE", PredicateOperator::Like},       {u"BEGINSWITH", PredicateOperator::BeginsWith},
            {u"ENDSWITH", PredicateOperator::EndsWith}, {u"CONTAINS", PredicateOperator::Contains},
            {u"IN", PredicateOperator::In},           {u"MATCHES", PredicateOperator::Matches},
        };
        // Symbols have already been tried, so an infix NOT can only precede a word operator.
        if (acceptKeyword(u"NOT")) negate = true;
        for (const auto& word : words)
            if (acceptKeyword(word.text)) return word.op;
        fail();
    }

    // Runs after every operator, symbols included. Letters may come in any order, but a blank
    // between the brackets raises.
    void parseModifiers(Node& node) {
        skipSpace();
        if (position_ >= text_.size() || text_[position_] != u'[') return;
        ++position_;
        while (position_ < text_.size() && text_[position_] != u']') {
            char16_t c = text_[position_++];
            if (c == u'c' || c == u'C') node.caseInsensitive = true;
            else if (c == u'd' || c == u'D') node.diacriticInsensitive = true;
            else if (c == u'n' || c == u'N') {}  // normalized: our strings compare as given
            else fail();
        }
        // The loop also stops at the end of the text, so a missing `]` is caught here.
        if (position_ >= text_.size()) fail();
        ++position_;
    }

    PredicateExpression constant(Id value) {
        PredicateExpression e;
        e.kind = PredicateExpression::Kind::Constant;
        e.constant = std::move(value);
        return e;
    }

    // Each substitution takes exactly one argument, `%K` included, strictly in the order of the
    // format.
    const Id& nextArgument() {
        if (argumentIndex_ >= arguments_.size()) fail();
        return arguments_[argumentIndex_++];
    }

    // 32-bit reading of an integer argument, as a C variadic %d would see it.
    static Id thirtyTwoBit(const Id& value, bool isUnsigned) {
        // Only the low 32 bits survive: 4294967297 becomes 1.
        std::uint32_t bits;
        if (value.kind() == Id::Kind::UInt64) bits = static_cast<std::uint32_t>(value.unsignedIntegerValue());
        else bits = static_cast<std::uint32_t>(value.integerValue());
        if (isUnsigned) return Id(static_cast<UInteger>(bits));
        // Going through int32_t extends the sign: 4294967295 has all 32 bits set and reads as -1,
        // while the unsigned branch keeps it as 4294967295.
        return Id(static_cast<Integer>(static_cast<std::int32_t>(bits)));
    }

    PredicateExpression parseSubstitution() {
        ++position_;  // '%'
        // Only whether a length letter was present matters later, not which one or how many.
        std::u16string spec;
        while (position_ < text_.size() && (text_[position_] == u'l' || text_[position_] == u'q')) spec += text_[position_++];
        if (position_ >= text_.size()) fail();
        char16_t conversion = text_[position_++];
        const Id& argument = nextArgument();
        switch (conversion) {
        case u'@': return constant(argument);
        case u'K': {
            // The argument becomes the key path whole and is not parsed, so it may hold words or
            // characters the format syntax would reject.
            auto key = argument.stringValue();
            if (!key) fail();
            PredicateExpression e;
            e.kind = PredicateExpression::Kind::KeyPath;
            e.keyPath = *key;
            return e;
        }
        case u'd': case u'i':
            // A length letter skips the 32-bit cut, so `%ld` and `%lld` keep the full integer.
            return constant(spec.empty() ? thirtyTwoBit(argument, false) : Id(argument.integerValue()));
        case u'u':
            return constant(spec.empty() ? thirtyTwoBit(argument, true) : Id(argument.unsignedIntegerValue()));
        case u'f': case u'g': case u'e': return constant(Id(argument.doubleValue()));
        // An argument that is not a string becomes a nil constant instead of raising.
        case u's': return constant(argument.string() ? argument : Id());
        default: fail();
        }
    }

    // Only the opening kind of quote closes the literal, so the other kind may stand inside
    // unescaped.
    PredicateExpression parseString(char16_t quote) {
        ++position_;
        std::u16string value;
        while (position_ < text_.size() && text_[position_] != quote) {
            char16_t c = text_[position_++];
            if (c == u'\\' && position_ < text_.size()) {
                char16_t e = text_[position_++];
                switch (e) {
                case u'n': c = u'\n'; break;
                case u't': c = u'\t'; break;
                case u'r': c = u'\r'; break;
                // Any other escaped character stands for itself and the backslash is dropped, so a
                // pattern for MATCHES needs `\\d` in the format to receive `\d`.
                default: c = e; break;
                }
            }
            value += c;
        }
        if (position_ >= text_.size()) fail();
        ++position_;
        return constant(Id(String(std::move(value))));
    }

    PredicateExpression parseNumber() {
        size_t start = position_;
        if (text_[position_] == u'-' || text_[position_] == u'+') ++position_;
        bool isReal = false;
        while (position_ < text_.size() && (isDigit(text_[position_]) || text_[position_] == u'.' ||
                                            text_[position_] == u'e' || text_[position_] == u'E')) {
            // A point or exponent letter makes the literal a double: `2` is an integer constant,
            // `2.0` a double.
            if (!isDigit(text_[position_])) isReal = true;
            ++position_;
        }
        String literal(text_.substr(start, position_ - start));
        if (isReal) return constant(Id(literal.doubleValue()));
        return constant(Id(literal.integerValue()));
    }

    PredicateExpression parseKeyPath() {
        std::u16string path;
        for (;;) {
            size_t start = position_;
            // Checked for every segment, so `a.` and `a..b` raise.
            if (position_ >= text_.size() || !isIdentifierStart(text_[position_])) fail();
            while (position_ < text_.size() && isIdentifierPart(text_[position_])) ++position_;
            path.append(text_.substr(start, position_ - start));
            if (position_ < text_.size() && text_[position_] == u'.') {
                path += u'.';
                ++position_;
                continue;
            }
            break;
        }
        PredicateExpression e;
        e.kind = PredicateExpression::Kind::KeyPath;
        e.keyPath = String(std::move(path));
        return e;
    }

    PredicateExpression parseExpression() {
        skipSpace();
        if (position_ >= text_.size()) fail();
        char16_t c = text_[position_];
        if (c == u'%') return parseSubstitution();
        if (c == u'"' || c == u'\'') return parseString(c);
        // A sign counts only directly before a digit.
        if (isDigit(c) || ((c == u'-' || c == u'+') && position_ + 1 < text_.size() && isDigit(text_[position_ + 1])))
            return parseNumber();
        if (c == u'{') {
            ++position_;
            PredicateExpression e;
            e.kind = PredicateExpression::Kind::Aggregate;
            // `{}` is accepted as an empty aggregate; otherwise items are full expressions, so
            // substitutions and nested aggregates work inside.
            if (!acceptSymbol(u"}")) {
                do e.items.push_back(parseExpression());
                while (acceptSymbol(u","));
                if (!acceptSymbol(u"}")) fail();
            }
            return e;
        }
        // Literal words are tested before key paths but match only whole, so `nilCount` still
        // reads as a key.
        if (acceptKeyword(u"nil") || acceptKeyword(u"NULL")) return constant(Id());
        if (acceptKeyword(u"TRUE") || acceptKeyword(u"YES")) return constant(Id(true));
        if (acceptKeyword(u"FALSE") || acceptKeyword(u"NO")) return constant(Id(false));
        // Reserved words may not stand as keys; "#" escapes one that must.
        if (c == u'#') ++position_;
        // `#NO` arrives here as the key `NO`, because the keyword tests ran while position_ was
        // still on the `#`.
        return parseKeyPath();
    }

    std::u16string_view text_;
    const Array& arguments_;
    String format_;
    size_t position_ = 0;
    size_t argumentIndex_ = 0;
};

}  // namespace

std::shared_ptr<const Predicate::Node> parsePredicateFormat(const String& format, const Array& arguments) {
    // The temporary parser lives until this statement ends; the nodes hold no reference to it.
    return Parser(format, arguments).parse();
}

}  // namespace ns
