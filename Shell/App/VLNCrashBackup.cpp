// The crash backup's files. Everything the signal path touches is made on
// the main thread beforehand and published through one atomic pointer; the
// copy it replaces stays alive one more round, so a signal on another thread
// that is still reading it never reads freed memory.
#include "Shell/App/VLNCrashBackup.hpp"

#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Foundation/Services/RawFile.hpp"
#include "Platform/Foundation/Services/Sandbox.hpp"
#include "Platform/Foundation/Services/UserDefaults.hpp"
#include "Platform/Foundation/Values/Log.hpp"

#include <atomic>
#include <climits>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace VLNCrashBackup {

namespace {

// All that a dump needs, with the paths already built as plain strings, since a signal handler
// must not allocate. It is const once published, so it can be read without a lock.
struct Prepared {
    std::vector<std::uint8_t> bytes;
    std::string documentsFolder;
    std::string recordFile;
    // Taken in advance because localtime_r is not async-signal-safe. A change of time zone or
    // summer time shows in file names only after the next prepare.
    long utcOffset = 0;  // seconds east of UTC when the copy was made
};

// The signal path reads only this bare pointer; ownership stays with the two unique pointers
// below, which the handler must not touch.
std::atomic<const Prepared*> gPrepared{nullptr};
std::unique_ptr<const Prepared> gPublished, gRetired;
// Set by the first claimDump and not reset, so one process dumps at most once through that claim.
std::atomic<bool> gDumped{false};
// An atomic built on a lock could deadlock if the signal interrupted the thread holding it.
static_assert(std::atomic<const Prepared*>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

// Falls back to 0 when the local time cannot be worked out, which names the file by UTC.
long utcOffsetNow(std::time_t now) {
    std::tm local{};
    return ::localtime_r(&now, &local) ? local.tm_gmtoff : 0;
}

// The new pointer must be stored before ownership moves, so that no new reader picks up the copy
// being retired. Publishing A, B and then C frees A at the third call, while B is kept in
// gRetired. Callers must not run this concurrently, because the two owners are not guarded.
void publish(std::unique_ptr<const Prepared> next) {
    gPrepared.store(next.get());
    gRetired = std::move(gPublished);
    gPublished = std::move(next);
}

// ---- async-signal-safe helpers

void say(const char* text) { ns::RawFile::writeToStandardError(text); }

bool writeFile(const char* path, const std::uint8_t* bytes, std::size_t length, unsigned mode) {
    return ns::RawFile::writeWhole(path, bytes, length, mode);
}

// Backups are the user's text: readable by the owner only, like the documents.
constexpr unsigned cBackupMode = 0600;
// Crashes within one second get "_2", "_3", … up to this number.
constexpr int cMostBackupsASecond = 999;

// Appends the decimal digits of a non-negative number.
bool appendNumber(char*& at, char* end, std::int64_t value) {
    // The largest 64-bit value has 19 digits, so 24 places are enough.
    char digits[24];
    int count = 0;
    // The loop body runs at least once, so 0 gives the digit "0". Digits come out lowest first and
    // are copied back in reverse.
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0 && count < 24);
    // Checked before anything is copied, so on failure the output and the position are unchanged.
    if (end - at < count) return false;
    while (count > 0) *at++ = digits[--count];
    return true;
}

// Copies no terminator; the caller adds it after the last piece.
bool appendText(char*& at, char* end, const char* text) {
    const std::size_t length = std::strlen(text);
    if (static_cast<std::size_t>(end - at) < length) return false;
    std::memcpy(at, text, length);
    at += length;
    return true;
}

}  // namespace

