// The word database's connection: opening read-only, connection settings,
// the six prepared statements, memory warnings, the statement runners, the
// row queries and the writing side that only a maintenance copy uses.
#include "Dictionary/WordDatabase/VLNExtendedDictionary.hpp"

#include "Platform/Data/SQLiteDatabase.hpp"
#include "Platform/Foundation/Services/Bundle.hpp"
#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Toolkit/UIDevice+NYXAdditions.hpp"

#include <atomic>
#include <iostream>

namespace {

// Every word query matches the user's word literally; the escape character
// lets the callers' own wildcards stay wildcards.
const char* const kSelectWord = "SELECT wid, wwo, wsw FROM Words WHERE wwo LIKE ? ESCAPE '\\'";
const char* const kSelectWordID = "SELECT wid, wwo FROM Words WHERE wid = ?";
const char* const kSelectWordIDExt = "SELECT wid, wwo, wsw FROM Words WHERE wid = ?";
const char* const kSelectWordRow = "SELECT wid, wwo, wss FROM Words LIMIT 1 OFFSET ?";
const char* const kSelectSoundex = "SELECT wid, wwo FROM Words WHERE wss = ?";
const char* const kSelectWordLengthFast =
    "SELECT wid, wwo FROM Words WHERE length(wwo) >= ? AND length(wwo) <= ? LIMIT 9000";
const char* const kSelectWordLengthSlow =
    "SELECT wid, wwo FROM Words WHERE length(wwo) >= ? AND length(wwo) <= ? LIMIT 3000";
const char* const kSelectSoundexCodes = "SELECT DISTINCT wss FROM Words";
const char* const kSelectEveryRow = "SELECT wid, wwo FROM Words";
const char* const kSelectPhrases = "SELECT wid, wwo FROM Words WHERE instr(wwo, ' ') > 0";

ns::Id integerValue(std::int64_t value) { return ns::Id(static_cast<ns::Integer>(value)); }

}  // namespace

VLNExtendedDictionary::VLNExtendedDictionary(const ns::String& language,
                                             const std::shared_ptr<VLNDictionary>& dictionary)
    : pDictionary_(dictionary), pLanguage_(language), pSoundexCoder_(language) {
    pReadOnly_ = true;
    openDB(language);
}

VLNExtendedDictionary::VLNExtendedDictionary(const ns::String& language,
                                             const std::shared_ptr<VLNDictionary>& dictionary,
                                             const ns::String& databasePath, bool readOnly)
    : pDictionary_(dictionary), pLanguage_(language), pSoundexCoder_(language), pDatabasePath_(databasePath) {
    pReadOnly_ = readOnly;
    openDB(language);
}

VLNExtendedDictionary::~VLNExtendedDictionary() {
    ns::Log("VLNExtendedDictionary dealloc for '%@'", pLanguage_);
    closeDB();
}

ns::String VLNExtendedDictionary::databaseFileNameForLanguage(const ns::String& language) {
    const ns::String prefix = language.length() > 2 ? language.substringToIndex(2) : language;
    return ns::stringWithFormat("WordDB_%@.zvb", prefix.uppercaseString());
}

ns::String VLNExtendedDictionary::escapeLikePattern(const ns::String& word) {
    std::u16string out;
    out.reserve(word.utf16().size());
    for (char16_t c : word.utf16()) {
        if (c == u'\\' || c == u'%' || c == u'_') out += u'\\';
        out += c;
    }
    return ns::String(std::move(out));
}

bool VLNExtendedDictionary::isLanguage(const ns::String& language) const {
    auto prefix = [](const ns::String& s) { return s.length() > 2 ? s.substringToIndex(2) : s; };
    return prefix(language) == prefix(pLanguage_);
}

ns::String VLNExtendedDictionary::getDBPath(const ns::String& language) const {
    if (pDatabasePath_) return *pDatabasePath_;
    return ns::Bundle::mainBundle()->resourcePath().stringByAppendingPathComponent(
        databaseFileNameForLanguage(language));
}

bool VLNExtendedDictionary::isOpen() const {
    std::lock_guard lock(pMutex_);
    return pSQLiteDB_ != nullptr;
}

