// The dictionary panel's links as a scripted session sees them: read from
// the shown page, split as the panel splits them when they are tapped, and
// tapped through the web view so that the panel's own decision runs.
#include "Accessory/Panels/VLNAccessoryDictionaryViewController.hpp"

#include "Platform/Foundation/Services/URLComponents.hpp"
#include "Platform/Web/Document/WebDocument.hpp"

namespace {

namespace charRows = VLNAccessoryCharacterRows;

std::optional<VLNAccessoryDictionaryViewController::PageLink> pageLink(const ns::String& href) {
    // Stops just behind the last slash, or at 0 when there is none, so that only the last path
    // component is split.
    ns::Integer slash = href.length();
    while (slash > 0 && href.characterAtIndex(slash - 1) != u'/') --slash;
    const ns::String last = href.substringFromIndex(slash);
    if (href.hasPrefix(u"http") || last.hasPrefix(u"#")) return std::nullopt;
    const auto parts = last.componentsSeparatedByString(u"-");
    if (parts.size() == 1 && parts[0] == u"x") return VLNAccessoryDictionaryViewController::PageLink{parts[0], ns::String(), href};
    if (parts.size() < 3) return std::nullopt;
    // The word may contain hyphens itself, so all parts after the second are joined again:
    // "more-c5-foo-bar" gives the command "more" and the word "foo-bar". The class in the middle
    // is dropped.
    const ns::String encoded = ns::String::componentsJoinedByString(std::vector<ns::String>(parts.begin() + 2, parts.end()), u"-");
    // Text that cannot be percent-decoded is kept in its encoded form, so the link is still
    // listed.
    return VLNAccessoryDictionaryViewController::PageLink{parts[0], ns::stringByRemovingPercentEncoding(encoded).value_or(encoded),
                                                          href};
}

}  // namespace

std::vector<VLNAccessoryDictionaryViewController::PageLink> VLNAccessoryDictionaryViewController::pageLinks() const {
    std::vector<PageLink> links;
    // Without a loaded page the list is empty, not an error.
    if (!pWebView || !pWebView->document()) return links;
    for (const auto& target : pWebView->document()->linkTargets())
        if (auto link = pageLink(ns::String(target))) links.push_back(*link);
    return links;
}

void VLNAccessoryDictionaryViewController::followPageLink(const PageLink& link) {
    // The full href is followed, not the split parts, and it is resolved against the folder that
    // loadTemplate chose.
    if (pWebView) pWebView->followLink(link.href, pHTMLBaseURL);
}

std::vector<std::string> VLNAccessoryDictionaryViewController::panelJSONMembers() const {
    std::string history = "[";
    for (std::size_t i = 0; i < pHistory.size(); ++i) history += (i ? ", " : "") + charRows::quoted(pHistory[i]);
    std::string links = "[";
    const auto all = pageLinks();
    for (std::size_t i = 0; i < all.size(); ++i)
        links += std::string(i ? "," : "") + "\n    {\"command\": " + charRows::quoted(all[i].command) + ", \"word\": " +
                 charRows::quoted(all[i].word) + "}";
    links += all.empty() ? "]" : "\n  ]";
    // Each string is one member without a trailing comma, left for the caller to join. A missing
    // word becomes a bare null, which quoting would turn into text.
    return {"  \"word\": " + (pCurrentWord ? charRows::quoted(*pCurrentWord) : std::string("null")), "  \"history\": " + history + "]",
            "  \"links\": " + links};
}