// Returns the length without the terminator, or 0 when the name does not fit. Numbers are not
// padded: 0 seconds gives "backup_1970-1-1_0-0-0.txt", 25 characters.
std::size_t formatFileName(std::int64_t localSeconds, char* out, std::size_t capacity) {
    // Civil date from days since 1970 (proleptic Gregorian), without the C library's locale or time zone state.
    std::int64_t days = localSeconds / 86400;
    std::int64_t secondOfDay = localSeconds % 86400;
    // C++ division rounds toward zero, so times before 1970 need a correction: -1 becomes second
    // 86399 of day -1, which is 23-59-59 on 1969-12-31.
    if (secondOfDay < 0) {
        secondOfDay += 86400;
        --days;
    }
    // Moves day 0 to 1 March of year 0. With years starting in March the leap day comes last and
    // does not shift the other months. The steps below split the count into eras of 400 years, or
    // 146097 days.
    const std::int64_t z = days + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t dayOfEra = z - era * 146097;
    // For day 0 of 1970, z is 719468, era 4 and dayOfEra 135080. That gives yearOfEra 369,
    // dayOfYear 306 and monthIndex 10, hence day 1, month 1 and year 369 + 1600 + 1 = 1970.
    const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t monthIndex = (5 * dayOfYear + 2) / 153;
    const std::int64_t day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
    const std::int64_t month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
    // January and February belong to the March-based year that began before them, so they need one
    // more.
    const std::int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    // Without this check a capacity of 0 would put end before out, and appendNumber cannot write a
    // negative year.
    if (capacity == 0 || year < 0) return 0;
    char* at = out;
    // Keeps one byte back for the terminator.
    char* end = out + capacity - 1;
    const bool fits = appendText(at, end, "backup_") && appendNumber(at, end, year) && appendText(at, end, "-") &&
                      appendNumber(at, end, month) && appendText(at, end, "-") && appendNumber(at, end, day) &&
                      appendText(at, end, "_") && appendNumber(at, end, secondOfDay / 3600) && appendText(at, end, "-") &&
                      appendNumber(at, end, secondOfDay / 60 % 60) && appendText(at, end, "-") &&
                      appendNumber(at, end, secondOfDay % 60) && appendText(at, end, ".txt");
    // The buffer may now hold a partial name without a terminator, so callers must test for 0
    // before reading it.
    if (!fits) return 0;
    *at = '\0';
    return static_cast<std::size_t>(at - out);
}

std::size_t formatNumberedFileName(std::int64_t localSeconds, int number, char* out, std::size_t capacity) {
    const std::size_t length = formatFileName(localSeconds, out, capacity);
    if (length == 0 || number <= 1) return length;
    // The number goes over the old ending, which is then written again:
    // "backup_1970-1-1_0-0-0.txt" with number 2 becomes "backup_1970-1-1_0-0-0_2.txt". Number 1
    // keeps the plain name.
    char* at = out + length - 4;  // before ".txt"
    char* end = out + capacity - 1;
    if (!appendText(at, end, "_") || !appendNumber(at, end, number) || !appendText(at, end, ".txt")) return 0;
    *at = '\0';
    return static_cast<std::size_t>(at - out);
}

// Tries the plain name and then the numbered ones until a file can be created, so an earlier
// backup is never overwritten. It works in stack buffers because the signal path calls it, and
// path holds the full path on success.
static bool writeNewBackup(const char* folder, std::int64_t localSeconds, const std::uint8_t* bytes, std::size_t length, char* path,
                    std::size_t capacity) {
    if (length == 0) return false;
    for (int number = 1; number <= cMostBackupsASecond; ++number) {
        char name[80];
        char* at = path;
        char* end = path + capacity - 1;
        const bool named = formatNumberedFileName(localSeconds, number, name, sizeof name) > 0 && appendText(at, end, folder) &&
                           appendText(at, end, "/") && appendText(at, end, name);
        if (!named) return false;
        *at = '\0';
        // Just an existing file leads to the next number. Any other failure ends the search, as
        // does running out of numbers.
        switch (ns::RawFile::writeNew(path, bytes, length, cBackupMode)) {
        case ns::RawFile::NewFile::Written: return true;
        case ns::RawFile::NewFile::Exists: continue;
        case ns::RawFile::NewFile::Failed: return false;
        }
    }
    return false;
}

ns::String fileNameForNow() {
    const std::time_t now = std::time(nullptr);
    char name[64];
    formatFileName(static_cast<std::int64_t>(now) + utcOffsetNow(now), name, sizeof name);
    return ns::String(name);
}

// Must run outside a signal handler, since it allocates. It builds a complete new copy before
// publishing, so a crash in the middle still finds the previous one.
void prepare(ns::Data bytes) {
    auto next = std::make_unique<Prepared>();
    // Bytes made for the backup alone are taken over, not copied.
    next->bytes = std::move(bytes.mutableVector());
    next->documentsFolder = ns::Sandbox::documentsPath().UTF8String();
    next->recordFile = ns::Sandbox::libraryPath().stringByAppendingPathComponent(ns::String(cRecordFileName)).UTF8String();
    next->utcOffset = utcOffsetNow(std::time(nullptr));
    publish(std::move(next));
}