bool VLNExtendedDictionary::openDB(const ns::String& language) {
    std::lock_guard lock(pMutex_);
    closeDB();
    const ns::String path = getDBPath(language);
    const ns::String fileName = path.lastPathComponent();
    bool isDirectory = false;
    if (!ns::FileManager::defaultManager().fileExistsAtPath_isDirectory(path, &isDirectory) || isDirectory) {
        ns::Log("SQLite: Failed to open Word DB '%@'. File not found!", fileName);
        return false;
    }
    std::string message;
    pSQLiteDB_ = cd::SQLiteDatabase::openExisting(path.UTF8String(), pReadOnly_, &message);
    if (!pSQLiteDB_) {
        ns::Log("SQLite: Failed to open Word DB '%@'. %s", fileName, message);
        return false;
    }
    // Preparing reads the schema: a file that is no SQLite database, a
    // truncated one or one without the Words table fails here, before any
    // setting is run, and is reported like a failed open.
    if (!prepareStatements(&message)) {
        ns::Log("SQLite: Failed to open Word DB '%@'. %s", fileName, message);
        finalizeStatements();
        pSQLiteDB_->close();
        pSQLiteDB_.reset();
        return false;
    }
    executeSQL(u"PRAGMA synchronous=OFF;");
    executeSQL(u"PRAGMA temp_store=MEMORY;");
    executeSQL(UIDevice_NYXAdditions::isLowRAMDevice() ? u"PRAGMA cache_size=500;" : u"PRAGMA cache_size=10000;");
    // A read-only file is read through a mapping: a scan of the whole table
    // (completions that end with or contain a word) then neither copies
    // every page nor fills the page cache with them.
    if (pReadOnly_) executeSQL(u"PRAGMA mmap_size=268435456;");
    pUsingExtendedCaches_ = true;
    return true;
}

bool VLNExtendedDictionary::prepareStatements(std::string* errorMessage) {
    const bool fast = UIDevice_NYXAdditions::isFastDevice();
    pLengthQueryRowCap_ = fast ? 9000 : 3000;
    struct Slot {
        std::unique_ptr<cd::SQLiteStatement>* statement;
        const char* sql;
    };
    const Slot slots[] = {
        {&pSelectWord_, kSelectWord},         {&pSelectWordID_, kSelectWordID},
        {&pSelectWordIDExt_, kSelectWordIDExt}, {&pSelectWordRow_, kSelectWordRow},
        {&pSelectSoundex_, kSelectSoundex},   {&pSelectWordLength_, fast ? kSelectWordLengthFast : kSelectWordLengthSlow},
    };
    for (const Slot& slot : slots) {
        *slot.statement = pSQLiteDB_->prepare(slot.sql, nullptr);
        if (!*slot.statement) {
            if (errorMessage) *errorMessage = pSQLiteDB_->errorMessage();
            return false;
        }
    }
    return true;
}

void VLNExtendedDictionary::finalizeStatements() {
    pSelectWord_.reset();
    pSelectWordID_.reset();
    pSelectWordIDExt_.reset();
    pSelectWordRow_.reset();
    pSelectSoundex_.reset();
    pSelectWordLength_.reset();
}

void VLNExtendedDictionary::forgetRowAnswers() {
    std::lock_guard lock(pMutex_);
    pIndex_.clear();
    if (pCorrectionIndex_) NYXFuzzy::removeFormsSource(pCorrectionIndex_.get());
    pCorrectionIndex_.reset();
    pCorrectionIndexTried_ = false;
}

void VLNExtendedDictionary::closeDB() {
    std::lock_guard lock(pMutex_);
    forgetRowAnswers();
    finalizeStatements();
    if (pSQLiteDB_) {
        const int result = pSQLiteDB_->close();
        if (result != 0) ns::Log("SQLite error: Closed Word DB with error code '%d'", result);
        pSQLiteDB_.reset();
    }
    pUsingExtendedCaches_ = false;
}

void VLNExtendedDictionary::handleMemoryWarning() {
    std::lock_guard lock(pMutex_);
    pIndex_.clear();
    if (pUsingExtendedCaches_) {
        executeSQL(u"PRAGMA cache_size=250;");
        pUsingExtendedCaches_ = false;
        pSecondMemoryWarning_ = true;
    } else if (pSecondMemoryWarning_) {
        executeSQL(u"PRAGMA temp_store=FILE;");
        pSecondMemoryWarning_ = false;
    }
    executeSQL(u"PRAGMA shrink_memory;");
}

// ---- statement runners ------------------------------------------------------

