// Feeds arbitrary bytes to the correction index as it is read back from its
// file beside a word database. The file is stamped with the database's size
// and date, and its head holds a checksum of the image. The first byte
// chooses the language (bit 0: English or German, whose folding family the
// file must match), the kind of input (bit 1) and, for word lists, damage
// (bit 2):
//   image  the rest is the image itself, written with a head that vouches for
//          it (a foreign image, not a damaged one); an index that reads must
//          keep every row, window, sound code, phrase and word with a
//          fragment inside the image;
//   words  the rest is a word list, one word a line; the index built from it
//          is written, mapped back, and must answer as the built one. With
//          damage, bits of the written file are then flipped (how many: bits
//          3 to 4; where: a hash of the words) and its date is put back as
//          a disk's damage leaves it: the file is built again (from no rows
//          here, so nothing comes back) or, when only bytes nobody reads
//          were hit, answers as the built one.
#include "Dictionary/WordFiles/VLNCorrectionIndex.hpp"
#include "Platform/Services/TextChecker/SpellingIndexFile.hpp"
#include "fuzz/FuzzDamagedFile.hpp"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>

namespace {

void requireRows(std::span<const std::uint32_t> rows, std::uint32_t count) {
    if (std::any_of(rows.begin(), rows.end(), [count](std::uint32_t row) { return row >= count; })) std::abort();
}

// Every answer of the index stays inside its rows; the words are read whole.
void checkAnswers(const VLNCorrectionIndex& index) {
    const std::uint32_t count = index.rowCount();
    std::size_t units = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        const auto row = index.row(i);
        units += row.word.size() + row.compare.size() + row.folded.size();
    }
    if (units > SIZE_MAX / 2) std::abort();
    requireRows(index.scanOrder(), count);
    for (std::int32_t length = 1; length <= VLNCorrectionIndex::cLongestWindowWord + 1; ++length) {
        std::span<const std::uint32_t> rows;
        if (index.window(length - 1, length + 1, rows)) requireRows(rows, count);
    }
    for (std::uint32_t i = 0; i < std::min<std::uint32_t>(count, 64); ++i) {
        const ns::String word(std::u16string(index.row(i).word));
        NYXFuzzyForms forms;
        (void)index.formsOf(word, forms);
        (void)index.phrasesWithInnerWord(word);
        if (!word.utf16().empty()) requireRows(index.soundex(word.utf16().front()), count);
        // Words that end with or hold a part of the word: through the runs
        // of three letters, or the text itself for two.
        for (std::size_t from : {0, 1})
            for (bool atEnd : {true, false})
                if (word.utf16().size() > from) requireRows(index.rowsWithFragment(word.utf16().substr(from), atEnd), count);
        index.shortestRowsWithFragment(u"ab", false, [count](std::uint32_t row) {
            if (row >= count) std::abort();
            return true;
        });
    }
    for (std::int32_t code = -2; code < 64; ++code) requireRows(index.soundex(code), count);
}

std::vector<VLNCorrectionIndex::SourceRow> wordRows(std::string_view text) {
    std::vector<VLNCorrectionIndex::SourceRow> rows;
    std::int32_t id = 0;
    while (!text.empty() && rows.size() < 4096) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        rows.push_back({++id, ns::String(text.substr(0, end))});
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return rows;
}

// The database's answers over the given rows (kept by reference: they must
// outlive the reader): windows by length, sound codes by first letter,
// phrases by their space.
VLNCorrectionIndex::Reader readerOf(const std::vector<VLNCorrectionIndex::SourceRow>& rows) {
    auto codeOf = [](const ns::String& word) { return word.utf16().empty() ? 0 : std::int32_t(word.utf16().front()); };
    VLNCorrectionIndex::Reader read;
    read.lengthWindow = [&rows](std::int32_t from, std::int32_t to) {
        std::vector<VLNCorrectionIndex::SourceRow> in;
        for (const auto& row : rows)
            if (row.word.length() >= from && row.word.length() <= to) in.push_back(row);
        return in;
    };
    read.soundexCodes = [&rows, codeOf] {
        std::vector<std::int32_t> codes;
        for (const auto& row : rows) codes.push_back(codeOf(row.word));
        std::sort(codes.begin(), codes.end());
        codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
        return codes;
    };
    read.soundexRows = [&rows, codeOf](std::int32_t code) {
        std::vector<VLNCorrectionIndex::SourceRow> in;
        for (const auto& row : rows)
            if (codeOf(row.word) == code) in.push_back(row);
        return in;
    };
    read.phrases = [&rows] {
        std::vector<VLNCorrectionIndex::SourceRow> in;
        for (const auto& row : rows)
            if (row.word.utf16().find(u' ') != std::u16string::npos) in.push_back(row);
        return in;
    };
    read.everyRow = [&rows] { return rows; };
    return read;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string folder = fuzzfiles::workFolder("correction-index-fuzz");
    static const std::string database = [] {
        const std::string path = folder + "/WordDB_XX.sqlite";
        std::ofstream(path, std::ios::binary) << "a word database stands here";
        return path;
    }();
    const std::string indexPath = folder + "/WordDB_XX.corrections.idx";
    if (size == 0) return 0;
    const std::uint8_t choice = data[0];
    const std::string_view payload(reinterpret_cast<const char*>(data) + 1, size - 1);
    const ns::String language = (choice & 1) ? u"de_DE" : u"en_US";
    std::filesystem::remove(indexPath);

    // A rejected file makes load() build afresh: from no rows, so it gives nothing.
    static const std::vector<VLNCorrectionIndex::SourceRow> noRows;
    const VLNCorrectionIndex::Reader nothing = readerOf(noRows);
    if ((choice & 2) == 0) {
        if (!svc::StampedImage::write(indexPath, svc::SpellingIndexFile::stampsOf({database}), payload,
                                      VLNCorrectionIndex::cFileMagic))
            return 0;
        if (auto index = VLNCorrectionIndex::load(indexPath, database, language, nothing)) checkAnswers(*index);
        return 0;
    }

    const auto rows = wordRows(payload);
    const VLNCorrectionIndex::Reader read = readerOf(rows);
    auto built = VLNCorrectionIndex::load(indexPath, database, language, read);
    if (!built) return 0;
    checkAnswers(*built);
    auto sameAsBuilt = [&](const VLNCorrectionIndex& mapped) {
        if (mapped.rowCount() != built->rowCount()) std::abort();
        for (std::uint32_t i = 0; i < built->rowCount(); ++i) {
            const auto a = built->row(i), b = mapped.row(i);
            if (a.wordID != b.wordID || a.word != b.word || a.compare != b.compare || a.folded != b.folded) std::abort();
        }
        checkAnswers(mapped);
    };
    // The second load maps the file the first one wrote; it must read the same.
    auto mapped = VLNCorrectionIndex::load(indexPath, database, language, nothing);
    if (!mapped) std::abort();
    sameAsBuilt(*mapped);
    if ((choice & 4) == 0) return 0;

    // Damaged on the disk, its date kept.
    fuzzfiles::damageKeepingDate(indexPath, payload, 1 + ((choice >> 3) & 3));
    if (auto damaged = VLNCorrectionIndex::load(indexPath, database, language, nothing)) sameAsBuilt(*damaged);
    return 0;
}
