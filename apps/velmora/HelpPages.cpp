/*
 * Turns the embedded help texts into pages and groups, and those into the text that the help
 * commands print. helpPages() and helpGroups() each parse helpSources() once, on first use, and
 * keep the result in a static, so the functions below them read the same const vectors. A page
 * joins a group only when its group field equals that group's key. A page with another key is left
 * out of the grouped lists, though helpPageNamed() still finds it.
 */
#include "apps/velmora/HelpPages.hpp"
#include "apps/velmora/Lean/CommandsUnderLock.hpp"

#include <algorithm>
#include <sstream>

namespace velmora {

namespace {

// "key: value" lines up to the first blank line; the rest is the body.
HelpPage parseCommandText(const std::string& name, const std::string& text) {
    HelpPage page;
    page.name = name;
    std::istringstream lines(text);
    std::string line;
    // The loop also consumes the blank line, so the stream then stands at the body's first line. A
    // header line without ": " is skipped, and a value may hold ": " itself, since only the first
    // one splits the line.
    while (std::getline(lines, line) && !line.empty()) {
        const auto colon = line.find(": ");
        if (colon == std::string::npos) continue;
        const std::string key = line.substr(0, colon);
        const std::string value = line.substr(colon + 2);
        if (key == "command") page.name = value;
        else if (key == "group") page.group = value;
        else if (key == "summary") page.summary = value;
    }
    std::ostringstream rest;
    rest << lines.rdbuf();
    page.body = rest.str();
    // The commands outside the app lock come from the table the host refuses
    // by, so the page cannot name one the host refuses or leave one out.
    const std::string outsideTheLock = "{commands outside the lock}\n";
    if (const auto at = page.body.find(outsideTheLock); at != std::string::npos)
        page.body.replace(at, outsideTheLock.size(), commandsOutsideTheLockText());
    return page;
}

// A Markdown topic: its first heading is the summary.
HelpPage parseTopicText(const std::string& name, const std::string& text) {
    HelpPage page{name, "topics", "", text};
    // For "# Keys\nText" the newline is at 6, so the 4 characters after the marker give "Keys".
    // Without a newline, npos - 2 is still longer than the text, and all the rest becomes the
    // summary.
    if (text.rfind("# ", 0) == 0) page.summary = text.substr(2, text.find('\n') - 2);
    return page;
}

bool isMarkdown(const std::string& text) { return text.rfind("# ", 0) == 0; }

// At width 17, "convert" gets 10 spaces; a text of 17 characters or more gets two, so it never
// runs into what follows.
std::string padded(const std::string& text, std::size_t width) {
    return text.size() >= width ? text + "  " : text + std::string(width - text.size(), ' ');
}

}  // namespace

const std::vector<HelpPage>& helpPages() {
    static const std::vector<HelpPage> pages = [] {
        std::vector<HelpPage> all;
        for (const auto& source : helpSources()) {
            const std::string text = source.text;
            if (std::string(source.name) == "groups") continue;
            all.push_back(isMarkdown(text) ? parseTopicText(source.name, text) : parseCommandText(source.name, text));
        }
        // Commands go before topics, so helpPageNamed(), which returns the first match, prefers a
        // command to a topic of the same name.
        std::stable_sort(all.begin(), all.end(), [](const HelpPage& a, const HelpPage& b) {
            if (a.isTopic() != b.isTopic()) return !a.isTopic();
            return a.name < b.name;
        });
        return all;
    }();
    return pages;
}

const std::vector<HelpGroup>& helpGroups() {
    static const std::vector<HelpGroup> groups = [] {
        std::vector<HelpGroup> all;
        for (const auto& source : helpSources()) {
            if (std::string(source.name) != "groups") continue;
            std::istringstream lines(source.text);
            std::string line;
            while (std::getline(lines, line)) {
                const auto colon = line.find(": ");
                if (colon != std::string::npos) all.push_back({line.substr(0, colon), line.substr(colon + 2)});
            }
        }
        return all;
    }();
    return groups;
}

// The pointer leads into the static vector of helpPages(), so the caller must not free it. Null
// means that no page has this name.
const HelpPage* helpPageNamed(const std::string& name) {
    for (const auto& page : helpPages())
        if (page.name == name) return &page;
    return nullptr;
}

std::string helpPageText(const HelpPage& page) {
    if (page.isTopic()) return page.body;
    std::string text = page.name == "velmora" ? "velmora: " : "velmora " + page.name + ": ";
    text += page.summary + "\n\n" + page.body;
    // The host's own page is the one these closing lines point to, so it goes without them.
    if (page.name != "velmora")
        text += "\nErrors print one line (\"velmora: MESSAGE\") on stderr and exit 1 unless an exit status is named\n"
                "above; a command line that does not parse exits 2. The global options are in `velmora help`.\n";
    return text;
}

std::string helpIndexText() {
    std::string text;
    if (const auto* host = helpPageNamed("velmora")) text += host->body + "\n";
    for (const auto& group : helpGroups()) {
        text += group.title + ":\n";
        for (const auto& page : helpPages())
            if (page.group == group.key) text += "  " + padded(page.name, 17) + page.summary + "\n";
        text += "\n";
    }
    text += "Topics:\n";
    for (const auto& page : helpPages())
        if (page.isTopic()) text += "  " + padded(page.name, 17) + page.summary + "\n";
    text += "\n`velmora help COMMAND` or `velmora COMMAND --help` shows a command's page, `velmora help TOPIC` a topic;\n"
            "`man -l velmora.1` (beside the program) reads all of them as one manual page.\n";
    return text;
}

// A group with two pages gives "- **Title**: `a`, `b`"; one without pages still gets its line,
// ending at the colon.
std::string helpMarkdownList() {
    std::string text;
    for (const auto& group : helpGroups()) {
        text += "- **" + group.title + "**:";
        bool first = true;
        for (const auto& page : helpPages()) {
            if (page.group != group.key) continue;
            text += std::string(first ? " " : ", ") + "`" + page.name + "`";
            first = false;
        }
        text += "\n";
    }
    return text;
}

}  // namespace velmora
