/*
 * Packs the rows a word correction weighs into one flat block of bytes and reads them back in
 * place. makeImage turns the reader's rows into fixed-size records that refer to each other by row
 * number and pool offset; correctionSections derives from the head alone where each section lies,
 * for the writer, attach and checksOfImage alike. load prefers a current file and otherwise builds
 * an image, writes it and attaches a copy in memory. Lookups hand out spans and views into the
 * image, so these are valid only while the index holds its owner.
 */
#include "Dictionary/WordFiles/VLNCorrectionIndex.hpp"

#include "Dictionary/WordFiles/VLNWordDatabaseIndex.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Platform/Services/TextChecker/SpellingIndexFile.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <unordered_map>

namespace {

// Raised whenever the layout or the fuzzy forms change: an older file is then rebuilt.
constexpr std::uint32_t cCorrectionIndexVersion = 4;

// Copied byte for byte to the start of the image, so the order of the fields is part of the file
// layout. Thirteen 32-bit fields make 52 bytes, which puts the first section at byte 56.
struct CorrectionImageHead {
    std::uint32_t version;
    std::uint32_t rowCount;
    std::uint32_t poolUnits;
    std::uint32_t windowCount;
    std::uint32_t windowRows;
    std::uint32_t soundexCount;
    std::uint32_t soundexRows;
    std::uint32_t familyUnits;
    std::uint32_t phraseKeyCount;
    std::uint32_t phraseIDs;
    std::uint32_t scanBytes;    // the folded words' text
    std::uint32_t letterCount;  // the bytes its runs are made of
    std::uint32_t runBytes;     // the runs' lists of words
};

// Rounds up to a multiple of 8 and leaves multiples as they are: 52 gives 56, 56 gives 56.
std::size_t alignedTo8(std::size_t n) { return (n + 7) & ~std::size_t(7); }

// makeImage, attach and checksOfImage address the sections by bare number, at[0] to at[16]. A
// section added in the middle shifts all later numbers in the three of them.
constexpr std::size_t cSections = 17;

// Offsets of the sections after the head: rows, pool, windows, window rows,
// sound codes, their rows, rows by word, family, phrase keys, phrase ids,
// rows in scan order, the folded words' text, where its words begin, their
// places in the scan order, the letters' codes, where each run's words
// begin, the runs' words; the last is the image size.
std::array<std::size_t, cSections + 1> correctionSections(const CorrectionImageHead& h) {
    // The counts are widened before they are multiplied, so a large 32-bit count does not wrap in
    // the product.
    const std::size_t sizes[cSections] = {std::size_t(h.rowCount) * sizeof(VLNCorrectionIndex::RowRecord),
                                          std::size_t(h.poolUnits) * 2,
                                          std::size_t(h.windowCount) * sizeof(VLNCorrectionIndex::WindowRecord),
                                          std::size_t(h.windowRows) * 4,
                                          std::size_t(h.soundexCount) * sizeof(VLNCorrectionIndex::SoundexRecord),
                                          std::size_t(h.soundexRows) * 4,
                                          std::size_t(h.rowCount) * 4,
                                          std::size_t(h.familyUnits) * 2,
                                          std::size_t(h.phraseKeyCount) * sizeof(VLNCorrectionIndex::PhraseKeyRecord),
                                          std::size_t(h.phraseIDs) * 4,
                                          std::size_t(h.rowCount) * 4,
                                          std::size_t(h.scanBytes),
                                          std::size_t(h.rowCount) * 4,
                                          std::size_t(h.rowCount) * 4,
                                          256 * 2,
                                          VLNCorrectionScanText::runStartCount(h.letterCount) * 4,
                                          std::size_t(h.runBytes)};
    std::array<std::size_t, cSections + 1> at{};
    at[0] = alignedTo8(sizeof(CorrectionImageHead));
    // Each section starts at the next multiple of 8 after the one before it. With 3 rows of 16
    // bytes from 56, the pool starts at 104; 25 units of pool end at 154, so the windows start at
    // 160.
    for (std::size_t i = 0; i < cSections; ++i) at[i + 1] = alignedTo8(at[i] + sizes[i]);
    return at;
}

}  // namespace

