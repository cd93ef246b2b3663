// Collecting the rows from the sources and writing the database file.
#include "Dictionary/Builder/VLNWordDatabaseBuilder.hpp"

#include "Dictionary/Builder/VLNThesaurusReader.hpp"
#include "Dictionary/Builder/VLNWordListReader.hpp"
#include "Dictionary/Builder/VLNWordRows.hpp"
#include "Dictionary/WordFiles/VLNDictionaryErrors.hpp"
#include "Dictionary/WordFiles/VLNSoundexCoder.hpp"
#include "Platform/Data/SQLiteDatabase.hpp"
#include "Platform/Foundation/Values/Format.hpp"
#include "Platform/Foundation/Values/UUID.hpp"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <random>

namespace {

using ns::String;

// Builds the word database in three stages: gather rows in memory, write them to a temporary file,
// rename that file over the output. The word list comes first, cut down by prefixes and then by
// sampling; extras follow, and last the thesaurus, which adds missing words and links rows by id.
// That order matters, because row ids follow the order of adding, and a sampled build recognises
// list words by their low ids. The output path is touched only by the final rename, so a build
// that fails before it leaves an existing database as it was.
bool matchesSubset(const String& word, const std::vector<String>& lowerPrefixes) {
    if (lowerPrefixes.empty()) return true;
    return std::any_of(lowerPrefixes.begin(), lowerPrefixes.end(), [&](const String& prefix) {
        if (word.length() < prefix.length()) return false;
        const auto& w = word.utf16();
        const auto& p = prefix.utf16();
        // ASCII letters compare without ICU; anything else is lower-cased properly.
        bool ascii = true;
        for (std::size_t i = 0; i < p.size() && ascii; ++i) {
            // One unit outside ASCII ends the quick comparison and leaves the decision to the full
            // lower-casing below. With the prefix "ha", "Haus" matches and "Hut" is refused at its
            // second letter.
            if (w[i] >= 0x80 || p[i] >= 0x80) ascii = false;
            else if (std::tolower(static_cast<int>(w[i])) != p[i]) return false;
        }
        return ascii || word.substringToIndex(prefix.length()).lowercaseString().hasPrefix(prefix);
    });
}

// Whether raw bytes may begin with one of the prefixes once decoded and
// cleaned; only for prefixes of ASCII letters, where bytes tell. A line that
// starts with an annotation "(" is always let through.
VLNRawLineFilter rawSubsetFilter(const std::vector<String>& lowerPrefixes) {
    // An empty function means no raw filtering, so every line gets decoded.
    if (lowerPrefixes.empty()) return {};
    std::vector<std::string> prefixes;
    for (const String& prefix : lowerPrefixes) {
        const std::string bytes = prefix.UTF8String();
        // A single prefix beyond ASCII turns the filter off for all of them: upper and lower case
        // of such letters differ in bytes, and the bytes depend on the file's encoding.
        if (std::any_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
            return {};
        prefixes.push_back(bytes);
    }
    // The prefixes are captured by copy because the filter outlives this call.
    return [prefixes](std::string_view bytes) {
        while (!bytes.empty() && (bytes.front() == ' ' || bytes.front() == '\t')) bytes.remove_prefix(1);
        // Cleaning strips the annotation, so the word behind it may still match.
        if (!bytes.empty() && bytes.front() == '(') return true;
        return std::any_of(prefixes.begin(), prefixes.end(), [&](const std::string& prefix) {
            if (bytes.size() < prefix.size()) return false;
            for (std::size_t i = 0; i < prefix.size(); ++i)
                if (std::tolower(static_cast<unsigned char>(bytes[i])) != prefix[i]) return false;
            return true;
        });
    };
}

// A reproducible sample that keeps the list's order: reservoir sampling
// over the standard 64-bit Mersenne Twister, whose output is the same on
// every platform.
std::vector<String> sampleOf(const std::vector<String>& words, std::size_t size, std::uint64_t seed) {
    if (words.size() <= size) return words;
    std::mt19937_64 random(seed);
    std::vector<std::size_t> chosen;
    chosen.reserve(size);
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i < size) {
            chosen.push_back(i);
        } else if (const std::size_t j = random() % (i + 1); j < size) {
            chosen[j] = i;
        }
    }
    // Replaced slots hold later indexes out of order; sorting restores the list's order.
    std::sort(chosen.begin(), chosen.end());
    std::vector<String> sample;
    sample.reserve(size);
    for (std::size_t i : chosen) sample.push_back(words[i]);
    return sample;
}

