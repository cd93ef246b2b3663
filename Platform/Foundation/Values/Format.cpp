// The format-string engine behind stringWithFormat and the log.
#include "Platform/Foundation/Values/Format.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace ns {

namespace {

// Turns a format string and its captured arguments into UTF-16 text in one scan from left to
// right. formatWithArguments copies plain characters, parses each % sequence into a Spec and
// passes it to convert with the argument that an ArgumentReader picks. convert coerces that
// argument to what the conversion letter calls for, then pads the text itself or lets snprintf lay
// it out. Star widths, star precisions and values share the reader's cursor, so they must be taken
// in the order they are written. A missing argument is read as 0 or "(null)" instead of failing.
struct Spec {
    std::string flags;
    int width = -1;
    int precision = -1;
    std::string lengthModifier;
    char16_t conversion = 0;
};

// Borrows the caller's arguments, which must outlive it.
class ArgumentReader {
public:
    explicit ArgumentReader(std::span<const FormatArg> arguments) : arguments_(arguments) {}

    // Positional indexes are 1-based; 0 means "the next one".
    const FormatArg* take(int position) {
        // A positional take leaves the cursor alone: "%2$@ %@" prints the second argument, then
        // the first. An index past the end gives null.
        size_t index = position > 0 ? static_cast<size_t>(position - 1) : next_++;
        return index < arguments_.size() ? &arguments_[index] : nullptr;
    }

private:
    std::span<const FormatArg> arguments_;
    size_t next_ = 0;
};

// Doubles are cut toward zero (3.9 gives 3), NaN and infinities give 0, and bare strings and
// ranges give 0. Pointers keep their address bits, which "%p" relies on.
Integer asInteger(const FormatArg* arg) {
    if (!arg) return 0;
    return std::visit(
        [](const auto& v) -> Integer {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, Integer>) return v;
            else if constexpr (std::is_same_v<T, UInteger>) return static_cast<Integer>(v);
            else if constexpr (std::is_same_v<T, double>) return std::isfinite(v) ? static_cast<Integer>(v) : 0;
            else if constexpr (std::is_same_v<T, Id>) return v.integerValue();
            else if constexpr (std::is_same_v<T, const void*>) return static_cast<Integer>(reinterpret_cast<std::uintptr_t>(v));
            else return 0;
        },
        arg->value());
}

// An Id holding a string is parsed, while a bare String or std::string gives 0.
double asDouble(const FormatArg* arg) {
    if (!arg) return 0;
    return std::visit(
        [](const auto& v) -> double {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, Integer> || std::is_same_v<T, UInteger>) return static_cast<double>(v);
            else if constexpr (std::is_same_v<T, double>) return v;
            else if constexpr (std::is_same_v<T, Id>) return v.doubleValue();
            else return 0.0;
        },
        arg->value());
}

// Plain numbers go through Id so that "%@" prints them just as they appear when boxed.
String asDescription(const FormatArg* arg) {
    if (!arg) return String("(null)");
    return std::visit(
        [](const auto& v) -> String {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, Integer>) return Id(v).description();
            else if constexpr (std::is_same_v<T, UInteger>) return Id(v).description();
            else if constexpr (std::is_same_v<T, double>) return Id(v).description();
            else if constexpr (std::is_same_v<T, std::string>) return String::fromUTF8(v);
            else if constexpr (std::is_same_v<T, String>) return v;
            else if constexpr (std::is_same_v<T, Id>) return v.description();
            else if constexpr (std::is_same_v<T, Range>) return StringFromRange(v);
            else {
                // Only const void* is left for this branch.
                char buffer[32];
                std::snprintf(buffer, sizeof buffer, "%p", v);
                return String(buffer);
            }
        },
        arg->value());
}

// A captured C string keeps its original bytes, without a detour through UTF-16.
std::string asUTF8(const FormatArg* arg) {
    if (!arg) return "(null)";
    if (auto s = std::get_if<std::string>(&arg->value())) return *s;
    return asDescription(arg).UTF8String();
}