bool VLNExtendedDictionary::executeSQL_logResult(const ns::String& sql, bool log) {
    std::lock_guard lock(pMutex_);
    if (!pSQLiteDB_) return false;
    // Any script but a single setting (the LIKE case before every word
    // query) may change the rows.
    const ns::String script = sql.stringByTrimmingCharactersInSet(ns::CharacterSet::whitespaceAndNewlineCharacterSet());
    const ns::Range separator = script.rangeOfString(u";");
    const bool oneSetting = script.uppercaseString().hasPrefix(u"PRAGMA ") &&
                            (separator.isNotFound() || separator.location == script.length() - 1);
    if (!oneSetting) forgetRowAnswers();
    if (log) ns::Log("executeSQL '%@'", sql);
    cd::SQLiteDatabase::RowCallback printRow;
    if (log) {
        printRow = [](const std::vector<std::optional<std::string>>& columns) {
            for (size_t i = 0; i < columns.size(); ++i) {
                if (i > 0) std::cout << ",\t";
                std::cout << (columns[i] ? *columns[i] : std::string("NULL"));
            }
            std::cout << "\n";
        };
    }
    std::string message;
    const bool ok = pSQLiteDB_->executeScript(sql.UTF8String(), printRow, &message);
    if (!message.empty()) ns::Log("SQLite exec error: '%s' for statement '%@'", message, sql);
    return ok;
}

std::optional<std::int32_t> VLNExtendedDictionary::executeSQLWithNumberResult(const ns::String& sql) {
    std::lock_guard lock(pMutex_);
    if (!pSQLiteDB_) return std::nullopt;
    auto statement = pSQLiteDB_->prepare(sql.UTF8String(), nullptr);
    if (!statement || !statement->step(nullptr)) return std::nullopt;
    return static_cast<std::int32_t>(statement->integerAt(0));
}

// ---- queries ----------------------------------------------------------------

VLNDictionaryEntries VLNExtendedDictionary::rowsOf(cd::SQLiteStatement& statement, bool withRelatedIDs) {
    VLNDictionaryEntries entries;
    // A failed step ends the loop; the rows read so far are the answer.
    while (statement.step(nullptr)) {
        auto entry = VLNDictionaryEntry::entryWithWord(statement.stringAt(1), VLNDictionaryEntrySource::Database);
        entry->setPExtDBIndex(static_cast<std::int32_t>(statement.integerAt(0)));
        if (withRelatedIDs) entry->setPExtDBRawSynonyms(statement.stringAt(2));
        entries.push_back(std::move(entry));
    }
    statement.reset();
    return entries;
}

void VLNExtendedDictionary::setCaseSensitiveness(bool caseSensitive) {
    executeSQL(ns::stringWithFormat("PRAGMA case_sensitive_like=%@;", caseSensitive ? "ON" : "OFF"));
}

VLNDictionaryEntries VLNExtendedDictionary::queryWord_caseSensitive(const ns::String& pattern, bool caseSensitive) {
    std::lock_guard lock(pMutex_);
    if (!pSelectWord_) return {};
    setCaseSensitiveness(caseSensitive);
    pSelectWord_->bind(1, ns::Id(pattern));
    return rowsOf(*pSelectWord_, true);
}

VLNDictionaryEntryPtr VLNExtendedDictionary::rowWithID(cd::SQLiteStatement* statement, std::uint32_t wordID,
                                                       bool withRelatedIDs) {
    std::lock_guard lock(pMutex_);
    if (!statement) return nullptr;
    statement->bind(1, integerValue(wordID));
    auto rows = rowsOf(*statement, withRelatedIDs);
    return rows.empty() ? nullptr : rows.front();
}

VLNDictionaryEntryPtr VLNExtendedDictionary::queryWordID(std::uint32_t wordID) {
    std::lock_guard lock(pMutex_);
    return rowWithID(pSelectWordID_.get(), wordID, false);
}

VLNDictionaryEntryPtr VLNExtendedDictionary::queryWordIDExt(std::uint32_t wordID) {
    std::lock_guard lock(pMutex_);
    return rowWithID(pSelectWordIDExt_.get(), wordID, true);
}

VLNDictionaryEntries VLNExtendedDictionary::querySoundex(std::int32_t soundex) {
    std::lock_guard lock(pMutex_);
    if (!pSelectSoundex_) return {};
    pSelectSoundex_->bind(1, integerValue(soundex));
    return rowsOf(*pSelectSoundex_, false);
}

