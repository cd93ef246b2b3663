/*
 * Loads the example files and converts styled text to a dump with one line for each run, and back
 * again. dumpRuns and styledTextFromDump share one notation, so a new style word or escape has to
 * be added to both. The default base font decides what counts as unstyled in either direction,
 * unless a caller of dumpRuns passes its own.
 */
#include "Platform/Testing/TestData.hpp"
#include "Toolkit/Text/Tests/MarkupExamples.hpp"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace markup_testing {

namespace {

// Indexed by the highlight value, so the order must match the numbers styledTextFromDump assigns,
// yellow being 1. Entry 0 is a filler, as dumpRuns skips value 0.
const char* const kHighlights[] = {"", "yellow", "green", "blue"};

// Escaping line feeds keeps a run on one line, and escaping quotes lets the parser take the first
// bare quote as the end of the text.
std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        switch (c) {
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        default: out += c;
        }
    }
    return out + "\"";
}

}  // namespace

std::vector<Example> loadExamples(const std::vector<std::string>& files) {
    std::vector<Example> examples;
    for (const auto& file : files) {
        std::ifstream in(TEST_DATA_DIR + "/markup/" + file);
        // Throwing keeps a missing file from quietly shrinking the set of tests.
        if (!in) throw std::runtime_error("missing example file " + file);
        std::string line;
        Example* current = nullptr;
        enum { Prose, Markup, Runs } state = Prose;
        while (std::getline(in, line)) {
            // The state is tested along with the text, so a ">>> " line inside a markup section is
            // content and starts no new example.
            if (state == Prose && line.rfind(">>> ", 0) == 0) {
                examples.push_back({file, line.substr(4), "", "", false});
                // This pointer is good only until the next push_back, which may move the elements;
                // it is set anew right after each one.
                current = &examples.back();
                const std::string flag = " [writes back]";
                // The comparison is strict, so a name made of nothing but the flag is never cut
                // down to an empty one.
                if (current->name.size() > flag.size() && current->name.ends_with(flag)) {
                    current->name.resize(current->name.size() - flag.size());
                    current->writesBack = true;
                }
                state = Markup;
            } else if (state == Markup && line == "=== runs") {
                // Every markup line was stored with a line feed, so the last is dropped: lines a
                // and b give "a\nb". An example without markup lines has nothing to drop.
                if (!current->markup.empty()) current->markup.pop_back();
                state = Runs;
            } else if (state == Markup) {
                current->markup += line + "\n";
            } else if (state == Runs && line == "<<<") {
                state = Prose;
            } else if (state == Runs) {
                // The final line feed stays here, because dumpRuns ends every run with one and the
                // two are compared as whole strings.
                current->runs += line + "\n";
            }
        }
    }
    return examples;
}

ui::FontPtr baseFont() { return ui::Font::fontWithName_size("HelveticaNeue", 18); }

ns::Dictionary baseAttributes() { return {{ns::FontAttributeName, baseFont()}}; }

ns::MutableAttributedString plain(const char* text) { return ns::MutableAttributedString(ns::String(text), baseAttributes()); }

std::string dumpRuns(const ns::AttributedString& text) { return dumpRuns(text, *baseFont()); }

// The words come out in a fixed order, which the example files must follow, since the reader tests
// compare plain text.
std::string dumpRuns(const ns::AttributedString& text, const ui::Font& base) {
    std::string out;
    for (const auto& run : NYXStyledRunsOfText(text, base)) {
        const auto& v = run.values;
        out += quoted(text.string().substringWithRange(run.range).UTF8String());
        if (v.bold) out += " bold";
        if (v.italic) out += " italic";
        if (v.underline) out += " underline";
        if (v.strikethrough) out += " strike";
        if (v.highlight) out += std::string(" ") + kHighlights[v.highlight];
        // Script is signed: negative is subscript, positive superscript, and 0 prints nothing.
        if (v.script) out += v.script < 0 ? " sub" : " sup";
        if (v.heading) out += " h" + std::to_string(v.heading);
        if (v.list) out += " list";
        out += "\n";
    }
    return out;
}

// Undoes dumpRuns: a line `"a\nb" bold h2` gives the three characters a, line feed, b with bold
// set and heading 2. Words may come in any order here, and an unknown one throws, so a typing
// error can't pass as unstyled text.
ns::MutableAttributedString styledTextFromDump(const std::string& dump) {
    std::istringstream lines(dump);
    std::string line;
    std::string text;
    std::vector<NYXStyledRun> runs;
    while (std::getline(lines, line)) {
        size_t i = 1;  // after the opening quote
        std::string runText;
        for (; i < line.size() && line[i] != '"'; ++i) {
            if (line[i] == '\\' && i + 1 < line.size()) {
                char e = line[++i];
                // Apart from n and t, an escaped character stands for itself, which covers the
                // quote and the backslash.
                runText += e == 'n' ? '\n' : e == 't' ? '\t' : e;
            } else {
                runText += line[i];
            }
        }
        NYXStyleValues values;
        // The loop above stopped on the closing quote, so the style words start one further on.
        std::istringstream words(line.substr(i + 1));
        for (std::string word; words >> word;) {
            if (word == "bold") values.bold = true;
            else if (word == "italic") values.italic = true;
            else if (word == "underline") values.underline = true;
            else if (word == "strike") values.strikethrough = true;
            else if (word == "yellow") values.highlight = 1;
            else if (word == "green") values.highlight = 2;
            else if (word == "blue") values.highlight = 3;
            else if (word == "sub") values.script = -1;
            else if (word == "sup") values.script = 1;
            else if (word == "list") values.list = true;
            else if (word.size() == 2 && word[0] == 'h') values.heading = word[1] - '0';
            else throw std::runtime_error("unknown run value " + word);
        }
        // Ranges count ns::String units and not the bytes of the std::string: "é" takes two bytes
        // in UTF-8 but one unit. The location is taken before the run is appended, so each run
        // starts where the previous one ended.
        const auto location = ns::String(text).length();
        text += runText;
        runs.push_back({ns::MakeRange(location, ns::String(runText).length()), values});
    }
    return NYXStyledTextFromRuns(ns::String(text), runs, *baseFont());
}

}  // namespace markup_testing
