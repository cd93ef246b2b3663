// How fast the text core finds the word, sentence and paragraph at 10 000
// positions of a 1 MB text, and how fast it decodes a 10 MB file of
// undeclared encoding.
#include "Platform/Foundation/Values/Data.hpp"
#include "Platform/Foundation/Text/StringEncoding.hpp"
#include "Toolkit/Text/NSString+NYXAdditions_Encoding.hpp"
#include "Toolkit/Text/NSString+NYXAdditions_Ranges.hpp"
#include "bench/BenchmarkSupport.hpp"

#include <chrono>
#include <cstdio>
#include <random>

namespace {

// The timer covers only the decoding call: the caller has already encoded the bytes before this
// function starts. Rates are in decimal megabytes of input, so 10,000,000 bytes decoded in 0.5 s
// print as 20.0 MB/s.
void decodeBenchmark(const char* label, const ns::Data& bytes) {
    const auto start = std::chrono::steady_clock::now();
    ns::StringEncoding used = ns::UTF8StringEncoding;
    auto text = NSString_NYXAdditions::stringWithContentsOfData_usedEncoding_error(&bytes, &used, nullptr);
    const double seconds = bench::secondsSince(start);
    // A length of -1 marks a failed decode, which an empty result, printed as 0, can't be confused
    // with.
    std::printf("decode %s, %.1f MB: %.3f s (%.1f MB/s), encoding %llu, %lld units\n", label,
                static_cast<double>(bytes.length()) / 1e6, seconds, static_cast<double>(bytes.length()) / 1e6 / seconds,
                static_cast<unsigned long long>(used), text ? static_cast<long long>(text->length()) : -1LL);
}

}  // namespace

int main() {
    const ns::String text = bench::sampleText(1000 * 1000);
    // The fixed seed makes repeated runs of the same build ask at the same positions, so their
    // timings can be compared.
    std::mt19937 random(4711);
    // Both bounds are inclusive, so a caret may also fall at the very end of the text, after its
    // last unit.
    std::uniform_int_distribution<ns::Integer> position(0, text.length());
    std::vector<ns::Integer> carets(10000);
    for (auto& caret : carets) caret = position(random);

    struct Lookup {
        const char* name;
        ns::Range (*find)(const ns::String&, ns::Range);
    };
    const Lookup lookups[] = {
        {"word", NSString_NYXAdditions::wordRangeAt},
        {"sentence", NSString_NYXAdditions::sentenceRangeAt},
        {"paragraph", NSString_NYXAdditions::paragraphRangeAt},
    };
    std::printf("text: %lld UTF-16 units, %zu carets\n", static_cast<long long>(text.length()), carets.size());
    for (const auto& lookup : lookups) {
        const auto start = std::chrono::steady_clock::now();
        // The summed lengths give the mean printed below, a quick check that the lookups return
        // plausible ranges.
        ns::Integer total = 0;
        for (ns::Integer caret : carets) total += lookup.find(text, {caret, 0}).length;
        const double seconds = bench::secondsSince(start);
        // For example, 0.05 s over 10,000 carets prints as 5.00 µs per lookup.
        std::printf("%-9s at 10 000 carets: %.4f s (%.2f µs per lookup, mean length %.1f)\n", lookup.name, seconds,
                    seconds / static_cast<double>(carets.size()) * 1e6,
                    static_cast<double>(total) / static_cast<double>(carets.size()));
    }

    const ns::String big = bench::sampleText(10 * 1000 * 1000);
    decodeBenchmark("UTF-8", *big.dataUsingEncoding(ns::UTF8StringEncoding));
    decodeBenchmark("Mac OS Roman", *big.dataUsingEncoding(ns::MacOSRomanStringEncoding));
    // UTF-16 takes two bytes per unit, so compare this run with the others by seconds as well as
    // by MB/s.
    decodeBenchmark("UTF-16LE without mark", *big.dataUsingEncoding(ns::UTF16LittleEndianStringEncoding));
    return 0;
}
