// Fuzz target: the builder's thesaurus reader on arbitrary bytes, every
// entry kept, and the rows the builder would make of them.
#include "Dictionary/Builder/VLNThesaurusReader.hpp"
#include "Dictionary/Builder/VLNWordRows.hpp"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream input(std::string(reinterpret_cast<const char*>(data), size));
    VLNThesaurusCounts counts;
    VLNWordRows rows;
    ns::ErrorPtr error;
    VLNThesaurusReader::read(
        input, {},
        [&](VLNThesaurusEntry&& entry) {
            const std::int32_t key = rows.add(entry.key);
            for (const auto& term : entry.terms) rows.link(key, rows.add(term));
        },
        counts, &error);
    return 0;
}