VLNDictionaryEntries VLNExtendedDictionary::queryWordLengthFrom_to(std::int32_t from, std::int32_t to) {
    std::lock_guard lock(pMutex_);
    if (!pSelectWordLength_) return {};
    // Every word of a length asks for the same window: it is read once.
    const auto& rows = pIndex_.lengthWindow(from, to, [&] {
        std::vector<VLNWordDatabaseIndex::Row> read;
        pSelectWordLength_->bind(1, integerValue(from));
        pSelectWordLength_->bind(2, integerValue(to));
        while (pSelectWordLength_->step(nullptr))
            read.push_back({static_cast<std::int32_t>(pSelectWordLength_->integerAt(0)), pSelectWordLength_->stringAt(1)});
        pSelectWordLength_->reset();
        return read;
    });
    VLNDictionaryEntries entries;
    entries.reserve(rows.size());
    for (const auto& row : rows) {
        auto entry = VLNDictionaryEntry::entryWithWord(row.word, VLNDictionaryEntrySource::Database);
        entry->setPExtDBIndex(row.wordID);
        entries.push_back(std::move(entry));
    }
    return entries;
}

namespace {

std::atomic<bool>& lendsForms() {
    static std::atomic<bool> lends{true};
    return lends;
}

}  // namespace

void VLNExtendedDictionary::setLendsFuzzyForms(bool lends) { lendsForms() = lends; }

bool VLNExtendedDictionary::lendsFuzzyForms() { return lendsForms(); }

std::shared_ptr<VLNCorrectionIndex> VLNExtendedDictionary::correctionIndex() {
    std::lock_guard lock(pMutex_);
    if (pCorrectionIndexTried_ || !pSQLiteDB_ || !pReadOnly_) return pCorrectionIndex_;
    pCorrectionIndexTried_ = true;
    // The build asks the same statements the lookups ask, so every window and
    // sound code holds the rows in the order the lookups would get them; the
    // windows are read to the larger cap, of which the smaller is the front.
    auto windows = pSQLiteDB_->prepare(kSelectWordLengthFast, nullptr);
    auto codes = pSQLiteDB_->prepare(kSelectSoundexCodes, nullptr);
    if (!windows || !codes || !pSelectSoundex_) return nullptr;
    auto rowsOfStatement = [](cd::SQLiteStatement& statement) {
        std::vector<VLNCorrectionIndex::SourceRow> rows;
        while (statement.step(nullptr))
            rows.push_back({static_cast<std::int32_t>(statement.integerAt(0)), statement.stringAt(1)});
        statement.reset();
        return rows;
    };
    VLNCorrectionIndex::Reader reader;
    reader.lengthWindow = [&](std::int32_t from, std::int32_t to) {
        windows->bind(1, integerValue(from));
        windows->bind(2, integerValue(to));
        return rowsOfStatement(*windows);
    };
    reader.soundexCodes = [&] {
        std::vector<std::int32_t> found;
        while (codes->step(nullptr)) found.push_back(static_cast<std::int32_t>(codes->integerAt(0)));
        codes->reset();
        return found;
    };
    reader.soundexRows = [&](std::int32_t code) {
        pSelectSoundex_->bind(1, integerValue(code));
        return rowsOfStatement(*pSelectSoundex_);
    };
    auto phrases = pSQLiteDB_->prepare(kSelectPhrases, nullptr);
    if (!phrases) return nullptr;
    reader.phrases = [&] { return rowsOfStatement(*phrases); };
    auto everyRow = pSQLiteDB_->prepare(kSelectEveryRow, nullptr);
    if (!everyRow) return nullptr;
    reader.everyRow = [&] { return rowsOfStatement(*everyRow); };
    const ns::String path = getDBPath(pLanguage_);
    const ns::String indexPath = path.stringByDeletingPathExtension().stringByAppendingString(u".corrections.idx");
    pCorrectionIndex_ = VLNCorrectionIndex::load(indexPath.UTF8String(), path.UTF8String(), pLanguage_, reader);
    if (pCorrectionIndex_ && lendsFuzzyForms()) NYXFuzzy::addFormsSource(pCorrectionIndex_);
    return pCorrectionIndex_;
}

