// The small CSS subset the HTML import understands: declaration lists (style
// attributes and rule bodies) and style sheets whose selectors are an element
// ("p"), a class (".note") or both ("p.p1"), in comma groups. Every other
// selector, at-rule and construct is skipped without failing; unterminated
// comments, strings and blocks end at the end of the text.
//
// Example:
//   ui::CSSStyleSheet sheet;
//   sheet.addRules("p.p1 {font: 12.0px 'Helvetica'} .s1 {font-weight: bold}");
//   auto declarations = sheet.declarationsForElement("p", "p1 s1");
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ui {

struct CSSDeclaration {
    std::string property;  // lower case
    std::string value;     // trimmed, "!important" removed
};
using CSSDeclarations = std::vector<CSSDeclaration>;

// The declarations of a style attribute or rule body, in their order.
CSSDeclarations parseCSSDeclarations(std::string_view text);

class CSSStyleSheet {
public:
    // Adds the rules of one style block after those added before.
    void addRules(std::string_view css);
    bool isEmpty() const { return blocks_.empty(); }

    // The declarations of every rule matching an element of this (lower-case)
    // name and class attribute, lowest precedence first: element rules, then
    // class rules, then element-and-class rules, each group in sheet order.
    CSSDeclarations declarationsForElement(std::string_view element, std::string_view classAttribute) const;

private:
    struct Rule {
        int specificity;
        std::size_t order;
        std::size_t block;
        std::string element;  // empty: any element (class rules)
    };
    void addSelector(std::string_view selector, std::size_t block);

    std::vector<CSSDeclarations> blocks_;
    std::unordered_map<std::string, std::vector<Rule>> rulesByElement_;
    std::unordered_map<std::string, std::vector<Rule>> rulesByClass_;
    std::size_t order_ = 0;
};

}  // namespace ui
