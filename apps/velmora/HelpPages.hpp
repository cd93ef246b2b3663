// The host's reference: one text per command (apps/velmora/help/NAME.txt),
// the command groups (help/groups.txt) and the topics written for reading
// (docs/*.md), embedded at build time. `velmora help`, `velmora COMMAND
// --help`, the manual page and the README's command list are all made from
// these, so they cannot drift apart.
//
// A command's text starts with "key: value" lines (command, group, summary)
// and a blank line; then entries: a line at the margin names a form of the
// command, the lines indented by four spaces below it describe it.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace velmora {

struct HelpSource {
    const char* name;  // the file's name without its extension
    const char* text;
};
// Made at build time by cmake/EmbedHelp.cmake.
const std::vector<HelpSource>& helpSources();

struct HelpPage {
    std::string name;     // the command ("convert") or the topic ("step-language")
    std::string group;    // a group's key; "topics" for a topic, "host" for the host's own page
    std::string summary;  // one line
    std::string body;     // the entries (a command) or Markdown (a topic)
    bool isTopic() const { return group == "topics"; }
};

struct HelpGroup {
    std::string key;
    std::string title;
};

// The commands' pages sorted by name, then the topics.
const std::vector<HelpPage>& helpPages();
// The groups in the order `velmora help` lists them.
const std::vector<HelpGroup>& helpGroups();
const HelpPage* helpPageNamed(const std::string& name);

// What `velmora help NAME` and `velmora NAME --help` print.
std::string helpPageText(const HelpPage& page);
// What `velmora help` and `velmora --help` print: the host's own page (the
// usage and the global options), then one line per command by group.
std::string helpIndexText();
// The README's command list: one Markdown line per command, by group.
std::string helpMarkdownList();

}  // namespace velmora
