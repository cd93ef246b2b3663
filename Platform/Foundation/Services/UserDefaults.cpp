/*
 * Keeps settings in named suites, each a shared object with its values in memory and a JSON file
 * behind it. Lookups are answered from memory, stored values before registered ones. A write takes
 * the object's mutex, then the suite's file lock, reads the file again, applies the change and
 * replaces the file, so that several processes can share a suite. The file's stamp spares reading
 * and parsing it when nothing has changed. Observers are told only after both locks are released.
 */
#include "Platform/Foundation/Services/UserDefaults.hpp"

#include "Platform/Foundation/Services/Bundle.hpp"
#include "Platform/Foundation/Values/Exception.hpp"
#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Foundation/Values/Format.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Platform/Foundation/Runtime/NotificationCenter.hpp"
#include "Platform/Foundation/Services/PropertyListJSON.hpp"
#include "Platform/Foundation/Services/Sandbox.hpp"
#include "Platform/Foundation/Runtime/SharedInstance.hpp"

#include <cerrno>
#include <fcntl.h>
#include <map>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ns {

namespace {

// Guards the table of suites, not the values inside a suite; those have their own mutex_.
std::mutex suitesMutex;
std::map<String, UserDefaultsPtr>& suites() {
    static std::map<String, UserDefaultsPtr> all;
    return all;
}

// Holds an exclusive lock on "<suite file>.lock" for its lifetime. The lock
// sits on a file of its own because every write replaces the suite file.
class SuiteFileLock {
public:
    explicit SuiteFileLock(const String& suitePath) {
        // The folder has to exist before the lock file can be created in it. A failure is not
        // looked at here, since the open below then fails too.
        FileManager::defaultManager().createDirectoryAtPath_withIntermediateDirectories_error(
            suitePath.stringByDeletingLastPathComponent(), true, nullptr);
        // The lock belongs to the open file, so a child process that inherited the descriptor
        // would keep it held; O_CLOEXEC closes it when another program is started.
        fd_ = ::open(suitePath.stringByAppendingString(".lock").UTF8String().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ < 0) return;
        // Waits until the lock is free; a signal may interrupt the wait, which is then taken up
        // again.
        while (::flock(fd_, LOCK_EX) != 0) {
            if (errno != EINTR) {
                ::close(fd_);
                fd_ = -1;
                return;
            }
        }
    }
    ~SuiteFileLock() {
        if (fd_ >= 0) ::close(fd_);  // closing releases the lock
    }
    // The constructor reports failure only here, so users of the lock ask before they rely on it.
    bool isLocked() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// Makes one file name of any suite name: "a/b" gives "a_b.json", and the empty name, "." and ".."
// get a "_" in front.
String safeSuiteFileName(const String& name) {
    String safe = name.stringByReplacingOccurrencesOfString_withString("/", "_");
    if (safe.isEmpty() || safe == "." || safe == "..") safe = String("_").stringByAppendingString(safe);
    return safe.stringByAppendingString(".json");
}

String standardSuiteName() {
    return Bundle::mainBundle()->bundleIdentifier().value_or("velmora");
}

}  // namespace

UserDefaults::UserDefaults(String suiteName, String path) : suiteName_(std::move(suiteName)), path_(std::move(path)) {
    persistent_ = readFileLocked();
}

UserDefaultsPtr UserDefaults::standardUserDefaults() {
    return suiteNamed(standardSuiteName());
}

UserDefaultsPtr UserDefaults::suiteNamed(const String& suiteName) {
    // A static initializer runs once, so the reset hook is added a single time however many suites
    // are asked for.
    static const bool resetWithSharedInstances = [] {
        SharedInstances::addResetHook([] { resetStandardUserDefaults(); });
        return true;
    }();
    (void)resetWithSharedInstances;
    // Held while the suite is made and loaded, so two threads asking for the same name get one
    // object and share its registered values.
    std::lock_guard lock(suitesMutex);
    UserDefaultsPtr& suite = suites()[suiteName];
    if (!suite) {
        // The prefix "group." selects the folder in the app-group container. The path is fixed
        // when the suite is made: a changed sandbox home reaches only suites made after a reset.
        const String folder = suiteName.hasPrefix("group.") ? Sandbox::appGroupPreferencesPath() : Sandbox::preferencesPath();
        suite = std::make_shared<UserDefaults>(suiteName, folder.stringByAppendingPathComponent(safeSuiteFileName(suiteName)));
    }
    return suite;
}

// Only the table lets go of the suites; whoever still holds one can go on using it. The next
// request makes a new object from the file, and its defaults have to be registered again.
void UserDefaults::resetStandardUserDefaults() {
    std::lock_guard lock(suitesMutex);
    suites().clear();
}

void UserDefaults::announceChange() {
    // Posted outside every lock: observers may read and write the suite.
    if (auto self = weak_from_this().lock()) {
        NotificationCenter::defaultCenter().postNotificationName_object(NSUserDefaultsDidChangeNotification, Id(self));
    }
}

// Device, inode, size and modification time together tell one state of the file from another; nil
// when the file cannot be examined, for instance because it does not exist.
std::optional<UserDefaults::FileStamp> UserDefaults::currentFileStamp() const {
    struct stat info {};
    if (::stat(path_.UTF8String().c_str(), &info) != 0) return std::nullopt;
    return FileStamp{static_cast<unsigned long long>(info.st_dev), static_cast<unsigned long long>(info.st_ino),
                     static_cast<long long>(info.st_size), static_cast<long long>(info.st_mtim.tv_sec),
                     static_cast<long long>(info.st_mtim.tv_nsec)};
}

Dictionary UserDefaults::readFileLocked() const {
    // Taken before the read: a file replaced in between only costs one more read later.
    const auto stamp = currentFileStamp();
    // The same stamp means the same content, so the values of the last read or write are returned
    // without parsing. A missing stamp never matches.
    if (stamp && stamp == diskStamp_) return diskValues_;
    // Cleared first, so that a failed read below leaves no stamp that vouches for old values.
    diskStamp_.reset();
    ErrorPtr error;
    auto data = Data::dataWithContentsOfFile_error(path_, &error);
    if (!data) {
        // A missing file is the normal state of a suite not yet written, so it is not logged.
        if (error->code() != NSFileReadNoSuchFileError) Log("User defaults: cannot read %@: %@", path_, error->localizedDescription());
        return {};
    }
    auto values = propertyListFromJSONText(data->asStringView());
    // Valid JSON whose top level is no dictionary counts as damaged too.
    if (values && values->dictionary()) {
        diskStamp_ = stamp;
        diskValues_ = *values->dictionary();
        return diskValues_;
    }
    // Keep the damaged bytes for inspection rather than overwrite them with the next write.
    const String aside = path_.stringByAppendingString(".damaged");
    // Clears the way for the move: only the most recently damaged file is kept.
    FileManager::defaultManager().removeItemAtPath_error(aside, nullptr);
    FileManager::defaultManager().moveItemAtPath_toPath_error(path_, aside, nullptr);
    Log("User defaults: %@ is damaged; it was moved to %@ and the suite starts empty", path_, aside);
    return {};
}

bool UserDefaults::writeFileLocked(const Dictionary& values) const {
    auto text = JSONTextFromPropertyList(Id(values), true);
    ErrorPtr error;
    // When the values have no JSON form there is no text and no error record either; the log then
    // says "not a property list".
    if (text && Data::fromString(*text).writeToFile_options_error(
                    path_, DataWritingAtomic | DataWritingFileProtectionComplete, &error)) {
        // Taken while the caller still holds the file lock, so the stamp belongs to the file just
        // written and the next read can use the values in memory.
        diskStamp_ = currentFileStamp();
        diskValues_ = values;
        return true;
    }
    diskStamp_.reset();
    Log("User defaults: cannot write %@: %@", path_, error ? error->localizedDescription() : String("not a property list"));
    return false;
}

// Registered values stay in memory and are not written to the file. Registering a key again
// replaces its value and leaves the others.
void UserDefaults::registerDefaults(const Dictionary& registration) {
    std::lock_guard lock(mutex_);
    for (const auto& [key, value] : registration) registration_.setObject_forKey(value, key);
}

Id UserDefaults::objectForKey(const String& key) const {
    // The file is not consulted here: what another process wrote shows up after the next write,
    // locked update or synchronize in this one.
    std::lock_guard lock(mutex_);
    Id stored = persistent_.objectForKey(key);
    return stored.isNil() ? registration_.objectForKey(key) : stored;
}

void UserDefaults::setObject_forKey(const Id& value, const String& key) {
    // Checked before any lock is taken or value touched, so a rejected object leaves the suite
    // unchanged.
    if (!isPropertyList(value)) {
        Exception::raise(NSInvalidArgumentException,
                         stringWithFormat("Attempt to insert non-property list object %@ for key %@", value, key));
    }
    {
        std::lock_guard lock(mutex_);
        // Set while the callback of performLockedUpdate runs. Locking the file again here would
        // wait forever, since a second open of the lock file conflicts with the first even within
        // one process.
        if (inUpdate_) {
            persistent_.setObject_forKey(value, key);
            return;  // performLockedUpdate writes and announces once at its end
        }
        // Always taken after mutex_, as in the other methods that need both; the opposite order in
        // one of them could leave two threads waiting for each other.
        SuiteFileLock fileLock(path_);
        // Merge into what is on disk now, so keys other processes set meanwhile survive.
        Dictionary fresh = fileLock.isLocked() ? readFileLocked() : persistent_;
        // If another process has stored a = 1 since the last read, setting b = 2 writes both, and
        // a becomes visible here as well.
        fresh.setObject_forKey(value, key);
        if (fileLock.isLocked()) writeFileLocked(fresh);
        else Log("User defaults: cannot lock %@; the change stays in memory", path_);
        persistent_ = std::move(fresh);
    }
    announceChange();
}

// False means that the file could not be locked, in which case the callback was not run, or that
// writing failed.
bool UserDefaults::performLockedUpdate(const std::function<void(UserDefaults&)>& change) {
    bool written = false;
    {
        std::lock_guard lock(mutex_);
        SuiteFileLock fileLock(path_);
        if (!fileLock.isLocked()) {
            Log("User defaults: cannot lock %@; the update is not made", path_);
            return false;
        }
        // The callback has to start from the file's current values: two processes that each add 1
        // to a stored 4 then end at 6, not at 5.
        persistent_ = readFileLocked();
        inUpdate_ = true;
        try {
            change(*this);
        } catch (...) {
            // Left set, the flag would keep later calls of setObject_forKey from ever writing.
            inUpdate_ = false;
            persistent_ = readFileLocked();  // an update that raised leaves the suite as it was
            throw;
        }
        inUpdate_ = false;
        written = writeFileLocked(persistent_);
    }
    announceChange();
    return written;
}

// Nothing is written here, since setters write at once; the call fetches what other processes
// stored and announces it only if the values differ.
bool UserDefaults::synchronize() {
    bool changed = false;
    {
        std::lock_guard lock(mutex_);
        SuiteFileLock fileLock(path_);
        Dictionary fresh = readFileLocked();
        changed = !fresh.isEqualToDictionary(persistent_);
        persistent_ = std::move(fresh);
    }
    if (changed) announceChange();
    return true;
}

Dictionary UserDefaults::persistentValues() const {
    std::lock_guard lock(mutex_);
    return persistent_;
}

Dictionary UserDefaults::registeredValues() const {
    std::lock_guard lock(mutex_);
    return registration_;
}

Dictionary UserDefaults::dictionaryRepresentation() const {
    std::lock_guard lock(mutex_);
    // Stored values go over the registered ones, as in objectForKey: registered a = 1, b = 2 and
    // stored b = 3 give a = 1, b = 3.
    Dictionary merged = registration_;
    for (const auto& [key, value] : persistent_) merged.setObject_forKey(value, key);
    return merged;
}

std::optional<String> UserDefaults::stringForKey(const String& key) const {
    Id value = objectForKey(key);
    if (auto string = value.stringValue()) return string;
    // A stored number is returned as its text; other types and a missing key give nil.
    if (value.isNumber()) return value.description();
    return std::nullopt;
}

// A stored value of another type gives nil; the registered value is not tried in its place. The
// dictionary and data getters do the same.
std::optional<Array> UserDefaults::arrayForKey(const String& key) const {
    Id value = objectForKey(key);
    return value.array() ? std::optional<Array>(*value.array()) : std::nullopt;
}

std::optional<Dictionary> UserDefaults::dictionaryForKey(const String& key) const {
    Id value = objectForKey(key);
    return value.dictionary() ? std::optional<Dictionary>(*value.dictionary()) : std::nullopt;
}

std::optional<Data> UserDefaults::dataForKey(const String& key) const {
    Id value = objectForKey(key);
    return value.data() ? std::optional<Data>(*value.data()) : std::nullopt;
}

// Only numbers and strings are converted. A missing key reads as false, and as 0 in the number
// getters, just like a stored false or 0; objectForKey tells them apart.
bool UserDefaults::boolForKey(const String& key) const {
    Id value = objectForKey(key);
    return (value.isNumber() || value.string()) && value.boolValue();
}

Integer UserDefaults::integerForKey(const String& key) const {
    Id value = objectForKey(key);
    return value.isNumber() || value.string() ? value.integerValue() : 0;
}

double UserDefaults::doubleForKey(const String& key) const {
    Id value = objectForKey(key);
    return value.isNumber() || value.string() ? value.doubleValue() : 0;
}

// Nil for a missing key, a value that is not a string, and text that does not parse as a URL. For
// a path the file system is asked whether it is a folder, which decides the trailing "/".
URLPtr UserDefaults::URLForKey(const String& key) const {
    auto string = objectForKey(key).stringValue();
    if (!string) return nullptr;
    // A stored path reads as a file URL, as the platform reads one.
    return string->hasPrefix("/") ? URL::fileURLWithPath(*string) : URL::URLWithString(*string);
}

String UserDefaults::description() const {
    return stringWithFormat("<NSUserDefaults: suite %@>", suiteName_);
}

}  // namespace ns