// Makes the signal path report that there is nothing to dump. The last copy moves to gRetired and
// is freed by a later publish.
void clear() { publish(nullptr); }

bool isPrepared() { return gPrepared.load() != nullptr; }

// The exchange reads and sets in one step, so when two threads crash together just one gets true.
bool claimDump() { return !gDumped.exchange(true); }

// Loads the pointer once and works from that copy, so a publish on another thread cannot mix two
// states. It keeps to stack buffers and prepared strings.
bool writePreparedFromSignal() {
    const Prepared* prepared = gPrepared.load();
    if (!prepared) {
        say("Current document is not editable - no need for dumping crash backup\n");
        return false;
    }
    if (prepared->bytes.empty()) {
        say("Current document has no text - no need for dumping crash backup\n");
        return false;
    }
    say("Current document is editable - will dump the crash backup\n");
    struct timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    char path[PATH_MAX];
    // Adding the offset turns UTC into local seconds: 0 with an offset of 3600 is named 1-0-0 on
    // 1970-1-1.
    if (!writeNewBackup(prepared->documentsFolder.c_str(), static_cast<std::int64_t>(now.tv_sec) + prepared->utcOffset,
                        prepared->bytes.data(), prepared->bytes.size(), path, sizeof path)) {
        say("Failed to save crash backup file\n");
        return false;
    }
    say("Successfuly saved crash backup file: ");
    // The path was joined with a "/", so strrchr finds one; just the file name is printed.
    say(std::strrchr(path, '/') + 1);
    say("\n");
    // A record that cannot be written only costs the announcement; the file is in Documents.
    writeFile(prepared->recordFile.c_str(), reinterpret_cast<const std::uint8_t*>(path), std::strlen(path), 0600);
    return true;
}

// For use outside signal handlers: it reads the folder and offset afresh, writes no record file
// and leaves the dump claim alone. Empty bytes or a failed write give nullopt.
std::optional<ns::String> writeBackup(const ns::Data& bytes) {
    const std::time_t now = std::time(nullptr);
    char path[PATH_MAX];
    if (!writeNewBackup(ns::Sandbox::documentsPath().UTF8String().c_str(), static_cast<std::int64_t>(now) + utcOffsetNow(now),
                        bytes.bytes(), bytes.length(), path, sizeof path))
        return std::nullopt;
    return ns::String(path);
}

// Takes over the path a dump left behind: read the record, remove it, check the path and store it
// in the user defaults.
void adoptRecordedPath() {
    const ns::String record = ns::Sandbox::libraryPath().stringByAppendingPathComponent(ns::String(cRecordFileName));
    auto& files = ns::FileManager::defaultManager();
    if (!files.fileExistsAtPath(record)) return;
    auto contents = ns::Data::dataWithContentsOfFile_error(record, nullptr);
    ns::ErrorPtr error;
    // Removed before the path is judged, so a bad record is not met again at each start. A failed
    // removal is logged and the path is still considered.
    if (!files.removeItemAtPath_error(record, &error))
        ns::Log("Could not remove the crash backup record: %@", error ? error->localizedDescription() : ns::String());
    const std::string path = contents ? std::string(reinterpret_cast<const char*>(contents->bytes()), contents->length()) : std::string();
    const std::string documents = ns::Sandbox::documentsPath().UTF8String() + "/";
    // Stays empty unless the path is longer than the Documents prefix, so an unreadable or short
    // record fails the "backup_" test below.
    const std::string name = path.size() > documents.size() ? path.substr(documents.size()) : std::string();
    // One plain file right inside Documents, as the dump writes it.
    const bool inside = path.compare(0, documents.size(), documents) == 0 && name.rfind("backup_", 0) == 0 &&
                        name.find('/') == std::string::npos;
    // A path in a subfolder, outside Documents or with another name is dropped, as is one whose
    // file no longer exists.
    if (!inside || !files.fileExistsAtPath(ns::String(path))) {
        ns::Log("Dropped the recorded crash backup path %@: it names no backup file in Documents", ns::String(path));
        return;
    }
    auto defaults = ns::UserDefaults::standardUserDefaults();
    defaults->setObject_forKey(ns::Id(ns::String(path)), cCrashBackupFilePathKey);
    defaults->synchronize();
}

}  // namespace VLNCrashBackup