// Counts UTF-16 units and fills with spaces even under the 0 flag; "%5@" with "abc" gives two
// spaces and "abc". Longer text is not cut.
std::u16string pad(std::u16string text, const Spec& spec) {
    if (spec.width > 0 && static_cast<int>(text.size()) < spec.width) {
        std::u16string fill(static_cast<size_t>(spec.width) - text.size(), u' ');
        text = spec.flags.find('-') != std::string::npos ? text + fill : fill + text;
    }
    return text;
}

// Rebuilds a printf directive: flags "-", width 6, precision 2 and "f" give "%-6.2f". The caller's
// suffix must match the C type of the value, since snprintf cannot check it.
std::u16string viaSnprintf(const Spec& spec, const char* lengthAndConversion, auto value) {
    std::string format = "%" + spec.flags;
    if (spec.width >= 0) format += std::to_string(spec.width);
    if (spec.precision >= 0) format += "." + std::to_string(spec.precision);
    format += lengthAndConversion;
    // The first call only measures; the second writes into a buffer of that size.
    int size = std::snprintf(nullptr, 0, format.c_str(), value);
    if (size < 0) return {};
    // The extra byte takes the terminating NUL that snprintf writes; the resize below drops it
    // again.
    std::string out(static_cast<size_t>(size) + 1, '\0');
    std::snprintf(out.data(), out.size(), format.c_str(), value);
    out.resize(static_cast<size_t>(size));
    return String::fromUTF8(out).utf16();
}

std::u16string convert(const Spec& spec, const FormatArg* arg) {
    const std::string& len = spec.lengthModifier;
    const bool wide = len == "l" || len == "ll" || len == "q" || len == "z" || len == "t" || len == "j";
    switch (spec.conversion) {
    case u'@': return pad(asDescription(arg).utf16(), spec);
    case u'd':
    case u'i': {
        // 4294967297 prints as 1 with "%d" and whole with "%ld"; 300 prints as 44 with "%hhd".
        Integer v = asInteger(arg);
        // Without a length modifier the platform reads a 32-bit int.
        if (!wide) v = len == "hh" ? static_cast<signed char>(v) : (len == "h" ? static_cast<short>(v) : static_cast<int>(v));
        // Narrowing is already done, so one 64-bit directive serves every length.
        return viaSnprintf(spec, "lld", static_cast<long long>(v));
    }
    case u'u':
    case u'o':
    case u'x':
    case u'X': {
        UInteger v = static_cast<UInteger>(asInteger(arg));
        if (arg) {
            if (auto u = std::get_if<UInteger>(&arg->value())) v = *u;
        }
        // Narrowing decides how negatives look: -1 is "ffffffff" with "%x" but sixteen f's with
        // "%lx".
        if (!wide) v = len == "hh" ? static_cast<unsigned char>(v) : (len == "h" ? static_cast<unsigned short>(v) : static_cast<unsigned>(v));
        const char* conv = spec.conversion == u'u' ? "llu" : spec.conversion == u'o' ? "llo" : spec.conversion == u'x' ? "llx" : "llX";
        return viaSnprintf(spec, conv, static_cast<unsigned long long>(v));
    }
    case u'f': case u'F': case u'e': case u'E': case u'g': case u'G': case u'a': case u'A': {
        char conv[2] = {static_cast<char>(spec.conversion), 0};
        return viaSnprintf(spec, conv, asDouble(arg));
    }
    // Keeps the low byte as one UTF-16 unit, whereas "%C" below keeps all 16 bits.
    case u'c': return pad(std::u16string(1, static_cast<char16_t>(static_cast<unsigned char>(asInteger(arg)))), spec);
    case u'C': return pad(std::u16string(1, static_cast<char16_t>(asInteger(arg))), spec);
    case u's': {
        std::string text = asUTF8(arg);
        // Width and precision count UTF-8 bytes here, unlike in pad.
        return viaSnprintf(spec, "s", text.c_str());
    }
    case u'S': return pad(asDescription(arg).utf16(), spec);
    case u'p': {
        char buffer[32];
        // Written by hand because the library's own "%p" text varies between implementations; null
        // gives "0x0".
        std::snprintf(buffer, sizeof buffer, "0x%llx", static_cast<unsigned long long>(asInteger(arg)));
        return pad(String(buffer).utf16(), spec);
    }
    // Reached only if the list of known letters in formatWithArguments gains one that has no case
    // here; it would use up an argument and print nothing.
    default: return {};
    }
}

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

}  // namespace