VLNDictionaryEntries VLNExtendedDictionary::phrasesWithInnerWord(const ns::String& word) {
    std::lock_guard lock(pMutex_);
    if (!pSQLiteDB_ || !pSelectWordIDExt_) return {};
    // The index kept beside the file spares each process the scan of every phrase.
    if (const auto index = correctionIndex()) {
        VLNDictionaryEntries entries;
        for (const std::int32_t id : index->phrasesWithInnerWord(word))
            if (auto entry = rowWithID(pSelectWordIDExt_.get(), static_cast<std::uint32_t>(id), true))
                entries.push_back(std::move(entry));
        return entries;
    }
    if (!pIndex_.hasPhrases()) {
        auto statement = pSQLiteDB_->prepare(kSelectPhrases, nullptr);
        if (!statement) return {};
        std::vector<VLNWordDatabaseIndex::Row> phrases;
        while (statement->step(nullptr))
            phrases.push_back({static_cast<std::int32_t>(statement->integerAt(0)), statement->stringAt(1)});
        pIndex_.setPhrases(phrases);
    }
    VLNDictionaryEntries entries;
    for (const std::int32_t id : pIndex_.phrasesWithInnerWord(word)) {
        if (auto entry = rowWithID(pSelectWordIDExt_.get(), static_cast<std::uint32_t>(id), true)) entries.push_back(std::move(entry));
    }
    return entries;
}

// ---- writing ------------------------------------------------------------------

std::optional<std::int32_t> VLNExtendedDictionary::getNextFreeWordID() {
    std::lock_guard lock(pMutex_);
    if (pNextFreeWordID_) {
        const std::int32_t next = *pNextFreeWordID_;
        pNextFreeWordID_ = next + 1;
        return next;
    }
    const auto highest = executeSQLWithNumberResult(u"SELECT max(CAST(wid AS INTEGER)) FROM Words;");
    if (!highest) return std::nullopt;
    const std::int32_t candidate = *highest < 300000 ? 300000 : *highest + 1;
    if (queryWordID(static_cast<std::uint32_t>(candidate))) return std::nullopt;
    // A related-ids list may still name an id whose row is gone.
    auto referenced = pSQLiteDB_->prepare("SELECT wid FROM Words WHERE wsw LIKE ? ESCAPE '\\' LIMIT 1", nullptr);
    if (!referenced) return std::nullopt;
    referenced->bind(1, ns::Id(ns::stringWithFormat("%%;%d;%%", candidate)));
    if (referenced->step(nullptr)) return std::nullopt;
    pNextFreeWordID_ = candidate + 1;
    return candidate;
}

bool VLNExtendedDictionary::insertWord(VLNDictionaryEntry& entry) {
    std::lock_guard lock(pMutex_);
    if (pReadOnly_ || !pSQLiteDB_) return false;
    const auto wordID = getNextFreeWordID();
    if (!wordID) return false;
    const ns::String word = entry.pWord().value_or(ns::String());
    auto insert = pSQLiteDB_->prepare("INSERT INTO Words (wid, wwo, wss, wsw, wrn) VALUES (?, ?, ?, ?, ?)", nullptr);
    if (!insert) {
        ns::Log("Insert to DB failed: %s", pSQLiteDB_->errorMessage());
        return false;
    }
    forgetRowAnswers();
    insert->bind(1, integerValue(*wordID));
    insert->bind(2, ns::Id(word));
    insert->bind(3, integerValue(getSoundex_debug(word, false)));
    insert->bind(4, ns::Id(entry.pExtDBRawSynonyms().value_or(ns::String())));
    insert->bind(5, ns::Id(ns::String()));
    ns::ErrorPtr error;
    insert->step(&error);
    if (error) {
        ns::Log("Insert to DB failed: %s", pSQLiteDB_->errorMessage());
        return false;
    }
    ns::Log("Inserted '%@' to DB index %@", word, ns::Id(static_cast<ns::Integer>(*wordID)));
    entry.setPExtDBIndex(*wordID);
    return true;
}

bool VLNExtendedDictionary::deleteWordID(std::uint32_t wordID) {
    std::lock_guard lock(pMutex_);
    if (pReadOnly_ || !pSQLiteDB_) return false;
    forgetRowAnswers();
    return pSQLiteDB_->execute("DELETE FROM Words WHERE wid = ?", {integerValue(wordID)}, nullptr);
}
