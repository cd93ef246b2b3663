// The rows the corrections of a word weigh, made ready once per word-database
// file: every row's word with its fuzzy forms, and the rows of every length
// window and of every sound code in the order the file's queries answer
// them. A correction then rates a few thousand rows by a bound on their
// fuzzy similarity, without a query, and builds entries only for those that
// can pass its bar. Beside them, the stored phrases by the words inside them
// (the next words' scan of every phrase), and the words folded into one text
// with the words of each run of three letters (the searches of words that
// end with or contain a fragment).
//
// The index is kept in a file beside the database and mapped by every later
// process while the database keeps its size and modification time; a
// database that changed, a damaged file (its checksum fails, whatever its
// date) or one of an older layout is built afresh (a folder that cannot be
// written costs the next process the build). A file whose checksum holds is
// still checked whole for records that point outside it before it is read,
// as it is read for the checksum; the folded words' text, which only the
// searches of words that end with or contain a fragment read, at its first
// search (a text that fails leaves those searches to the database).
// It also answers the fuzzy forms of its words to the fuzzy matcher.
//
// Example:
//   auto index = VLNCorrectionIndex::load(path + ".corrections.idx", path, u"en_US", reader);
//   for (std::uint32_t row : index->window(7, 9)) index->row(row).word;
#pragma once

#include "Dictionary/WordFiles/VLNCorrectionScanText.hpp"
#include "Platform/Services/TextChecker/ImageSectionChecks.hpp"
#include "Platform/Foundation/Values/String.hpp"
#include "Toolkit/Text/NYXFuzzy.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class VLNCorrectionIndex : public NYXFuzzyFormsSource {
public:
    struct SourceRow {
        std::int32_t wordID = 0;
        ns::String word;
    };
    // What a build reads from the database, each in the order the file answers.
    struct Reader {
        // The rows of a length window, as many as the length query yields at most.
        std::function<std::vector<SourceRow>(std::int32_t from, std::int32_t to)> lengthWindow;
        std::function<std::vector<std::int32_t>()> soundexCodes;
        std::function<std::vector<SourceRow>(std::int32_t code)> soundexRows;
        // Every row whose word holds a space, in the table's order.
        std::function<std::vector<SourceRow>()> phrases;
        // Every row, in the order a scan of the table yields them.
        std::function<std::vector<SourceRow>()> everyRow;
    };
    struct Row {
        std::int32_t wordID;
        std::u16string_view word, compare, folded;  // folded empty: none
    };

    // The first bytes of the index file (the stamped image's magic).
    static constexpr char cFileMagic[8] = {'V', 'L', 'N', 'C', 'O', 'R', 'X', '3'};

    // The windows kept: from 1..3 (words of two letters) up to those of
    // words this long; longer words ask the database.
    static constexpr std::int32_t cLongestWindowWord = 44;

    // The index of `databasePath` from `indexPath` when that is current, else
    // built with `read` and written there; nil when the build read nothing.
    static std::shared_ptr<VLNCorrectionIndex> load(const std::string& indexPath, const std::string& databasePath,
                                                    const ns::String& language, const Reader& read);
    // The index built in memory.
    static std::shared_ptr<VLNCorrectionIndex> build(const ns::String& language, const Reader& read);

    std::uint32_t rowCount() const { return rowCount_; }
    Row row(std::uint32_t index) const;
    // The rows of the window from..to; false when the index does not hold it.
    bool window(std::int32_t from, std::int32_t to, std::span<const std::uint32_t>& rows) const;
    // The rows of a sound code (none for a code no row has).
    std::span<const std::uint32_t> soundex(std::int32_t code) const;

    // Every row in the order a scan of the table yields them (the words a
    // pattern that begins with a wildcard is matched against).
    std::span<const std::uint32_t> scanOrder() const { return {scanRows_, rowCount_}; }
    // The rows, in scan order, whose word ends with `fragment` (or, not
    // `atEnd`, holds it with a unit before and after it), with at least one
    // unit before it; letters compared as the database's LIKE does (A to Z
    // without case, everything else exactly). A fragment of two units or
    // more: one search through all words instead of a look at every row.
    std::vector<std::uint32_t> rowsWithFragment(std::u16string_view fragment, bool atEnd) const;
    // The same rows, shortest words first (in scan order among words of one
    // length), each handed to `take` until it answers false: a list cut to
    // its shortest words reads no more of them than it keeps.
    void shortestRowsWithFragment(std::u16string_view fragment, bool atEnd,
                                  const std::function<bool(std::uint32_t row)>& take) const;
    // Whether the folded words' text may be searched (checked at the first
    // call): the two calls above find nothing in a text that failed.
    bool searchesFragments() const { return scanTextIsWhole(); }
    // The ids of the phrases with the word inside (VLNWordDatabaseIndex's
    // answer for the same phrases); none for a word no phrase holds.
    std::span<const std::int32_t> phrasesWithInnerWord(const ns::String& word) const;

    const ns::String& foldingFamily() const override { return family_; }
    bool formsOf(const ns::String& word, NYXFuzzyForms& into) const override;

    // The layout of the image (8-byte aligned sections, this byte order).
    struct RowRecord {
        std::int32_t wordID;
        std::uint32_t at;  // word, compare form and folded form follow each other in the pool
        std::uint16_t wordUnits, compareUnits, foldedUnits, unused;
    };
    struct WindowRecord {
        std::int32_t from, to;
        std::uint32_t start, count;
    };
    struct SoundexRecord {
        std::int32_t code;
        std::uint32_t start, count, unused;
    };
    struct PhraseKeyRecord {
        std::uint32_t keyAt, keyUnits;  // in the pool
        std::uint32_t start, count;
    };

private:
    // The index over `image`; nil when its head or sizes are wrong or, with
    // `checkContent` (an image that may have been damaged since it was
    // made, which reads it whole), a record points outside it. Without it
    // (records checked as the file was read), the folded words' text is
    // checked at its first search.
    static std::shared_ptr<VLNCorrectionIndex> attach(std::shared_ptr<const void> owner, std::string_view image,
                                                      bool checkContent);
    static std::shared_ptr<VLNCorrectionIndex> attachCopy(const std::string& image);
    // The checks of attach, made on an image's bytes as its file is read
    // (svc::StampedImage::ChecksOf), but for the folded words' text.
    static bool checksOfImage(std::string_view imageStart, std::size_t imageSize, svc::ImageSectionChecks& checks);
    bool scanTextIsWhole() const;
    static std::string makeImage(const ns::String& language, const Reader& read);

    std::shared_ptr<const void> owner_;
    std::uint32_t rowCount_ = 0;
    const RowRecord* rows_ = nullptr;
    const char16_t* pool_ = nullptr;
    std::span<const WindowRecord> windows_;
    const std::uint32_t* windowRows_ = nullptr;
    std::span<const SoundexRecord> soundex_;
    const std::uint32_t* soundexRows_ = nullptr;
    const std::uint32_t* byWord_ = nullptr;
    std::span<const PhraseKeyRecord> phraseKeys_;
    const std::int32_t* phraseIDs_ = nullptr;
    const std::uint32_t* scanRows_ = nullptr;
    ns::String family_;
    // The words folded into one text, and the words of each run of three
    // bytes, for the fragment searches.
    VLNCorrectionScanText scan_;
    mutable std::once_flag scanChecked_;
    mutable bool scanWhole_ = false;
};
