#include "apps/velmora/HelpManPage.hpp"

#include "apps/velmora/HelpPages.hpp"

#include <algorithm>
#include <sstream>

namespace velmora {

namespace {

// Plain text as roff: backslashes and hyphens escaped, `code` in bold, and a
// line that would start with a control character kept as text.
std::string roffText(const std::string& line) {
    std::string out;
    bool code = false;
    for (char c : line) {
        if (c == '\\') out += "\\e";
        else if (c == '-') out += "\\-";
        else if (c == '`') {
            out += code ? "\\fR" : "\\fB";
            code = !code;
        } else out += c;
    }
    if (code) out += "\\fR";
    if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out = "\\&" + out;
    return out;
}

// A line shown as it is (a command, what it prints): backslashes and
// hyphens escaped (an option's hyphen stays a hyphen to copy).
std::string roffVerbatim(const std::string& line) {
    std::string out;
    for (char c : line) out += c == '\\' ? std::string("\\e") : c == '-' ? std::string("\\-") : std::string(1, c);
    if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out = "\\&" + out;
    return out;
}

std::string trimmed(const std::string& line) {
    const auto first = line.find_first_not_of(' ');
    return first == std::string::npos ? "" : line.substr(first);
}

// A command's entries: each form a tagged paragraph, its description below;
// the lines of its Examples as they are typed and printed, unfilled.
void writeEntries(std::ostringstream& out, const std::string& body) {
    std::istringstream lines(body);
    std::string line;
    bool examples = false;
    while (std::getline(lines, line)) {
        if (line.empty()) continue;
        if (line[0] != ' ') {
            if (examples) out << ".fi\n";
            examples = line == "Examples";
            out << ".TP\n\\fB" << roffText(line) << "\\fR\n" << (examples ? ".nf\n" : "");
        } else if (examples) {
            out << roffVerbatim(line.substr(std::min<std::size_t>(line.size(), 4))) << "\n";
        } else {
            out << roffText(trimmed(line)) << "\n";
        }
    }
    if (examples) out << ".fi\n";
}

// A Markdown topic: headings, fenced blocks, list items and paragraphs.
void writeMarkdown(std::ostringstream& out, const std::string& body) {
    std::istringstream lines(body);
    std::string line;
    bool fenced = false;
    while (std::getline(lines, line)) {
        if (line.rfind("```", 0) == 0) {
            out << (fenced ? ".fi\n.RE\n" : ".RS 4\n.nf\n");
            fenced = !fenced;
        } else if (fenced) {
            out << roffVerbatim(line) << "\n";
        } else if (line.rfind("# ", 0) == 0) {
            continue;  // the topic's title heads its section already
        } else if (line.rfind("## ", 0) == 0 || line.rfind("### ", 0) == 0) {
            out << ".SS " << roffText(line.substr(line.find(' ') + 1)) << "\n";
        } else if (line.rfind("- ", 0) == 0) {
            out << ".IP \\(bu 2\n" << roffText(line.substr(2)) << "\n";
        } else if (line.empty()) {
            out << ".PP\n";
        } else {
            out << roffText(trimmed(line)) << "\n";
        }
    }
    if (fenced) out << ".fi\n.RE\n";
}

std::string upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

}  // namespace

std::string helpManPage(const std::string& version) {
    std::ostringstream out;
    out << ".\\\" Made by `velmora help --man` from the help texts; edit those instead.\n";
    out << ".TH VELMORA 1 \"\" \"velmora " << version << "\" \"Velmora Pindle\"\n";
    out << ".SH NAME\nvelmora \\- the Velmora Pindle writing app and document reader, headless\n";
    out << ".SH SYNOPSIS\n\\fBvelmora\\fR [\\fB\\-\\-home\\fR \\fIDIR\\fR] [\\fB\\-\\-verbose\\fR] "
           "[\\fB\\-\\-credentials\\fR \\fIFILE\\fR] \\fICOMMAND\\fR [\\fIARGS\\fR...]\n.br\n"
           "\\fBvelmora help\\fR [\\fICOMMAND\\fR|\\fITOPIC\\fR]\n";
    if (const auto* host = helpPageNamed("velmora")) {
        out << ".SH DESCRIPTION\n";
        writeEntries(out, host->body);
    }
    out << ".SH COMMANDS\n";
    for (const auto& group : helpGroups()) {
        out << ".SS " << roffText(group.title) << "\n";
        for (const auto& page : helpPages()) {
            if (page.group != group.key) continue;
            out << ".PP\n\\fBvelmora " << roffText(page.name) << "\\fR: " << roffText(page.summary) << "\n";
            writeEntries(out, page.body);
        }
    }
    for (const auto& page : helpPages()) {
        if (!page.isTopic()) continue;
        out << ".SH " << roffText(upper(page.summary)) << "\n";
        writeMarkdown(out, page.body);
    }
    return out.str();
}

}  // namespace velmora
