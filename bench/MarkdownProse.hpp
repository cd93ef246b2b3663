// Plain Markdown prose for the peer of the markup benchmarks: paragraphs, a
// heading now and then, list items and a little emphasis, the kind of text
// cmark is made for, so that its rate is its best on text of a given size.
#pragma once

#include <cstddef>
#include <iterator>
#include <random>
#include <string>

namespace bench {

// Plain Markdown prose of at least `bytes` bytes.
inline std::string makeMarkdownProse(std::size_t bytes) {
    static const char* const words[] = {"lorem", "ipsum", "dolor", "sit", "amet", "consectetur", "adipiscing",
                                        "elit", "sed", "do", "eiusmod", "tempor"};
    std::mt19937 random(11);
    std::string prose;
    for (int line = 0; prose.size() < bytes; ++line) {
        if (line % 20 == 0) prose += "\n## ";
        else if (line % 10 == 5) prose += "- ";
        for (int word = 0; word < 12; ++word) {
            std::string part = words[random() % std::size(words)];
            if (random() % 40 == 0) part = "*" + part + "*";
            prose += part + (word < 11 ? " " : "\n");
        }
        if (line % 5 == 4) prose += "\n";
    }
    return prose;
}

}  // namespace bench
