// Feeds arbitrary bytes to the spelling index as a process reads it back. The
// first byte chooses the kind of input (bit 0):
//   image  the rest is the index's image itself, read as it would be after
//          the file's checksum vouched for it (a foreign image, not a
//          damaged one); an index that reads must keep every word, key and
//          candidate inside the image;
//   words  the rest is a word list, one word a line; its index is written to
//          a file stamped with a source file, then bits of the file are
//          flipped (how many: bits 1 to 2; where: a hash of the words) and
//          its date is put back as a disk's damage leaves it. The next load
//          builds the index again or, when only bytes nobody reads were hit,
//          maps it; either way it answers as the index built from the words.
#include "Platform/Services/TextChecker/SpellingIndexFile.hpp"
#include "fuzz/FuzzDamagedFile.hpp"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string_view>

namespace {

// Every answer of the index names words inside it, and every word and key is read whole.
void checkAnswers(const svc::SpellingWords& words) {
    const std::uint32_t count = static_cast<std::uint32_t>(words.count());
    std::size_t bytes = 0;
    for (std::uint32_t i = 0; i < count; ++i) bytes += words.word(i).size() + words.key(i).size();
    if (bytes > SIZE_MAX / 2) std::abort();
    auto inside = [count](const std::vector<std::uint32_t>& found) {
        for (std::uint32_t i : found)
            if (i >= count) std::abort();
    };
    for (std::uint32_t i = 0; i < std::min<std::uint32_t>(count, 32); ++i) {
        const std::u32string key(words.key(i));
        inside(words.wordsWithPrefix(key.substr(0, 1)));
        inside(words.candidatesNear(key + U"x"));
        inside(words.candidatesBySound(key));
        (void)words.isEverydayWord(key);
    }
    inside(words.wordsWithPrefix(U""));
    inside(words.candidatesNear(U"hosue"));
    (void)words.alphabet().size();
}

std::vector<std::string> lines(std::string_view text) {
    std::vector<std::string> out;
    while (!text.empty() && out.size() < 4096) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        if (end > 0) out.emplace_back(text.substr(0, end));
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return out;
}

bool sameWords(const svc::SpellingWords& a, const svc::SpellingWords& b) {
    if (a.count() != b.count()) return false;
    for (std::uint32_t i = 0; i < a.count(); ++i)
        if (a.word(i) != b.word(i) || a.key(i) != b.key(i)) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string folder = fuzzfiles::workFolder("spelling-index-fuzz");
    static const std::string source = [] {
        const std::string path = folder + "/xx.dic";
        std::ofstream(path, std::ios::binary) << "a dictionary stands here";
        return path;
    }();
    if (size == 0) return 0;
    const std::uint8_t choice = data[0];
    const std::string_view payload(reinterpret_cast<const char*>(data) + 1, size - 1);

    if ((choice & 1) == 0) {
        // In 8-byte words, as a mapping starts.
        auto buffer = std::make_shared<std::vector<std::uint64_t>>(payload.size() / 8 + 1);
        if (!payload.empty()) std::memcpy(buffer->data(), payload.data(), payload.size());
        if (auto words = svc::SpellingWords::fromImage(buffer, {reinterpret_cast<const char*>(buffer->data()), payload.size()}))
            checkAnswers(*words);
        return 0;
    }

    const std::string indexPath = folder + "/xx.idx";
    std::filesystem::remove(indexPath);
    const std::vector<std::string> list = lines(payload);
    auto build = [&] { return svc::SpellingWords(list, "en_US"); };
    auto built = svc::SpellingIndexFile::load(indexPath, {source}, build);
    if (!built) std::abort();
    checkAnswers(*built);
    if (!std::filesystem::exists(indexPath)) return 0;

    fuzzfiles::damageKeepingDate(indexPath, payload, 1 + ((choice >> 1) & 3));
    auto again = svc::SpellingIndexFile::load(indexPath, {source}, build);
    if (!again || !sameWords(*again, *built)) std::abort();
    checkAnswers(*again);
    return 0;
}
