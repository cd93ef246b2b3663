/*
 * Finds the first link on the dictionary panel's page that matches a command and an optional word,
 * and follows it. accepts() and run() share one parser, so run() unwraps the parsed pair without
 * testing it and must be given only arguments that accepts() has passed. A failure comes back as a
 * message, an empty optional means a link was followed.
 */
#include "Accessory/Bar/VLNAccessoryDictionarySteps.hpp"

#include "Accessory/Panels/VLNAccessoryDictionaryViewController.hpp"
#include "Platform/Foundation/Values/Format.hpp"

#include <algorithm>
#include <string>

namespace VLNAccessoryDictionarySteps {

namespace {

// The command and the word of "link COMMAND [WORD]"; the word may hold blanks.
std::optional<std::pair<ns::String, ns::String>> parse(const ns::String& argument) {
    const std::string text = argument.UTF8String();
    // Clamps npos to the text's length, so the substr calls below get a valid start: "link prev"
    // gives the command "prev" and an empty word.
    auto skip = [&](std::size_t at) { return std::min(text.find_first_not_of(" \t", at), text.size()); };
    std::size_t at = skip(0);
    if (text.compare(at, 5, "link ") != 0 && text.compare(at, 5, "link\t") != 0) return std::nullopt;
    at = skip(at + 4);
    if (at == text.size()) return std::nullopt;
    const std::size_t end = std::min(text.find_first_of(" \t", at), text.size());
    std::string word = text.substr(skip(end));
    while (!word.empty() && (word.back() == ' ' || word.back() == '\t')) word.pop_back();
    return std::make_pair(ns::String(text.substr(at, end - at)), ns::String(word));
}

}  // namespace

bool accepts(const ns::String& argument) { return parse(argument).has_value(); }

std::optional<ns::String> run(VLNAccessoryChildViewController& panel, const ns::String& argument) {
    auto dictionary = dynamic_cast<VLNAccessoryDictionaryViewController*>(&panel);
    if (!dictionary) return ns::String(u"the open panel has no links (the dictionary panel has)");
    const auto [command, word] = *parse(argument);
    // Bubble links have an empty command, so "word" is turned into one before comparing; the
    // messages below still print the command as typed.
    const ns::String wanted = command == u"word" ? ns::String() : command;
    for (const auto& link : dictionary->pageLinks()) {
        if (link.command != wanted || (word.length() > 0 && link.word != word)) continue;
        dictionary->followPageLink(link);
        return std::nullopt;
    }
    if (word.length() > 0) return ns::stringWithFormat("the dictionary panel shows no %@ link \"%@\"", command, word);
    return ns::stringWithFormat("the dictionary panel shows no %@ link", command);
}

}  // namespace VLNAccessoryDictionarySteps