String relatedIDs(const std::vector<std::int32_t>& links) {
    if (links.empty()) return String();
    // Ids 3 and 13 give ";3;13;". With a semicolon on both sides of every id, a search for ";3;"
    // cannot hit 13.
    std::string text = ";";
    for (std::int32_t id : links) text += std::to_string(id) + ";";
    return String(text);
}

bool writeDatabase(const VLNWordRows& rows, const VLNSoundexCoder& coder, const std::string& path, ns::ErrorPtr* error) {
    // Wraps the database's own message in a write error. It returns false so that each failing
    // step can end with a single return; without a cause the message shows "?".
    auto failed = [&](const ns::ErrorPtr& cause) {
        if (error)
            *error = VLNWordDatabaseError(VLNWordDatabaseErrorWrite,
                                          ns::stringWithFormat("cannot write the database: %@",
                                                               cause ? cause->localizedDescription() : String(u"?")));
        return false;
    };
    ns::ErrorPtr cause;
    auto database = cd::SQLiteDatabase::open(path, true, &cause);
    if (!database) return failed(cause);
    // The file is a private temporary one until it is renamed: no journal is
    // needed, and the single commit syncs it to disk before the rename.
    if (!database->execute("PRAGMA journal_mode=OFF", &cause) ||
        !database->execute("CREATE TABLE Words(wid INTEGER NOT NULL UNIQUE, wwo TEXT NOT NULL, wss INTEGER NOT NULL, "
                           "wsw TEXT NOT NULL DEFAULT '', wrn TEXT NOT NULL DEFAULT '')",
                           &cause))
        return failed(cause);
    {
        // The inner scope ends the transaction before the database is closed. The statement is
        // declared after it and is therefore destroyed first on an early return.
        cd::SQLiteTransaction transaction(*database);
        if (!transaction.begin(&cause)) return failed(cause);
        auto insert = database->prepare("INSERT INTO Words(wid, wwo, wss, wsw, wrn) VALUES (?, ?, ?, ?, '')", &cause);
        if (!insert) return failed(cause);
        ns::Integer wordID = 0;
        for (const auto& row : rows.rows()) {
            // Ids are handed out again here, from 1 in row order. They must equal the ids rows.add
            // returned, since the links written in the same row refer to those.
            insert->bind(1, ns::Id(++wordID));
            insert->bind(2, ns::Id(row.word));
            insert->bind(3, ns::Id(static_cast<ns::Integer>(coder.getSoundex_debug(row.word, false))));
            insert->bind(4, ns::Id(relatedIDs(row.links)));
            insert->step(&cause);
            insert->reset();
            // Checked only after the reset; cause is still null when the loop begins, so anything
            // in it comes from this loop.
            if (cause) return failed(cause);
        }
        // Releases the statement itself, unlike the reset in the loop, which readies it for the
        // next row. SQLite refuses to close a connection with open statements.
        insert.reset();
        // The indexes are made after the rows, as building each one once costs less than updating
        // it on every insert. They belong to the same transaction, so one commit covers both.
        if (!database->execute("CREATE INDEX WordsWord ON Words(wwo)", &cause) ||
            !database->execute("CREATE INDEX WordsWordNoCase ON Words(wwo COLLATE NOCASE)", &cause) ||
            !database->execute("CREATE INDEX WordsSoundex ON Words(wss)", &cause) || !transaction.commit(&cause))
            return failed(cause);
    }
    if (database->close() != 0) return failed(nullptr);
    return true;
}

}  // namespace

