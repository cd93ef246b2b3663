// Fuzz target: the online dictionary's reading of a page-query answer
// (depth check, JSON parse, the page shape) on arbitrary bytes.
#include "Dictionary/Wiktionary/VLNWiktionaryReader.hpp"

#include "Platform/Foundation/Services/URL.hpp"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const auto response = std::make_shared<ns::HTTPURLResponse>(
        ns::URL::URLWithString(u"http://127.0.0.1/w/api.php"), 200, ns::HTTPHeaderFields{});
    const auto json =
        VLNWiktionaryReader::urlResponseBasicsForJSON_withData_andError(response, ns::Data(data, size), nullptr);
    if (json) (void)VLNWiktionaryReader::pageAnswerFromJSON(*json);
    return 0;
}
