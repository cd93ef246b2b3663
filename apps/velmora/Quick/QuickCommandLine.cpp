#include "apps/velmora/Quick/QuickCommandLine.hpp"

#include <string_view>

namespace velmora {

namespace {

// A value the parser reads as a value whatever option it follows: a word
// that is not empty and does not start with a dash.
bool plainValue(std::string_view text) { return !text.empty() && text.front() != '-'; }

// The arguments from some word on, one at a time.
class Words {
public:
    Words(int argc, char** argv, int from) : argc_(argc), argv_(argv), next_(from) {}
    bool done() const { return next_ >= argc_; }
    int next() const { return next_; }
    std::string_view take() { return argv_[next_++]; }

    enum class Read { NotThisOption, Taken, Refused };
    // Option `name` at `word`, taken once into `value` ("--name VALUE" or
    // "--name=VALUE"); refused when given before or when its value is not
    // plain.
    Read option(std::string_view word, std::string_view name, std::string& value, bool& given) {
        std::string_view text;
        if (word == name) {
            if (done()) return Read::Refused;
            text = take();
        } else if (word.size() > name.size() && word.starts_with(name) && word[name.size()] == '=') {
            text = word.substr(name.size() + 1);
        } else {
            return Read::NotThisOption;
        }
        if (given || !plainValue(text)) return Read::Refused;
        given = true;
        value = std::string(text);
        return Read::Taken;
    }

    // Flag `name` at `word`, once.
    Read flag(std::string_view word, std::string_view name, bool& value) {
        if (word != name) return Read::NotThisOption;
        if (value) return Read::Refused;
        value = true;
        return Read::Taken;
    }

private:
    int argc_;
    char** argv_;
    int next_;
};

// "markup html FILE [--title T] [--inline-tabs] [--font F]" in any order.
bool readMarkupHTML(Words& words, MarkupHTMLOptions& options) {
    bool file = false, title = false, font = false;
    while (!words.done()) {
        const std::string_view word = words.take();
        if (!word.starts_with('-')) {
            if (file || !plainValue(word)) return false;
            file = true;
            options.file = std::string(word);
            continue;
        }
        auto read = words.flag(word, "--inline-tabs", options.inlineTabs);
        if (read == Words::Read::NotThisOption) read = words.option(word, "--title", options.title, title);
        if (read == Words::Read::NotThisOption) read = words.option(word, "--font", options.font, font);
        if (read != Words::Read::Taken) return false;
    }
    return file;
}

// "text decode FILE [--json]" in either order.
bool readTextDecode(Words& words, QuickCommandLine& line) {
    bool file = false;
    while (!words.done()) {
        const std::string_view word = words.take();
        if (!word.starts_with('-')) {
            if (file || !plainValue(word)) return false;
            file = true;
            line.decodePath = std::string(word);
        } else if (words.flag(word, "--json", line.decodeAsJSON) != Words::Read::Taken) {
            return false;
        }
    }
    return file;
}

}  // namespace

std::optional<QuickCommandLine> readQuickCommandLine(int argc, char** argv) {
    QuickCommandLine line;
    Words words(argc, argv, 1);
    // The host's own options come before the command; its parser reads them
    // nowhere else.
    bool home = false, credentialsGiven = false;
    std::string credentials;  // read by the app's start only
    while (!words.done() && std::string_view(argv[words.next()]).starts_with('-')) {
        const std::string_view word = words.take();
        auto read = words.flag(word, "--verbose", line.verbose);
        if (read == Words::Read::NotThisOption) read = words.option(word, "--home", line.home, home);
        if (read == Words::Read::NotThisOption) read = words.option(word, "--credentials", credentials, credentialsGiven);
        if (read != Words::Read::Taken) return std::nullopt;
    }
    if (words.done()) return std::nullopt;
    const std::string_view command = words.take();
    if (words.done()) return std::nullopt;
    const std::string_view subcommand = words.take();
    if (command == "markup" && subcommand == "html") {
        line.command = QuickCommandLine::Command::MarkupHTML;
        if (readMarkupHTML(words, line.html)) return line;
    } else if (command == "text" && subcommand == "decode") {
        line.command = QuickCommandLine::Command::TextDecode;
        if (readTextDecode(words, line)) return line;
    }
    return std::nullopt;
}

}  // namespace velmora