// Accepts a bare code or a code with a region: "de" gives "de_DE", "de-AT" gives "de_AT", while
// "deu" and "it" give nothing. The region is passed on as written and not checked against a list.
std::optional<ns::String> VLNWordDatabaseBuilder::languageIDForLanguage(const ns::String& language) {
    static const std::pair<const char16_t*, const char16_t*> known[] = {
        {u"en", u"en_US"}, {u"de", u"de_DE"}, {u"fr", u"fr_FR"}, {u"es", u"es_ES"}};
    const String prefix = language.length() >= 2 ? language.substringToIndex(2).lowercaseString() : String();
    // Lengths 3 and 4 are refused before the third character is looked at.
    if (language.length() != 2 && (language.length() < 5 || (language.characterAtIndex(2) != u'_' &&
                                                              language.characterAtIndex(2) != u'-')))
        return std::nullopt;
    for (const auto& [code, identifier] : known) {
        if (prefix != code) continue;
        if (language.length() == 2) return String(identifier);
        return language.stringByReplacingOccurrencesOfString_withString(u"-", u"_");
    }
    return std::nullopt;
}

std::optional<VLNWordDatabaseBuildReport> VLNWordDatabaseBuilder::build(const VLNWordDatabaseBuildOptions& options,
                                                                        ns::ErrorPtr* error) {
    const auto started = std::chrono::steady_clock::now();
    const auto language = languageIDForLanguage(options.language);
    if (!language) {
        if (error)
            *error = VLNWordDatabaseError(VLNWordDatabaseErrorUnknownLanguage,
                                          ns::stringWithFormat("unknown language: %@", options.language));
        return std::nullopt;
    }
    const std::filesystem::path output(options.outputPath.UTF8String());
    // A bare file name has an empty parent path, so the current folder stands in for it.
    const std::filesystem::path folder = output.has_parent_path() ? output.parent_path() : std::filesystem::path(".");
    std::error_code ignored;
    // The overload taking an error code does not throw; a folder that cannot be examined counts as
    // missing.
    if (!std::filesystem::is_directory(folder, ignored)) {
        if (error)
            *error = VLNWordDatabaseError(VLNWordDatabaseErrorOutputFolder,
                                          ns::stringWithFormat("the output folder does not exist: %s", folder.string()));
        return std::nullopt;
    }
    // Checked before any source is read; the two optional sources are passed over when unset.
    for (const auto& source : {std::optional<String>(options.wordListPath), options.thesaurusPath, options.extrasPath}) {
        if (source && *source == options.outputPath) {
            if (error) *error = VLNWordDatabaseError(VLNWordDatabaseErrorInPlace, u"the output would replace a source");
            return std::nullopt;
        }
    }

    VLNWordDatabaseBuildReport report;
    VLNWordListCounts listCounts;
    std::vector<String> prefixes;
    // An empty prefix would match every word, so it is left out. Lower-casing happens once here
    // because matchesSubset and the raw filter expect lower-case prefixes.
    for (const String& prefix : options.subsetPrefixes)
        if (!prefix.isEmpty()) prefixes.push_back(prefix.lowercaseString());
    const VLNRawLineFilter rawFilter = rawSubsetFilter(prefixes);
    auto words = VLNWordListReader::readFile(options.wordListPath, VLNWordListReader::Kind::WordList, listCounts, error,
                                             rawFilter);
    if (!words) return std::nullopt;
    // The raw filter is only a first sieve: it lets through every line starting with "(" and may
    // be absent altogether. This test on the finished words decides.
    std::erase_if(*words, [&](const String& word) { return !matchesSubset(word, prefixes); });
    // Sampling comes after the subset, so the sample size counts matching words only.
    if (options.sampleSize) *words = sampleOf(*words, *options.sampleSize, options.seed);

    VLNWordRows rows;
    for (const String& word : *words) rows.add(word);
    // Taken before extras and synonyms are added: from here on, an id up to listRows means a word
    // of the list itself.
    const std::size_t listRows = rows.size();
    if (options.extrasPath) {
        VLNWordListCounts extraCounts;
        auto extras = VLNWordListReader::readFile(*options.extrasPath, VLNWordListReader::Kind::Extras, extraCounts, error);
        if (!extras) return std::nullopt;
        // Extras skip both the subset and the sample, so all of them get in.
        for (const String& word : *extras) rows.add(word);
        listCounts.skipped += extraCounts.skipped;
        listCounts.dropped += extraCounts.dropped;
    }
    report.skippedLines = listCounts.skipped;
    report.droppedWords = listCounts.dropped;

    if (options.thesaurusPath) {
        // A key names the row of its word: the list's own spelling ("Haus"
        // for the key "haus") when the list has it.
        auto keyRow = [&](const String& key) -> std::optional<std::int32_t> {
            if (auto exact = rows.find(key)) return exact;
            return rows.findIgnoringCase(key);
        };
        auto wanted = [&](const String& key) {
            // In a sampled build a key must name a sampled list word. With three sampled words,
            // ids 1 to 3 qualify and an extra with id 4 does not. Synonyms added along the way
            // also have higher ids, so they do not pull in entries of their own and the result
            // stays small.
            if (options.sampleSize) {
                const auto row = keyRow(key);
                return row && static_cast<std::size_t>(*row) <= listRows;
            }
            return matchesSubset(key, prefixes);
        };
        VLNThesaurusCounts counts;
        auto addEntry = [&](VLNThesaurusEntry&& entry) {
            std::optional<std::int32_t> key = keyRow(entry.key);
            if (!key) {
                // A synonym spelled like the key gives the key's proper form.
                const auto proper = std::find_if(entry.terms.begin(), entry.terms.end(), [&](const String& term) {
                    return term.lowercaseString() == entry.key.lowercaseString();
                });
                // For the key "haus" with the synonym "Haus" the new row is named "Haus"; without
                // such a synonym the key's own spelling is used.
                key = rows.add(proper != entry.terms.end() ? *proper : entry.key);
            }
            for (const String& term : entry.terms) rows.link(*key, rows.add(term));
        };
        // A sampled build passes no raw filter, since there the rows decide about a key and not
        // the prefixes.
        if (!VLNThesaurusReader::readFile(*options.thesaurusPath, wanted, addEntry, counts, error,
                                          options.sampleSize ? VLNRawLineFilter() : rawFilter))
            return std::nullopt;
        // Added to the word list's figures, so the report covers all sources together.
        report.skippedLines += counts.skippedLines;
        report.droppedWords += counts.droppedTerms;
    }

    for (const auto& row : rows.rows()) {
        if (row.word.utf16().find(u' ') != std::u16string::npos) ++report.phrases;
        report.links += row.links.size();
    }
    report.rows = rows.size();

    // The temporary file sits in the output's own folder because a rename cannot cross file
    // systems. The UUID keeps builds running at the same time apart.
    const std::string temporary =
        (folder / ("." + output.filename().string() + ".building-" + ns::UUID().UUIDString().UTF8String())).string();
    std::filesystem::remove(temporary, ignored);
    const VLNSoundexCoder coder(*language);
    if (!writeDatabase(rows, coder, temporary, error)) {
        // Removes whatever was written so far, so a failed build leaves no partial file in the
        // folder.
        std::filesystem::remove(temporary, ignored);
        return std::nullopt;
    }
    std::error_code renamed;
    // Replaces an existing output in one step. It must follow writeDatabase, which has committed
    // and closed the file by then.
    std::filesystem::rename(temporary, output, renamed);
    if (renamed) {
        std::filesystem::remove(temporary, ignored);
        if (error)
            *error = VLNWordDatabaseError(VLNWordDatabaseErrorWrite,
                                          ns::stringWithFormat("cannot replace %@: %s", options.outputPath, renamed.message()));
        return std::nullopt;
    }
    // The size is read at the final path, so this has to come after the rename.
    report.bytes = std::filesystem::file_size(output, ignored);
    report.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return report;
}