String formatWithArguments(const String& format, std::span<const FormatArg> arguments) {
    const std::u16string& f = format.utf16();
    std::u16string out;
    out.reserve(f.size() + 16);
    ArgumentReader reader(arguments);
    size_t i = 0;
    while (i < f.size()) {
        char16_t c = f[i];
        if (c != u'%') {
            out += c;
            ++i;
            continue;
        }
        // Remembers where the % stands, so that a sequence that cannot be read is copied back
        // whole.
        size_t start = i++;
        // Only an immediate "%%" is an escape; "%5%" ends up as an unknown conversion and stays as
        // written.
        if (i < f.size() && f[i] == u'%') {
            out += u'%';
            ++i;
            continue;
        }
        // Advances the index it is given and returns 0 when there are no digits, so "%.f" means
        // precision 0.
        auto readNumber = [&](size_t& k) {
            int n = 0;
            while (k < f.size() && isDigit(f[k])) n = n * 10 + (f[k++] - u'0');
            return n;
        };
        // "n$" picks an argument by position.
        int position = 0;
        {
            // Scans with a trial index, because digits without "$" are a flag or width: "%12d"
            // must be read again from the 1.
            size_t k = i;
            int n = readNumber(k);
            if (k > i && k < f.size() && f[k] == u'$') {
                position = n;
                i = k + 1;
            }
        }
        Spec spec;
        while (i < f.size() && (f[i] == u'-' || f[i] == u'+' || f[i] == u' ' || f[i] == u'#' || f[i] == u'0' || f[i] == u'\''))
            spec.flags += static_cast<char>(f[i++]);
        // The grouping flag is accepted but dropped, so "%'d" prints like "%d".
        spec.flags.erase(std::remove(spec.flags.begin(), spec.flags.end(), '\''), spec.flags.end());
        auto readStar = [&]() {
            size_t k = i;
            int n = readNumber(k);
            int where = 0;
            if (k > i && k < f.size() && f[k] == u'$') {
                where = n;
                i = k + 1;
            }
            // Without "n$" this takes the next argument ahead of the value: "%*d" with 5 and 42
            // prints 42 in five columns.
            return static_cast<int>(asInteger(reader.take(where)));
        };
        if (i < f.size() && f[i] == u'*') {
            ++i;
            int w = readStar();
            // A negative star width means left-justified: -6 becomes the "-" flag and width 6.
            if (w < 0) {
                spec.flags += '-';
                w = -w;
            }
            spec.width = w;
        } else if (i < f.size() && isDigit(f[i])) {
            spec.width = readNumber(i);
        }
        if (i < f.size() && f[i] == u'.') {
            ++i;
            if (i < f.size() && f[i] == u'*') {
                ++i;
                // A negative star precision counts as none given.
                spec.precision = std::max(readStar(), -1);
            } else {
                spec.precision = readNumber(i);
            }
        }
        while (i < f.size() && (f[i] == u'h' || f[i] == u'l' || f[i] == u'q' || f[i] == u'L' || f[i] == u'z' ||
                                f[i] == u't' || f[i] == u'j'))
            spec.lengthModifier += static_cast<char>(f[i++]);
        // The string ended inside a sequence, so its text is kept: "100%" prints unchanged.
        if (i >= f.size()) {
            out.append(f, start, std::u16string::npos);
            break;
        }
        spec.conversion = f[i++];
        static const std::u16string known = u"@diuoxXfFeEgGaAcCsSp";
        // Tested before the value is taken, so later conversions stay in step: "%y %d" with 7
        // gives "%y 7".
        if (known.find(spec.conversion) == std::u16string::npos) {
            out.append(f, start, i - start);  // not a conversion: keep it as written
            continue;
        }
        out += convert(spec, reader.take(position));
    }
    return String(std::move(out));
}

}  // namespace ns
