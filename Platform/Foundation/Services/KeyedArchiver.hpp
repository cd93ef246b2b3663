// Keyed archives: object graphs stored as objects with class names and keyed
// fields, shared objects stored once and restored as one object, decoded
// securely (only the classes named for the call are instantiated).
//
// Byte format, version 1 (all integers LEB128 varints unless said otherwise):
//
//   archive    := "VKAR" version:u8=1 classCount { string } objectCount { object } root:value
//   object     := classIndex fieldCount { key:string value }
//   value      := tag:u8 payload
//     0x00 nil          0x01 NO          0x02 YES
//     0x03 signed integer, zigzag varint      0x04 unsigned integer, varint
//     0x05 double, 8 bytes IEEE-754 little endian
//     0x06 string (UTF-8)                     0x07 data: length, bytes
//     0x08 date: 8-byte little-endian double, seconds since 2001-01-01 UTC
//     0x09 array: count { value }             0x0A dictionary: count { key:string value }, keys ascending
//     0x0B object: index into the object table
//   string     := byteLength UTF-8 bytes
//
// Objects enter the table in the order the archiver first meets them; a
// second meeting writes only the reference. Two value classes are built in:
// "NSURL" (key "NS.relative") and "NSError" ("NSDomain", "NSCode", "NSUserInfo").
//
// Example:
//   auto data = ns::KeyedArchiver::archivedDataWithRootObject_requiringSecureCoding_error(file, true, &error);
//   auto back = ns::KeyedUnarchiver::unarchivedObjectOfClass_fromData_error<DXFile>({"DXFile", "DXFolder"}, *data, &error);
#pragma once

#include "Platform/Foundation/Values/Error.hpp"

#include <functional>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

namespace ns {

class KeyedArchiver;
class KeyedUnarchiver;
namespace archive { class Reader; }

// Decoder error codes (NSCocoaErrorDomain).
enum : Integer { NSCoderReadCorruptError = 4864, NSCoderValueNotFoundError = 4865, NSCoderInvalidValueError = 4866 };

// Archivable objects implement this beside ns::Object; their stored class
// name is className(). Decoding goes through a factory registered with
// KeyedUnarchiver::registerClass, usually a constructor taking the decoder.
class Coding {
public:
    virtual ~Coding() = default;
    virtual void encodeWithCoder(KeyedArchiver& coder) const = 0;
};

class KeyedArchiver {
public:
    // Nil and an NSCoderInvalidValueError when an object of the graph cannot
    // be archived. Archives are always decoded securely, whatever the flag.
    static std::optional<Data> archivedDataWithRootObject_requiringSecureCoding_error(const Id& root, bool requiringSecureCoding,
                                                                                      ErrorPtr* error);
    // The same bytes handed to `sink` a piece at a time: a long text of the
    // graph is made UTF-8 as it is written and never held whole. False when
    // an object cannot be archived (`error` set, nothing written) or when the
    // sink answers false (it knows why; `error` is left alone).
    using ByteSink = std::function<bool(const std::uint8_t* bytes, std::size_t length)>;
    static bool archiveRootObject_toSink_error(const Id& root, const ByteSink& sink, ErrorPtr* error);

    // Writing the same key twice keeps the last value.
    void encodeObject_forKey(const Id& value, const String& key);
    void encodeBool_forKey(bool value, const String& key) { encodeObject_forKey(Id(value), key); }
    void encodeInteger_forKey(Integer value, const String& key) { encodeObject_forKey(Id(value), key); }
    void encodeDouble_forKey(double value, const String& key) { encodeObject_forKey(Id(value), key); }
    // As encodeObject_forKey with a string, or an array of integers, written
    // straight from the caller's own: a document's text or its runs are not
    // copied into values first. They decode as any string or array does.
    // The string is read when the archive is written, so it must stay as it
    // is until then (an object's own string does: the archiver keeps every
    // object of the graph alive while it works).
    void encodeString_forKey(const String& value, const String& key);
    void encodeIntegers_forKey(std::span<const Integer> values, const String& key);

private:
    struct Field {
        String key;
        std::vector<std::uint8_t> bytes;  // the value, or the head of a string written from `text`
        const String* text = nullptr;
        std::size_t textBytes = 0;  // the length of `text` in UTF-8
    };
    struct ObjectRecord {
        std::size_t classIndex = 0;
        std::vector<Field> fields;
    };
    KeyedArchiver() = default;
    bool archiveRoot(const Id& root, ErrorPtr* error);
    void writeValue(const Id& value, std::vector<std::uint8_t>& out);
    void setField(Field field);
    std::size_t indexOfObject(const ObjectPtr& object);
    std::size_t encodedSize() const;
    bool writeTo(const ByteSink& sink) const;

