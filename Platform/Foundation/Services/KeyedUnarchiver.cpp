// Decoding of keyed archives. The whole archive is checked first (bounds,
// counts, tags, UTF-8, object references, nesting) so that decoding never
// reads outside it; then objects are made on demand from the root.
#include "Platform/Foundation/Services/ArchiveBytes.hpp"
#include "Platform/Foundation/Values/Exception.hpp"
#include "Platform/Foundation/Values/Format.hpp"
#include "Platform/Foundation/Services/KeyedArchiver.hpp"
#include "Platform/Foundation/Services/URL.hpp"

#include <algorithm>
#include <mutex>

namespace ns {

using archive::Reader;
using archive::Tag;

namespace {

// Nesting of arrays, dictionaries and objects inside each other. Deeper
// archives are refused so that hostile input cannot exhaust the stack.
constexpr std::size_t kMaxDepth = 512;

// The classes decodeObject admits even when no list names them.
const String kURLClass = u"NSURL";
const String kErrorClass = u"NSError";

// Guards the map returned by registry(). The constructor of std::mutex is constexpr, so the lock
// is usable by registrations that run during static initialisation.
std::mutex registryMutex;
std::map<String, KeyedUnarchiver::Factory>& registry() {
    // Literal names: classes may register during static initialisation, before
    // the constants above exist.
    static std::map<String, KeyedUnarchiver::Factory> factories{
        {String(u"NSURL"), [](KeyedUnarchiver& coder) -> ObjectPtr {
             auto string = coder.decodeStringForKey("NS.relative");
             return string ? std::const_pointer_cast<URL>(URL::URLWithString(*string)) : nullptr;
         }},
        {String(u"NSError"), [](KeyedUnarchiver& coder) -> ObjectPtr {
             auto domain = coder.decodeStringForKey("NSDomain");
             // The domain is required, while a missing code reads as 0 and missing user info as an
             // empty dictionary.
             if (!domain) return nullptr;
             return std::make_shared<Error>(*domain, coder.decodeIntegerForKey("NSCode"),
                                            coder.decodeDictionaryForKey("NSUserInfo").value_or(Dictionary()));
         }},
    };
    return factories;
}

ErrorPtr corrupt(const String& message) {
    return Error::errorWithDomain_code_message(NSCocoaErrorDomain, NSCoderReadCorruptError, message);
}

// Checks one value and moves past it.
bool skipValue(Reader& reader, std::size_t objectCount, std::size_t depth) {
    // Depth counts arrays and dictionaries only, because an object reference is checked but not
    // followed. Each field and the root start at 0, so a value inside 512 containers passes and
    // one inside 513 is refused.
    if (depth > kMaxDepth) return false;
    std::uint8_t tag;
    std::uint64_t number;
    const std::uint8_t* bytes;
    double ignored;
    String key;
    if (!reader.readByte(tag)) return false;
    switch (static_cast<Tag>(tag)) {
    case Tag::Nil:
    case Tag::False:
    case Tag::True: return true;
    case Tag::Signed:
    case Tag::Unsigned: return reader.readVarint(number);
    case Tag::Double:
    case Tag::Date: return reader.readDouble(ignored);
    case Tag::String: return reader.readString(key);
    case Tag::Data: return reader.readVarint(number) && reader.readBytes(number, bytes);
    case Tag::Array:
        if (!reader.readCount(number)) return false;
        for (std::uint64_t i = 0; i < number; ++i) {
            if (!skipValue(reader, objectCount, depth + 1)) return false;
        }
        return true;
    case Tag::Dictionary:
        if (!reader.readCount(number)) return false;
        for (std::uint64_t i = 0; i < number; ++i) {
            if (!reader.readString(key) || !skipValue(reader, objectCount, depth + 1)) return false;
        }
        return true;
    // References may point forward, as an object is entered in the table before those found in its
    // fields. The bound is therefore the size of the whole table, not the number of objects read
    // so far.
    case Tag::Object: return reader.readVarint(number) && number < objectCount;
    }
    // Reached by a tag byte outside the format, which makes the archive malformed.
    return false;
}

}  // namespace

void KeyedUnarchiver::registerClass(const String& className, Factory factory) {
    std::lock_guard lock(registryMutex);
    registry()[className] = std::move(factory);
}

ErrorPtr KeyedUnarchiver::wrongRootError() {
    return corrupt("The archive's root object is not of the expected class.");
}

Id KeyedUnarchiver::unarchivedObjectOfClasses_fromData_error(const std::vector<String>& classes, const Data& data,
                                                             ErrorPtr* error) {
    KeyedUnarchiver decoder(data);
    if (ErrorPtr failure = decoder.parse()) {
        if (error) *error = failure;
        return Id();
    }
    // This list stays at the bottom of the stack for the whole decoding;
    // decodeObjectOfClasses_forKey puts narrower additions on top and takes them off again.
    decoder.allowed_.push_back(classes);
    Id root = decoder.decodeValueAt(decoder.rootOffset_);
    // A failure anywhere in the graph discards the whole result, even if a root object was made.
    if (decoder.failure_) {
        if (error) *error = decoder.failure_;
        return Id();
    }
    // A root that was archived as nil ends up here too, so a caller that passes `error` gets one
    // with every nil.
    if (root.isNil() && error) *error = Error::errorWithDomain_code_message(NSCocoaErrorDomain, NSCoderValueNotFoundError,
                                                                            "The archive's root object could not be decoded.");
    return root;
}

// Checks the whole archive in one pass and returns nil when it is sound. No value is kept: what
// remains is the class names, the offset of each field's value and the offset of the root, from
// which values are read later on demand.
ErrorPtr KeyedUnarchiver::parse() {
    const auto& bytes = data_.vector();
    Reader reader(bytes.data(), bytes.size());
    const std::uint8_t* magic;
    std::uint8_t version;
    if (!reader.readBytes(archive::kMagic.size(), magic) || !std::equal(archive::kMagic.begin(), archive::kMagic.end(), magic)) {
        return corrupt("The data is not a keyed archive.");
    }
    if (!reader.readByte(version) || version != archive::kVersion) return corrupt("The archive's version is not supported.");

    std::uint64_t count;
    if (!reader.readCount(count)) return corrupt("The archive is truncated in its class table.");
    classNames_.resize(count);
    for (String& name : classNames_) {
        if (!reader.readString(name)) return corrupt("The archive is truncated in its class table.");
    }
    if (!reader.readCount(count)) return corrupt("The archive is truncated in its object table.");
    // The table gets its final size before the first field is checked, since skipValue compares
    // references with that size.
    objects_.resize(count);
    for (ObjectEntry& entry : objects_) {
        std::uint64_t classIndex, fields;
        // With the class index checked here, decodeObject can look up the name without a test of
        // its own.
        if (!reader.readVarint(classIndex) || classIndex >= classNames_.size() || !reader.readCount(fields)) {
            return corrupt("The archive's object table is damaged.");
        }
        entry.classIndex = classIndex;
        for (std::uint64_t i = 0; i < fields; ++i) {
            String key;
            if (!reader.readString(key)) return corrupt("The archive's object table is damaged.");
            // The position is taken after the key and before the value is skipped, so it points at
            // the value's tag. If a key occurs twice in one object, the later offset wins.
            entry.fields[key] = reader.position();
            if (!skipValue(reader, objects_.size(), 0)) return corrupt("The archive's object table is damaged.");
        }
    }
    rootOffset_ = reader.position();
    if (!skipValue(reader, objects_.size(), 0)) return corrupt("The archive's root value is damaged.");
    if (!reader.atEnd()) return corrupt("The archive has trailing bytes.");
    // Both run parallel to objects_ and start out as null and 0: nothing decoded, nothing in
    // progress.
    decoded_.resize(objects_.size());
    inProgress_.resize(objects_.size());
    return nullptr;
}

void KeyedUnarchiver::failWith(const String& message) {
    // The first message is kept, because it names the cause; what fails afterwards is usually a
    // consequence of it.
    if (!failure_) failure_ = corrupt(message);
}

Id KeyedUnarchiver::decodeValueAt(std::size_t offset) {
    const auto& bytes = data_.vector();
    // Each call has a reader of its own, so a factory can ask for its fields in any order, and
    // nested decoding does not move the reader of an array that is halfway through.
    Reader reader(bytes.data(), bytes.size(), offset);
    return readValue(reader);
}

Id KeyedUnarchiver::readValue(Reader& reader) {
    // Once something has failed, further reads give nil at once, so factories still running finish
    // quickly.
    if (failure_) return Id();
    // parse() does not follow references, so a long chain of objects passes there. Here depth_
    // also counts the factories that are running: in a chain of 600 objects, object k is read at
    // depth k, and object 513 is refused.
    if (depth_ > kMaxDepth) {
        failWith("The archive nests too deeply.");
        return Id();
    }
    std::uint8_t tag = 0;
    std::uint64_t number = 0;
    double real = 0;
    // The structure was checked by parse(), so the reads below cannot fail.
    reader.readByte(tag);
    switch (static_cast<Tag>(tag)) {
    case Tag::Nil: return Id();
    case Tag::False: return Id(false);
    case Tag::True: return Id(true);
    case Tag::Signed: reader.readVarint(number); return Id(archive::unzigzag(number));
    case Tag::Unsigned: reader.readVarint(number); return Id(static_cast<UInteger>(number));
    case Tag::Double: reader.readDouble(real); return Id(real);
    case Tag::Date: reader.readDouble(real); return Id(Date::dateWithTimeIntervalSinceReferenceDate(real));
    case Tag::String: {
        String string;
        reader.readString(string);
        return Id(std::move(string));
    }
    case Tag::Data: {
        const std::uint8_t* start = nullptr;
        reader.readVarint(number);
        reader.readBytes(number, start);
        return Id(Data(start, number));
    }
    case Tag::Array: {
        reader.readVarint(number);
        Array items;
        ++depth_;
        for (std::uint64_t i = 0; i < number && !failure_; ++i) items.push_back(readValue(reader));
        --depth_;
        return Id(std::move(items));
    }
    case Tag::Dictionary: {
        reader.readVarint(number);
        Dictionary entries;
        ++depth_;
        for (std::uint64_t i = 0; i < number && !failure_; ++i) {
            String key;
            reader.readString(key);
            // The key was read in a statement of its own because it precedes the value in the
            // bytes, and both come from the same reader.
            entries.setObject_forKey(readValue(reader), key);
        }
        --depth_;
        return Id(std::move(entries));
    }
    // Only the index is taken from this reader; the object's fields are read elsewhere by offset.
    // An enclosing array can thus go on with its next item.
    case Tag::Object: reader.readVarint(number); return decodeObject(number);
    }
    return Id();
}

Id KeyedUnarchiver::decodeObject(std::size_t index) {
    const String& className = classNames_[objects_[index].classIndex];
    const bool builtIn = className == kURLClass || className == kErrorClass;
    // A class is admitted if any list on the stack names it, so a list given for one field also
    // holds for everything below that field. The test comes before the lookup of decoded objects:
    // one made under a wider list is still refused where no current list names its class.
    const bool allowed = builtIn || std::any_of(allowed_.begin(), allowed_.end(), [&](const std::vector<String>& list) {
                             return std::find(list.begin(), list.end(), className) != list.end();
                         });
    if (!allowed) {
        failWith(stringWithFormat(u"The archive holds an object of class \u201c%@\u201d, which is not allowed here.", className));
        return Id();
    }
    // Later references get the same pointer, which restores sharing. A factory that returned null
    // leaves the slot empty and runs again at the next reference.
    if (decoded_[index]) return Id(decoded_[index]);
    // The object's own factory is still running, so there is nothing finished to return. If A
    // holds B and B holds A, the second request for A arrives here.
    if (inProgress_[index]) {
        failWith("The archive holds a cycle of objects.");
        return Id();
    }
    Factory factory;
    {
        // The factory is copied out and the lock released before it runs. Decoding a nested object
        // takes this lock again, and std::mutex must not be locked twice by one thread.
        std::lock_guard lock(registryMutex);
        if (auto found = registry().find(className); found != registry().end()) factory = found->second;
    }
    if (!factory) {
        failWith(stringWithFormat(u"The archive holds an object of class \u201c%@\u201d, which cannot be decoded.", className));
        return Id();
    }
    inProgress_[index] = 1;
    // From here on the field readers refer to this object, until the pop below gives the outer
    // object its turn again.
    current_.push_back(index);
    ++depth_;
    ObjectPtr object;
    try {
        object = factory(*this);
    } catch (const std::exception& exception) {
        // A decoding constructor that raises on odd values must not take the caller down.
        failWith(stringWithFormat("Decoding an object of class %@ failed: %s", className, exception.what()));
    }
    // Placed after the handler so that the state is restored whether the factory returned or threw
    // a std::exception.
    --depth_;
    current_.pop_back();
    inProgress_[index] = 0;
    // The factory may have built its object from the nils that follow a failure, so such an object
    // is neither stored nor returned.
    if (failure_) return Id();
    decoded_[index] = object;
    return Id(object);
}

const std::size_t* KeyedUnarchiver::fieldOffset(const String& key) const {
    // Outside a factory no object is current, and every key counts as missing.
    if (current_.empty()) return nullptr;
    const auto& fields = objects_[current_.back()].fields;
    auto found = fields.find(key);
    // The pointer leads into the object's map, which does not change once parse() is done, so it
    // stays valid during nested decoding.
    return found == fields.end() ? nullptr : &found->second;
}

bool KeyedUnarchiver::containsValueForKey(const String& key) const {
    return fieldOffset(key) != nullptr;
}

Id KeyedUnarchiver::decodeObjectForKey(const String& key) {
    const std::size_t* offset = fieldOffset(key);
    return offset ? decodeValueAt(*offset) : Id();
}

Id KeyedUnarchiver::decodeObjectOfClasses_forKey(const std::vector<String>& classes, const String& key) {
    const std::size_t* offset = fieldOffset(key);
    if (!offset) return Id();
    // Widens what may be decoded for this one value and everything inside it.
    allowed_.push_back(classes);
    Id value = decodeValueAt(*offset);
    allowed_.pop_back();
    ObjectPtr object = value.object();
    // Checked against this call's list alone. A class admitted by an outer list, or a built-in
    // one, gives nil here unless it is listed too, whereas a class found in no list has already
    // failed the whole archive.
    if (!object || std::find(classes.begin(), classes.end(), object->className()) == classes.end()) return Id();
    return value;
}

std::optional<String> KeyedUnarchiver::decodeStringForKey(const String& key) { return decodeObjectForKey(key).takeString(); }

std::optional<Data> KeyedUnarchiver::decodeDataForKey(const String& key) {
    // The value is decoded in full before its kind is looked at. An object of a class that is not
    // allowed under this key therefore fails the archive instead of just reading as nil.
    Id value = decodeObjectForKey(key);
    return value.data() ? std::optional<Data>(*value.data()) : std::nullopt;
}

std::optional<Date> KeyedUnarchiver::decodeDateForKey(const String& key) {
    Id value = decodeObjectForKey(key);
    return value.date() ? std::optional<Date>(*value.date()) : std::nullopt;
}

std::optional<Array> KeyedUnarchiver::decodeArrayForKey(const String& key) {
    Id value = decodeObjectForKey(key);
    return value.array() ? std::optional<Array>(*value.array()) : std::nullopt;
}

std::optional<std::vector<Integer>> KeyedUnarchiver::decodeIntegersForKey(const String& key) {
    const std::size_t* offset = fieldOffset(key);
    // The failure is tested here because this method goes past readValue, which otherwise does so.
    if (!offset || failure_) return std::nullopt;
    const auto& bytes = data_.vector();
    Reader reader(bytes.data(), bytes.size(), *offset);
    // The structure was checked by parse(), so the reads below cannot fail.
    std::uint8_t tag = 0;
    std::uint64_t count = 0;
    reader.readByte(tag);
    if (static_cast<Tag>(tag) != Tag::Array) return std::nullopt;
    reader.readVarint(count);
    std::vector<Integer> numbers;
    // Each element took at least its tag byte when parse() walked the array, so the count cannot
    // exceed the archive's size in bytes.
    numbers.reserve(static_cast<std::size_t>(count));
    for (std::uint64_t i = 0; i < count; ++i) {
        std::uint64_t number = 0;
        reader.readByte(tag);
        // One element of another kind gives up the whole array, and the numbers read so far are
        // dropped.
        if (static_cast<Tag>(tag) != Tag::Signed && static_cast<Tag>(tag) != Tag::Unsigned) return std::nullopt;
        reader.readVarint(number);
        numbers.push_back(static_cast<Tag>(tag) == Tag::Signed ? archive::unzigzag(number) : static_cast<Integer>(number));
    }
    return numbers;
}

std::optional<Dictionary> KeyedUnarchiver::decodeDictionaryForKey(const String& key) {
    Id value = decodeObjectForKey(key);
    return value.dictionary() ? std::optional<Dictionary>(*value.dictionary()) : std::nullopt;
}

bool KeyedUnarchiver::decodeBoolForKey(const String& key) {
    Id value = decodeObjectForKey(key);
    return value.isNumber() && value.boolValue();
}

Integer KeyedUnarchiver::decodeIntegerForKey(const String& key) {
    Id value = decodeObjectForKey(key);
    // A stored 0, a missing key and a value that is no number look alike here; containsValueForKey
    // tells whether the key is there.
    return value.isNumber() ? value.integerValue() : 0;
}

double KeyedUnarchiver::decodeDoubleForKey(const String& key) {
    Id value = decodeObjectForKey(key);
    return value.isNumber() ? value.doubleValue() : 0;
}

}  // namespace ns
