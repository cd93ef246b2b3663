// The step language's reader: lines into steps, escapes, guarded work.
#include "Platform/Steps/StepReader.hpp"

#include "Platform/Foundation/Text/UTF8.hpp"
#include "Platform/Foundation/Values/Exception.hpp"
#include "Platform/Foundation/Values/Format.hpp"

namespace ui::testing {

namespace {

// An empty line counts as blank too, since the search finds nothing in it either.
bool isBlankLine(std::string_view line) { return line.find_first_not_of(" \t") == std::string_view::npos; }

}  // namespace

ns::ErrorPtr StepReader::lineError(ns::Integer code, ns::Integer line, const ns::String& message) {
    return ns::Error::errorWithDomain_code_message(StepScriptErrorDomain, code, ns::stringWithFormat("line %ld: %@", line, message));
}

std::optional<ns::String> StepReader::unescape(const ns::String& argument, ns::String* message) {
    std::u16string out;
    const ns::Integer n = argument.length();
    for (ns::Integer i = 0; i < n; ++i) {
        ns::unichar c = argument.characterAtIndex(i);
        // Ordinary UTF-16 units are copied one by one, so both halves of a surrogate pair pass
        // through unchanged.
        if (c != u'\\') {
            out.push_back(c);
            continue;
        }
        if (i + 1 >= n) {
            if (message) *message = u"a backslash ends the text (write \\\\ for one)";
            return std::nullopt;
        }
        // Stepping over the escaped character here keeps it from being read again: two backslashes
        // followed by n give one backslash and the letter n, not a newline.
        ns::unichar next = argument.characterAtIndex(++i);
        switch (next) {
            case u'n': out.push_back(u'\n'); break;
            case u't': out.push_back(u'\t'); break;
            case u'\\': out.push_back(u'\\'); break;
            default:
                // The whole composed character is quoted, so the message does not cut a surrogate
                // pair or a combining sequence in half.
                if (message) *message = ns::stringWithFormat("unknown escape \\%@", argument.substringWithRange(argument.rangeOfComposedCharacterSequenceAtIndex(i)));
                return std::nullopt;
        }
    }
    return ns::String(std::move(out));
}

std::optional<std::vector<Step>> StepReader::read(std::string_view bytes, const StepVerbLookup& verbNamed, ns::ErrorPtr* error) {
    std::vector<Step> steps;
    ns::Integer number = 0;
    std::size_t start = 0;
    // A final newline adds no empty line: for "a\n" the start becomes 2, the size, and the loop
    // ends. Empty input gives an empty list, not an error.
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string_view::npos) end = bytes.size();
        std::string_view line = bytes.substr(start, end - start);
        start = end + 1;
        ++number;
        // One carriage return is dropped before the length check, so files with CRLF endings read
        // like LF ones and the return does not count towards the limit.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.size() > cMaximumLineLength) {
            if (error) *error = lineError(StepScriptLineTooLongError, number, ns::stringWithFormat("the line is longer than %lu bytes",
                                                                                                 static_cast<unsigned long>(cMaximumLineLength)));
            return std::nullopt;
        }
        if (!ns::utf8::isValid(line)) {
            if (error) *error = lineError(StepScriptInvalidUTF8Error, number, u"the line is not valid UTF-8");
            return std::nullopt;
        }
        std::size_t first = line.find_first_not_of(" \t");
        // The blank test has to come first: for a blank line `first` is npos and must not be used
        // as an index. Skipped lines have already been counted, so later errors still name the
        // right line.
        if (isBlankLine(line) || line[first] == '#') continue;
        line.remove_prefix(first);
        // Only a space ends the verb, and only that one is removed: "type  Hi" with two spaces
        // gives the argument " Hi". Without a space the whole line is the verb and the argument is
        // empty.
        std::size_t space = line.find(' ');
        Step step;
        step.line = number;
        step.verb = ns::String(line.substr(0, space));
        step.argument = space == std::string_view::npos ? ns::String() : ns::String(line.substr(space + 1));
        // An empty lookup function makes each verb unknown instead of throwing when called.
        const StepVerb* verb = verbNamed ? verbNamed(step.verb) : nullptr;
        if (!verb) {
            if (error) *error = lineError(StepScriptUnknownVerbError, number, ns::stringWithFormat("unknown step \"%@\"", step.verb));
            return std::nullopt;
        }
        // A verb without a check accepts whatever argument it gets.
        if (verb->check) {
            if (auto problem = verb->check(step.argument)) {
                if (error) *error = lineError(StepScriptBadArgumentError, number, *problem);
                return std::nullopt;
            }
        }
        steps.push_back(std::move(step));
    }
    return steps;
}

std::optional<ns::String> runStepGuarded(const std::function<std::optional<ns::String>()>& work) {
    try {
        return work();
    } catch (const ns::Exception& exception) {
        return ns::stringWithFormat("%@: %@", exception.name(), exception.reason());
    } catch (const std::exception& exception) {
        return ns::String(exception.what());
    } catch (...) {
        return ns::String(u"unknown error");
    }
}

}  // namespace ui::testing