    std::vector<String> classNames_;
    std::vector<ObjectRecord> objects_;
    std::unordered_map<const Object*, std::size_t> objectIndex_;
    // Every object met, so that none goes (and leaves its address to another
    // object made while archiving) before the archive is written.
    std::vector<ObjectPtr> kept_;
    std::vector<std::size_t> current_;  // the objects whose fields are being written
    std::vector<std::uint8_t> root_;
    ErrorPtr failure_;
};

class KeyedUnarchiver {
public:
    using Factory = std::function<ObjectPtr(KeyedUnarchiver&)>;
    // Makes a class decodable under its stored name (a later call replaces the factory).
    static void registerClass(const String& className, Factory factory);
    template <class T> static bool registerClass(const String& className) {
        registerClass(className, [](KeyedUnarchiver& coder) -> ObjectPtr { return std::make_shared<T>(coder); });
        return true;
    }

    // The root value, instantiating only the listed classes (and NSURL and
    // NSError). Nil and an NSCoderReadCorruptError for a truncated or
    // malformed archive, a class not listed or not registered, or a cycle.
    static Id unarchivedObjectOfClasses_fromData_error(const std::vector<String>& classes, const Data& data, ErrorPtr* error);
    // The same, and the root must be an object of type T.
    template <class T>
    static std::shared_ptr<T> unarchivedObjectOfClass_fromData_error(const std::vector<String>& classes, const Data& data,
                                                                     ErrorPtr* error) {
        Id root = unarchivedObjectOfClasses_fromData_error(classes, data, error);
        if (root.isNil()) return nullptr;
        if (auto object = root.objectAs<T>()) return object;
        if (error) *error = wrongRootError();
        return nullptr;
    }

    // Field readers for the factories. A missing key reads as nil / NO / 0.
    bool containsValueForKey(const String& key) const;
    Id decodeObjectForKey(const String& key);
    // Also allows the listed classes below this field; an object of any other
    // class, or a value that is no object, reads as nil.
    Id decodeObjectOfClasses_forKey(const std::vector<String>& classes, const String& key);
    template <class T> std::shared_ptr<T> decodeObjectOfClass_forKey(const String& className, const String& key) {
        return decodeObjectOfClasses_forKey({className}, key).template objectAs<T>();
    }
    // Typed readers: nil when the stored value is of another kind.
    std::optional<String> decodeStringForKey(const String& key);
    std::optional<Data> decodeDataForKey(const String& key);
    std::optional<Date> decodeDateForKey(const String& key);
    std::optional<Array> decodeArrayForKey(const String& key);
    std::optional<Dictionary> decodeDictionaryForKey(const String& key);
    // An array of integers read straight into numbers, as encodeIntegers_forKey
    // writes it (any array of integers reads so): a document's runs are not
    // made into values first. Nil when the stored value is no array or holds
    // anything but integers.
    std::optional<std::vector<Integer>> decodeIntegersForKey(const String& key);
    bool decodeBoolForKey(const String& key);
    Integer decodeIntegerForKey(const String& key);
    double decodeDoubleForKey(const String& key);

private:
    struct ObjectEntry {
        std::size_t classIndex = 0;
        std::map<String, std::size_t> fields;  // key -> offset of the value
    };
    explicit KeyedUnarchiver(const Data& data) : data_(data) {}
    static ErrorPtr wrongRootError();
    ErrorPtr parse();
    Id decodeValueAt(std::size_t offset);
    Id readValue(archive::Reader& reader);
    Id decodeObject(std::size_t index);
    const std::size_t* fieldOffset(const String& key) const;
    void failWith(const String& message);

    const Data& data_;
    std::vector<String> classNames_;
    std::vector<ObjectEntry> objects_;
    std::size_t rootOffset_ = 0;
    std::vector<ObjectPtr> decoded_;
    std::vector<char> inProgress_;
    std::vector<std::vector<String>> allowed_;  // one list per nesting of decodeObjectOfClasses
    std::vector<std::size_t> current_;         // the objects whose factories are running
    std::size_t depth_ = 0;
    ErrorPtr failure_;
};

}  // namespace ns