// An empty string is the answer for every failure: no rows, a scan that does not match them, or
// sizes the records cannot express. load and attachCopy turn it into a null index.
std::string VLNCorrectionIndex::makeImage(const ns::String& language, const Reader& read) {
    std::vector<SourceRow> rows;
    std::unordered_map<std::int32_t, std::uint32_t> byID;
    // Gives each word id a dense row number in order of first appearance. An id met again, in
    // another window or sound code, gets its old number, so its word is stored once however many
    // lists name it.
    auto indexOf = [&](const SourceRow& row) {
        auto [it, added] = byID.emplace(row.wordID, static_cast<std::uint32_t>(rows.size()));
        if (added) rows.push_back(row);
        return it->second;
    };
    std::vector<WindowRecord> windows;
    std::vector<std::uint32_t> windowRows;
    // Length 2 makes the window 1..3 and length 44 the window 43..45. Neighbouring windows
    // overlap, so a word of 7 letters can be listed in 5..7, 6..8 and 7..9.
    for (std::int32_t length = 2; length <= cLongestWindowWord; ++length) {
        const auto start = static_cast<std::uint32_t>(windowRows.size());
        for (const auto& row : read.lengthWindow(length - 1, length + 1)) windowRows.push_back(indexOf(row));
        // The count is what the loop above added since start was taken; start must therefore be
        // read before the rows are appended.
        windows.push_back({length - 1, length + 1, start, static_cast<std::uint32_t>(windowRows.size()) - start});
    }
    std::vector<std::int32_t> codes = read.soundexCodes();
    // soundex finds a code by binary search and needs them ascending. Without the unique step a
    // code the reader gives twice would have its rows stored twice.
    std::sort(codes.begin(), codes.end());
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    std::vector<SoundexRecord> soundex;
    std::vector<std::uint32_t> soundexRows;
    for (std::int32_t code : codes) {
        const auto start = static_cast<std::uint32_t>(soundexRows.size());
        for (const auto& row : read.soundexRows(code)) soundexRows.push_back(indexOf(row));
        soundex.push_back({code, start, static_cast<std::uint32_t>(soundexRows.size()) - start, 0});
    }
    std::vector<std::uint32_t> scanRows;
    for (const auto& row : read.everyRow()) scanRows.push_back(indexOf(row));
    // Every row is in the scan once, and the scan holds every row.
    if (rows.empty() || scanRows.size() != rows.size()) return {};

    std::vector<RowRecord> records;
    std::u16string pool;
    records.reserve(rows.size());
    for (const auto& row : rows) {
        const NYXFuzzyForms forms = NYXFuzzy::candidateFormsOf(row.word, language);
        // The conditional yields a string of its own in both cases, and the reference keeps it
        // alive for this pass. An empty one stands for no folded form, and formsOf turns it back
        // into that.
        const std::u16string& folded = forms.folded ? forms.folded->utf16() : std::u16string();
        const std::size_t most = std::max({row.word.utf16().size(), forms.compare.utf16().size(), folded.size()});
        // Lengths are stored in 16 bits and pool offsets in 32. Three times the longest form
        // covers all three appends below, so one test before them is enough.
        if (most > UINT16_MAX || pool.size() + 3 * most > UINT32_MAX) return {};  // no such words in a word list
        // The pool size is read before the appends and so marks where the word begins. At pool
        // size 100, a word of 4 units with a compare form of 4 and no folded form lies at 100 and
        // 104, and the next row begins at 108.
        records.push_back({row.wordID, static_cast<std::uint32_t>(pool.size()),
                           static_cast<std::uint16_t>(row.word.utf16().size()),
                           static_cast<std::uint16_t>(forms.compare.utf16().size()),
                           static_cast<std::uint16_t>(folded.size()), 0});
        pool += row.word.utf16();
        pool += forms.compare.utf16();
        pool += folded;
    }
    std::vector<std::uint32_t> byWord(rows.size());
    for (std::uint32_t i = 0; i < byWord.size(); ++i) byWord[i] = i;
    // Ordered by plain UTF-16 units, not by the rules of a language. formsOf searches with the
    // same comparison and would miss words if the two differed.
    std::sort(byWord.begin(), byWord.end(),
              [&](std::uint32_t a, std::uint32_t b) { return rows[a].word.utf16() < rows[b].word.utf16(); });
    const std::u16string family = NYXFuzzy::foldingFamilyOf(language).utf16();
    // The phrases by their inner words, keys sorted, their words in the pool.
    VLNWordDatabaseIndex phraseIndex;
    {
        std::vector<VLNWordDatabaseIndex::Row> phrases;
        for (auto& row : read.phrases()) phrases.push_back({row.wordID, std::move(row.word)});
        phraseIndex.setPhrases(phrases);
    }
    // Pointers into phraseIndex, which must stay alive and unchanged until the loop below has
    // copied the keys and ids.
    std::vector<const std::pair<const std::u16string, std::vector<std::int32_t>>*> keys;
    for (const auto& entry : phraseIndex.innerWords()) keys.push_back(&entry);
    // The index's map has its own order; phrasesWithInnerWord needs the keys ascending by UTF-16
    // units for its binary search.
    std::sort(keys.begin(), keys.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
    std::vector<PhraseKeyRecord> phraseKeys;
    // These are word ids of the database, not row numbers like the other lists. The checks
    // therefore test the ranges that point into this list but not its values.
    std::vector<std::int32_t> phraseIDs;
    for (const auto* key : keys) {
        // The keys go into the same pool behind the forms of all rows, so the 32-bit limit on
        // offsets has to be tested again here.
        if (key->first.size() > UINT16_MAX || pool.size() + key->first.size() > UINT32_MAX) return {};
        phraseKeys.push_back({static_cast<std::uint32_t>(pool.size()), static_cast<std::uint32_t>(key->first.size()),
                              static_cast<std::uint32_t>(phraseIDs.size()), static_cast<std::uint32_t>(key->second.size())});
        pool += key->first;
        phraseIDs.insert(phraseIDs.end(), key->second.begin(), key->second.end());
    }

    // The words folded into one text and the words of its runs, once here
    // rather than at a lookup.
    std::vector<std::u16string_view> scanWords;
    scanWords.reserve(scanRows.size());
    // The views point into the words held by rows, which must not grow or be moved until make has
    // read them. A word's position here is its place in scanRows, which the fragment searches
    // later translate back.
    for (std::uint32_t row : scanRows) scanWords.push_back(rows[row].word.utf16());
    const VLNCorrectionScanText::Made scan = VLNCorrectionScanText::make(scanWords);
    if (scan.bytes.size() > UINT32_MAX || scan.runWords.size() > UINT32_MAX) return {};

    // Filled by position, so the values must keep the order of the fields; a swap of two counts
    // would still compile and shift the sections.
    const CorrectionImageHead head{cCorrectionIndexVersion,
                                   static_cast<std::uint32_t>(records.size()),
                                   static_cast<std::uint32_t>(pool.size()),
                                   static_cast<std::uint32_t>(windows.size()),
                                   static_cast<std::uint32_t>(windowRows.size()),
                                   static_cast<std::uint32_t>(soundex.size()),
                                   static_cast<std::uint32_t>(soundexRows.size()),
                                   static_cast<std::uint32_t>(family.size()),
                                   static_cast<std::uint32_t>(phraseKeys.size()),
                                   static_cast<std::uint32_t>(phraseIDs.size()),
                                   static_cast<std::uint32_t>(scan.bytes.size()),
                                   scan.letterCount,
                                   static_cast<std::uint32_t>(scan.runWords.size())};
    const auto at = correctionSections(head);
    // Filled with zeros first, so the gaps left by the alignment hold a fixed value.
    std::string image(at[cSections], '\0');
    auto put = [&](std::size_t offset, const void* data, std::size_t bytes) {
        // An empty vector may have a null data pointer, which memcpy must not be given even for
        // zero bytes.
        if (bytes > 0) std::memcpy(image.data() + offset, data, bytes);
    };
    put(0, &head, sizeof head);
    // Each part is written with the size of its own container. That size has to equal the one
    // correctionSections computed from the head, or the part would run into its neighbour.
    put(at[0], records.data(), records.size() * sizeof(RowRecord));
    put(at[1], pool.data(), pool.size() * 2);
    put(at[2], windows.data(), windows.size() * sizeof(WindowRecord));
    put(at[3], windowRows.data(), windowRows.size() * 4);
    put(at[4], soundex.data(), soundex.size() * sizeof(SoundexRecord));
    put(at[5], soundexRows.data(), soundexRows.size() * 4);
    put(at[6], byWord.data(), byWord.size() * 4);
    put(at[7], family.data(), family.size() * 2);
    put(at[8], phraseKeys.data(), phraseKeys.size() * sizeof(PhraseKeyRecord));
    put(at[9], phraseIDs.data(), phraseIDs.size() * 4);
    put(at[10], scanRows.data(), scanRows.size() * 4);
    put(at[11], scan.bytes.data(), scan.bytes.size());
    put(at[12], scan.starts.data(), scan.starts.size() * 4);
    put(at[13], scan.scanAt.data(), scan.scanAt.size() * 4);
    put(at[14], scan.letterCodes.data(), scan.letterCodes.size() * 2);
    put(at[15], scan.runStarts.data(), scan.runStarts.size() * 4);
    put(at[16], scan.runWords.data(), scan.runWords.size());
    return image;
}

// Makes the index point into the image without copying its sections; only the family name becomes
// a string of its own. The caller passes as owner whatever keeps those bytes alive.
std::shared_ptr<VLNCorrectionIndex> VLNCorrectionIndex::attach(std::shared_ptr<const void> owner,
                                                               std::string_view image, bool checkContent) {
    CorrectionImageHead head;
    // The sections are read in place as 32-bit records and wider structures, so the image has to
    // start on an 8-byte boundary. The size test must come first, before the head is copied out.
    if (image.size() < sizeof head || reinterpret_cast<std::uintptr_t>(image.data()) % 8 != 0) return nullptr;
    std::memcpy(&head, image.data(), sizeof head);
    // Tested before any count is used, since in another layout the same bytes may mean something
    // else.
    if (head.version != cCorrectionIndexVersion) return nullptr;
    const auto at = correctionSections(head);
    // The sizes must agree exactly. This is what puts every section pointer set below inside the
    // image, so it has to precede them.
    if (at[cSections] != image.size()) return nullptr;
    const char* base = image.data();
    auto index = std::shared_ptr<VLNCorrectionIndex>(new VLNCorrectionIndex());
    index->rowCount_ = head.rowCount;
    index->rows_ = reinterpret_cast<const RowRecord*>(base + at[0]);
    index->pool_ = reinterpret_cast<const char16_t*>(base + at[1]);
    index->windows_ = {reinterpret_cast<const WindowRecord*>(base + at[2]), head.windowCount};
    index->windowRows_ = reinterpret_cast<const std::uint32_t*>(base + at[3]);
    index->soundex_ = {reinterpret_cast<const SoundexRecord*>(base + at[4]), head.soundexCount};
    index->soundexRows_ = reinterpret_cast<const std::uint32_t*>(base + at[5]);
    index->byWord_ = reinterpret_cast<const std::uint32_t*>(base + at[6]);
    index->phraseKeys_ = {reinterpret_cast<const PhraseKeyRecord*>(base + at[8]), head.phraseKeyCount};
    index->phraseIDs_ = reinterpret_cast<const std::int32_t*>(base + at[9]);
    index->scanRows_ = reinterpret_cast<const std::uint32_t*>(base + at[10]);
    index->scan_.bytes = {base + at[11], head.scanBytes};
    index->scan_.starts = {reinterpret_cast<const std::uint32_t*>(base + at[12]), head.rowCount};
    index->scan_.scanAt = {reinterpret_cast<const std::uint32_t*>(base + at[13]), head.rowCount};
    index->scan_.letterCodes = {reinterpret_cast<const std::uint16_t*>(base + at[14]), 256};
    index->scan_.letterCount = head.letterCount;
    index->scan_.runStarts = {reinterpret_cast<const std::uint32_t*>(base + at[15]),
                              VLNCorrectionScanText::runStartCount(head.letterCount)};
    index->scan_.runWords = {reinterpret_cast<const std::uint8_t*>(base + at[16]), head.runBytes};
    index->family_ = ns::String(std::u16string(reinterpret_cast<const char16_t*>(base + at[7]), head.familyUnits));
    index->owner_ = std::move(owner);
    if (!checkContent) return index;
    // A damaged file must not lead a read outside the image.
    for (std::uint32_t i = 0; i < head.rowCount; ++i) {
        const RowRecord& r = index->rows_[i];
        // Added in 64 bits because a 32-bit sum could wrap: an offset of 4294967290 plus 10 units
        // would become 4 and pass.
        if (std::uint64_t(r.at) + r.wordUnits + r.compareUnits + r.foldedUnits > head.poolUnits ||
            index->byWord_[i] >= head.rowCount || index->scanRows_[i] >= head.rowCount)
            return nullptr;
    }
    // Tests the range before the entries, since reading the entries of a range outside the list
    // would itself leave the image.
    auto rowsFit = [&](const std::uint32_t* list, std::uint32_t total, std::uint32_t start, std::uint32_t count) {
        if (std::uint64_t(start) + count > total) return false;
        return std::all_of(list + start, list + start + count, [&](std::uint32_t row) { return row < head.rowCount; });
    };
    for (const auto& w : index->windows_)
        if (!rowsFit(index->windowRows_, head.windowRows, w.start, w.count)) return nullptr;
    for (const auto& s : index->soundex_)
        if (!rowsFit(index->soundexRows_, head.soundexRows, s.start, s.count)) return nullptr;
    for (const auto& k : index->phraseKeys_)
        if (std::uint64_t(k.keyAt) + k.keyUnits > head.poolUnits || std::uint64_t(k.start) + k.count > head.phraseIDs)
            return nullptr;
    if (!index->scan_.isWhole(head.rowCount)) return nullptr;
    // Uses up the once flag with the result at hand, so scanTextIsWhole does not check the same
    // text a second time.
    std::call_once(index->scanChecked_, [&] { index->scanWhole_ = true; });
    return index;
}

// Only registers the tests: for each section its offset, record size, count and a predicate. It
// sees just the start of the image, hence the separate total size, which must match the head as in
// attach.
bool VLNCorrectionIndex::checksOfImage(std::string_view imageStart, std::size_t imageSize, svc::ImageSectionChecks& checks) {
    CorrectionImageHead head;
    if (imageStart.size() < sizeof head) return false;
    std::memcpy(&head, imageStart.data(), sizeof head);
    if (head.version != cCorrectionIndexVersion) return false;
    const auto at = correctionSections(head);
    if (at[cSections] != imageSize) return false;
    // As attach's checks of a copy, made as the bytes go by: the sections a
    // correction reads. A list of windows or sound codes is checked whole
    // (a built image names a row with each of its entries); the text of the
    // folded words is checked at its first search (VLNCorrectionScanText::isWhole).
    using Checks = svc::ImageSectionChecks;
    const std::uint32_t rows = head.rowCount;
    // Captured by value, here and in the other predicates, because they run after this function
    // and its locals are gone.
    const auto isRow = [rows](std::uint32_t row) { return row < rows; };
    const std::uint64_t pool = head.poolUnits;
    checks.add(at[0], sizeof(RowRecord), rows, Checks::each<RowRecord>([pool](const RowRecord& r) {
        return std::uint64_t(r.at) + r.wordUnits + r.compareUnits + r.foldedUnits <= pool;
    }));
    // Builds the range test for a list of a given length. With a total of 100, start 90 and count
    // 10 pass, while count 11 fails.
    const auto listFits = [](std::uint32_t total) {
        return [total](std::uint32_t start, std::uint32_t count) { return std::uint64_t(start) + count <= total; };
    };
    checks.add(at[2], sizeof(WindowRecord), head.windowCount,
               Checks::each<WindowRecord>([fits = listFits(head.windowRows)](const WindowRecord& w) { return fits(w.start, w.count); }));
    checks.add(at[3], 4, head.windowRows, Checks::each<std::uint32_t>(isRow));
    checks.add(at[4], sizeof(SoundexRecord), head.soundexCount,
               Checks::each<SoundexRecord>([fits = listFits(head.soundexRows)](const SoundexRecord& s) { return fits(s.start, s.count); }));
    checks.add(at[5], 4, head.soundexRows, Checks::each<std::uint32_t>(isRow));
    checks.add(at[6], 4, rows, Checks::each<std::uint32_t>(isRow));
    checks.add(at[8], sizeof(PhraseKeyRecord), head.phraseKeyCount,
               Checks::each<PhraseKeyRecord>([pool, ids = head.phraseIDs](const PhraseKeyRecord& k) {
                   return std::uint64_t(k.keyAt) + k.keyUnits <= pool && std::uint64_t(k.start) + k.count <= ids;
               }));
    checks.add(at[10], 4, rows, Checks::each<std::uint32_t>(isRow));
    // The pool, the family name and the phrase ids get no test of their own, as their values are
    // not used as positions in the image.
    return true;
}

// Several threads may ask at once: call_once lets one do the check while the others wait for its
// result. The outcome is kept for the life of the index, so a failure is logged once.
bool VLNCorrectionIndex::scanTextIsWhole() const {
    std::call_once(scanChecked_, [this] {
        scanWhole_ = scan_.isWhole(rowCount_);
        if (!scanWhole_) ns::Log("The folded words of a correction index are damaged; the database is searched instead.");
    });
    return scanWhole_;
}

std::shared_ptr<VLNCorrectionIndex> VLNCorrectionIndex::attachCopy(const std::string& image) {
    if (image.empty()) return nullptr;
    // In 8-byte words, so that a built index reads as a mapped one.
    auto words = std::make_shared<std::vector<std::uint64_t>>((image.size() + 7) / 8);
    std::memcpy(words->data(), image.data(), image.size());
    // Passes the true size, not the rounded one, because attach compares it exactly. The vector
    // itself becomes the owner and lives as long as the index.
    return attach(words, {reinterpret_cast<const char*>(words->data()), image.size()}, true);
}

std::shared_ptr<VLNCorrectionIndex> VLNCorrectionIndex::build(const ns::String& language, const Reader& read) {
    return attachCopy(makeImage(language, read));
}

std::shared_ptr<VLNCorrectionIndex> VLNCorrectionIndex::load(const std::string& indexPath,
                                                             const std::string& databasePath,
                                                             const ns::String& language, const Reader& read) {
    const ns::String family = NYXFuzzy::foldingFamilyOf(language);
    if (!indexPath.empty()) {
        // Its records are checked as the file is read for its checksum.
        svc::StampedImage mapped = svc::StampedImage::mapIfCurrent(indexPath, {databasePath}, cFileMagic, checksOfImage);
        if (!mapped.bytes.empty())
            if (auto index = attach(mapped.owner, mapped.bytes, false); index && index->family_ == family) return index;
    }
    // Stamped before reading, so a database changed during the build makes
    // the file stale rather than wrong.
    const std::string stamps = svc::SpellingIndexFile::stampsOf({databasePath});
    const std::string image = makeImage(language, read);
    if (image.empty()) return nullptr;
    // The result does not depend on the write: this process goes on with a copy in memory, and the
    // file serves later loads.
    if (!indexPath.empty()) svc::StampedImage::write(indexPath, stamps, image, cFileMagic);
    return attachCopy(image);
}

// Does no range check, so the index must be below rowCount(). The forms are found by adding up the
// lengths in the order makeImage appended them.
VLNCorrectionIndex::Row VLNCorrectionIndex::row(std::uint32_t index) const {
    const RowRecord& r = rows_[index];
    const char16_t* at = pool_ + r.at;
    return {r.wordID, {at, r.wordUnits}, {at + r.wordUnits, r.compareUnits},
            {at + r.wordUnits + r.compareUnits, r.foldedUnits}};
}

bool VLNCorrectionIndex::window(std::int32_t from, std::int32_t to, std::span<const std::uint32_t>& rows) const {
    // A plain walk is enough for the 43 windows kept. Both ends must match: 7..9 is found, 7..10
    // is not, and then rows is left as it was.
    for (const auto& w : windows_)
        if (w.from == from && w.to == to) {
            rows = {windowRows_ + w.start, w.count};
            return true;
        }
    return false;
}

std::span<const std::uint32_t> VLNCorrectionIndex::soundex(std::int32_t code) const {
    auto it = std::lower_bound(soundex_.begin(), soundex_.end(), code,
                               [](const SoundexRecord& s, std::int32_t c) { return s.code < c; });
    // lower_bound stops at the first code that is not smaller, which for an unknown code is the
    // next larger one or the end, so equality has to be tested.
    if (it == soundex_.end() || it->code != code) return {};
    return {soundexRows_ + it->start, it->count};
}

std::span<const std::int32_t> VLNCorrectionIndex::phrasesWithInnerWord(const ns::String& word) const {
    // A word the phrase index does not take in gets the same empty answer as one that no phrase
    // holds.
    if (!VLNWordDatabaseIndex::isIndexableWord(word)) return {};
    const std::u16string key = VLNWordDatabaseIndex::likeKey(word.view());
    // Compares views straight in the pool by UTF-16 units, the order the keys were sorted in, so
    // the search copies no stored key.
    auto keyOf = [&](const PhraseKeyRecord& k) { return std::u16string_view(pool_ + k.keyAt, k.keyUnits); };
    auto it = std::lower_bound(phraseKeys_.begin(), phraseKeys_.end(), std::u16string_view(key),
                               [&](const PhraseKeyRecord& k, std::u16string_view w) { return keyOf(k) < w; });
    if (it == phraseKeys_.end() || keyOf(*it) != key) return {};
    return {phraseIDs_ + it->start, it->count};
}

bool VLNCorrectionIndex::formsOf(const ns::String& word, NYXFuzzyForms& into) const {
    const std::u16string_view wanted = word.utf16();
    const std::uint32_t* end = byWord_ + rowCount_;
    // The list holds row numbers, so each comparison looks up the word behind the number. The
    // match is exact, with case: "haus" does not find "Haus", and then into stays untouched.
    const std::uint32_t* it =
        std::lower_bound(byWord_, end, wanted, [&](std::uint32_t r, std::u16string_view w) { return row(r).word < w; });
    if (it == end || row(*it).word != wanted) return false;
    const Row found = row(*it);
    // Copies the forms into strings of their own, so the caller may keep them after the index is
    // gone.
    into.compare = ns::String(std::u16string(found.compare));
    into.folded = found.folded.empty() ? std::nullopt : std::optional<ns::String>(ns::String(std::u16string(found.folded)));
    return true;
}

void VLNCorrectionIndex::shortestRowsWithFragment(std::u16string_view fragment, bool atEnd,
                                                  const std::function<bool(std::uint32_t)>& take) const {
    if (!scanTextIsWhole()) return;
    // The search reports places in the scan order, which are translated to row numbers for take.
    // Its answer is passed back, so false ends the search.
    scan_.placesWithFragment(fragment, atEnd, [&](std::uint32_t place) { return take(scanRows_[place]); });
}

std::vector<std::uint32_t> VLNCorrectionIndex::rowsWithFragment(std::u16string_view fragment, bool atEnd) const {
    std::vector<std::uint32_t> places;
    if (!scanTextIsWhole()) return places;
    scan_.placesWithFragment(fragment, atEnd, [&](std::uint32_t place) {
        places.push_back(place);
        // Never stops the search early, since the whole set is needed before it can be sorted.
        return true;
    });
    // The places arrive shortest word first, and sorting them restores the scan order. This must
    // come before the translation: row numbers follow first appearance in the windows, so sorting
    // those would give another order. Places 7, 2, 5 become 2, 5, 7 and then the rows stored
    // there.
    std::sort(places.begin(), places.end());
    for (std::uint32_t& place : places) place = scanRows_[place];
    return places;
}
