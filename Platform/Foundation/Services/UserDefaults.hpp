// User defaults: the standard suite and named suites (the app group's suite,
// shared with the extensions, lives in the app-group container). Lookups see
// the persistent values first, then the registration domain, which is never
// stored. Each suite is one JSON file, rewritten atomically under a file lock
// on every change, so processes sharing a suite lose no entry. A change
// (a set, a remove, or a synchronize that found new values) posts
// NSUserDefaultsDidChangeNotification with the suite as its object.
#pragma once

#include "Platform/Foundation/Values/Id.hpp"
#include "Platform/Foundation/Services/URL.hpp"

#include <functional>
#include <memory>
#include <mutex>

namespace ns {

inline const String NSUserDefaultsDidChangeNotification = u"NSUserDefaultsDidChangeNotification";

class UserDefaults;
using UserDefaultsPtr = std::shared_ptr<UserDefaults>;

class UserDefaults final : public Object {
public:
    static UserDefaultsPtr standardUserDefaults();
    // One object per name. Names starting "group." are app-group suites; a
    // "/" in a name is replaced so that a suite never leaves its folder.
    static UserDefaultsPtr suiteNamed(const String& suiteName);
    // Forgets every suite object (after the home folder changed; the test
    // fixture's reset of shared instances does it too).
    static void resetStandardUserDefaults();

    const String& suiteName() const { return suiteName_; }
    // The JSON file that holds the suite's persistent values.
    const String& filePath() const { return path_; }

    // Registered values answer only where nothing is stored; they are never written.
    void registerDefaults(const Dictionary& registration);

    Id objectForKey(const String& key) const;
    // Nil removes the key. Values must be property lists (numbers, strings,
    // data, dates, arrays, dictionaries); others raise NSInvalidArgumentException.
    void setObject_forKey(const Id& value, const String& key);
    void removeObjectForKey(const String& key) { setObject_forKey(Id(), key); }

    // Typed readers with the platform's conversions: numbers read as text
    // and text as numbers ("YES", "true", "12"); other kinds read as nil / 0 / NO.
    std::optional<String> stringForKey(const String& key) const;
    std::optional<Array> arrayForKey(const String& key) const;
    std::optional<Dictionary> dictionaryForKey(const String& key) const;
    std::optional<Data> dataForKey(const String& key) const;
    bool boolForKey(const String& key) const;
    Integer integerForKey(const String& key) const;
    float floatForKey(const String& key) const { return static_cast<float>(doubleForKey(key)); }
    double doubleForKey(const String& key) const;
    URLPtr URLForKey(const String& key) const;

    void setBool_forKey(bool value, const String& key) { setObject_forKey(Id(value), key); }
    void setInteger_forKey(Integer value, const String& key) { setObject_forKey(Id(value), key); }
    void setFloat_forKey(float value, const String& key) { setObject_forKey(Id(value), key); }
    void setDouble_forKey(double value, const String& key) { setObject_forKey(Id(value), key); }
    void setURL_forKey(const URLPtr& url, const String& key) { setObject_forKey(url ? Id(url->absoluteString()) : Id(), key); }

    // Stored values over registered ones.
    Dictionary dictionaryRepresentation() const;
    // The stored values alone (what a user set), without the registration domain.
    Dictionary persistentValues() const;
    // The registration domain alone.
    Dictionary registeredValues() const;
    // Re-reads the file, taking what other processes wrote; NO when it cannot be read.
    bool synchronize();
    // One read-modify-write under the file lock: the suite is re-read, the
    // change runs (its own sets are kept in memory) and the result is written
    // once. Appending to a shared list this way loses no other process's entry.
    bool performLockedUpdate(const std::function<void(UserDefaults&)>& change);

    String description() const override;

    UserDefaults(String suiteName, String path);

private:
    // What the suite file held when this instance last read or wrote it,
    // told apart by its identity, size and modification time. A read of an
    // unchanged file answers from memory: suites may hold whole document
    // texts, and the app reads them back several times in one activation.
    struct FileStamp {
        unsigned long long device = 0, inode = 0;
        long long size = 0, modifiedSeconds = 0, modifiedNanoseconds = 0;
        friend bool operator==(const FileStamp&, const FileStamp&) = default;
    };
    std::optional<FileStamp> currentFileStamp() const;
    Dictionary readFileLocked() const;
    bool writeFileLocked(const Dictionary& values) const;
    void announceChange();

    String suiteName_;
    String path_;
    mutable std::recursive_mutex mutex_;
    Dictionary persistent_;
    Dictionary registration_;
    bool inUpdate_ = false;
    mutable std::optional<FileStamp> diskStamp_;
    mutable Dictionary diskValues_;
};

}  // namespace ns
