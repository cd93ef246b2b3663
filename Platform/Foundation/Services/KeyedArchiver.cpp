/*
 * Turns a graph of values into keyed archive bytes in two passes. The first walks the graph from
 * the root: plain values are encoded into the buffer at hand, while an object gets a record in a
 * table on first meeting and is referred to by its index there. current_ is the stack of objects
 * being encoded, and the encode calls file their fields under its top. The second pass, writeTo,
 * only reads these tables and feeds a sink. The first failure is kept while the walk runs on, so
 * writeTo may start only after archiveRoot has returned true.
 */
#include "Platform/Foundation/Services/KeyedArchiver.hpp"

#include "Platform/Foundation/Services/ArchiveBytes.hpp"
#include "Platform/Foundation/Values/Format.hpp"
#include "Platform/Foundation/Services/URL.hpp"
#include "Platform/Foundation/Text/UTF8.hpp"

#include <algorithm>

namespace ns {

using archive::Tag;

namespace {

ErrorPtr invalidValue(const String& message) {
    return Error::errorWithDomain_code_message(NSCocoaErrorDomain, NSCoderInvalidValueError, message);
}

}  // namespace

bool KeyedArchiver::archiveRoot(const Id& root, ErrorPtr* error) {
    writeValue(root, root_);
    if (!failure_) return true;
    if (error) *error = failure_;
    return false;
}

std::optional<Data> KeyedArchiver::archivedDataWithRootObject_requiringSecureCoding_error(const Id& root, bool,
                                                                                          ErrorPtr* error) {
    KeyedArchiver archiver;
    if (!archiver.archiveRoot(root, error)) return std::nullopt;
    // Sized once, so that a long text is not copied into fresh room each
    // time the archive outgrows it.
    std::vector<std::uint8_t> out;
    out.reserve(archiver.encodedSize());
    // This sink accepts every piece, so the result of writeTo needs no check.
    archiver.writeTo([&out](const std::uint8_t* bytes, std::size_t length) {
        out.insert(out.end(), bytes, bytes + length);
        return true;
    });
    return Data(std::move(out));
}

bool KeyedArchiver::archiveRootObject_toSink_error(const Id& root, const ByteSink& sink, ErrorPtr* error) {
    KeyedArchiver archiver;
    // The order matters: when the graph cannot be archived, the sink is not called at all.
    return archiver.archiveRoot(root, error) && archiver.writeTo(sink);
}

void KeyedArchiver::encodeObject_forKey(const Id& value, const String& key) {
    if (current_.empty()) return;  // only factories' encodeWithCoder calls reach here
    // The value is built in a local field and filed only afterwards. writeValue may meet new
    // objects and grow objects_, which would leave a reference taken into the current record
    // dangling.
    Field field{key, {}};
    writeValue(value, field.bytes);
    setField(std::move(field));
}

void KeyedArchiver::encodeString_forKey(const String& value, const String& key) {
    if (current_.empty()) return;
    // Only the tag and the byte length are encoded now; the field keeps a pointer to the caller's
    // string for writeTo. The length goes out ahead of the text, so the string must still have the
    // same content by then.
    Field field{key, {}, &value, utf8::encodedLength(value.utf16())};
    archive::writeTag(field.bytes, Tag::String);
    archive::writeVarint(field.bytes, field.textBytes);
    setField(std::move(field));
}

void KeyedArchiver::encodeIntegers_forKey(std::span<const Integer> values, const String& key) {
    if (current_.empty()) return;
    Field field{key, {}};
    // Gives the same bytes as an array of signed values in writeValue. For {5, -3} these are 09
    // 02, then 03 0A and 03 05: the tag and count, then each integer's tag and its zigzag form (5
    // becomes 10, -3 becomes 5).
    archive::writeTag(field.bytes, Tag::Array);
    archive::writeVarint(field.bytes, values.size());
    for (const Integer value : values) {
        archive::writeTag(field.bytes, Tag::Signed);
        archive::writeVarint(field.bytes, archive::zigzag(value));
    }
    setField(std::move(field));
}

// Files the field under the innermost object being encoded, so current_ must not be empty. A
// repeated key overwrites the earlier field where it stands, keeping the position of its first
// writing.
void KeyedArchiver::setField(Field field) {
    auto& fields = objects_[current_.back()].fields;
    auto same = std::find_if(fields.begin(), fields.end(), [&](const Field& known) { return known.key == field.key; });
    if (same != fields.end()) *same = std::move(field);
    else fields.push_back(std::move(field));
}

void KeyedArchiver::writeValue(const Id& value, std::vector<std::uint8_t>& out) {
    using archive::writeTag;
    switch (value.kind()) {
    case Id::Kind::Nil: writeTag(out, Tag::Nil); break;
    case Id::Kind::Bool: writeTag(out, value.boolValue() ? Tag::True : Tag::False); break;
    case Id::Kind::Int64:
        writeTag(out, Tag::Signed);
        archive::writeVarint(out, archive::zigzag(value.integerValue()));
        break;
    case Id::Kind::UInt64:
        writeTag(out, Tag::Unsigned);
        archive::writeVarint(out, value.unsignedIntegerValue());
        break;
    case Id::Kind::Double:
        writeTag(out, Tag::Double);
        archive::writeDouble(out, value.doubleValue());
        break;
    case Id::Kind::String:
        writeTag(out, Tag::String);
        archive::writeString(out, *value.string());
        break;
    case Id::Kind::Data:
        writeTag(out, Tag::Data);
        archive::writeVarint(out, value.data()->vector().size());
        out.insert(out.end(), value.data()->vector().begin(), value.data()->vector().end());
        break;
    case Id::Kind::Date:
        writeTag(out, Tag::Date);
        archive::writeDouble(out, value.date()->timeIntervalSinceReferenceDate());
        break;
    case Id::Kind::Array:
        writeTag(out, Tag::Array);
        archive::writeVarint(out, value.array()->size());
        for (const Id& item : *value.array()) writeValue(item, out);
        break;
    case Id::Kind::Dictionary:
        writeTag(out, Tag::Dictionary);
        archive::writeVarint(out, value.dictionary()->size());
        for (const auto& [key, item] : *value.dictionary()) {
            archive::writeString(out, key);
            writeValue(item, out);
        }
        break;
    case Id::Kind::Object:
        writeTag(out, Tag::Object);
        // The object's fields go into its own record, not into `out`, so however deep the graph
        // below it, only the tag and the index appear here.
        archive::writeVarint(out, indexOfObject(value.object()));
        break;
    }
}

std::size_t KeyedArchiver::indexOfObject(const ObjectPtr& object) {
    if (auto known = objectIndex_.find(object.get()); known != objectIndex_.end()) {
        // A known object that is still on the stack is being reached from inside itself. If A
        // holds B and B holds A, the stack is {0, 1} when A (0) comes up again, which is a cycle.
        // If A merely holds B twice, B has left the stack by the second meeting and only its index
        // is reused.
        if (std::find(current_.begin(), current_.end(), known->second) != current_.end() && !failure_) {
            failure_ = invalidValue(stringWithFormat("An object of class %@ contains itself; cycles cannot be archived.",
                                                     object->className()));
        }
        return known->second;
    }
    const String className = object->className();
    auto named = std::find(classNames_.begin(), classNames_.end(), className);
    // Taken before the push, which may invalidate the iterator. For a new name it equals the
    // table's size, the very slot that push_back fills.
    const std::size_t classIndex = static_cast<std::size_t>(named - classNames_.begin());
    if (named == classNames_.end()) classNames_.push_back(className);

    const std::size_t index = objects_.size();
    objects_.push_back({classIndex, {}});
    // The index is recorded before any field is encoded. Without that, an object that leads back
    // to itself would not be recognised and the recursion would have no end.
    objectIndex_[object.get()] = index;
    kept_.push_back(object);
    current_.push_back(index);
    if (auto url = std::dynamic_pointer_cast<const URL>(object)) {
        encodeObject_forKey(Id(url->absoluteString()), "NS.relative");
    } else if (auto error = std::dynamic_pointer_cast<const Error>(object)) {
        encodeObject_forKey(Id(error->domain()), "NSDomain");
        encodeObject_forKey(Id(error->code()), "NSCode");
        encodeObject_forKey(Id(error->userInfo()), "NSUserInfo");
    } else if (auto coding = dynamic_cast<const Coding*>(object.get())) {
        coding->encodeWithCoder(*this);
    } else if (!failure_) {
        failure_ = invalidValue(stringWithFormat("Objects of class %@ cannot be archived.", className));
    }
    current_.pop_back();
    return index;
}

std::size_t KeyedArchiver::encodedSize() const {
    // A name takes at most 3 bytes a unit, a varint at most 10.
    auto nameBytes = [](const String& name) { return 3 * static_cast<std::size_t>(name.length()) + 10; };
    // An upper bound rather than the exact size: the magic, the version byte, one varint for each
    // of the two table counts, and the root. The 20 added for a record covers its class index and
    // its field count.
    std::size_t size = archive::kMagic.size() + 1 + 10 + 10 + root_.size();
    for (const String& name : classNames_) size += nameBytes(name);
    for (const ObjectRecord& record : objects_) {
        size += 20;
        for (const Field& field : record.fields) size += nameBytes(field.key) + field.bytes.size() + field.textBytes;
    }
    return size;
}

bool KeyedArchiver::writeTo(const ByteSink& sink) const {
    // Small parts gather in a buffer; a string field's text goes out in
    // pieces of its own after the buffer.
    constexpr std::size_t kFlushAt = 64 * 1024;
    std::vector<std::uint8_t> out;
    // An empty buffer counts as written without calling the sink, so the sink gets no empty piece
    // from here.
    auto flush = [&] {
        if (out.empty()) return true;
        const bool written = sink(out.data(), out.size());
        out.clear();
        return written;
    };
    out.insert(out.end(), archive::kMagic.begin(), archive::kMagic.end());
    out.push_back(archive::kVersion);
    archive::writeVarint(out, classNames_.size());
    for (const String& name : classNames_) archive::writeString(out, name);
    archive::writeVarint(out, objects_.size());
    for (const ObjectRecord& record : objects_) {
        archive::writeVarint(out, record.classIndex);
        archive::writeVarint(out, record.fields.size());
        for (const Field& field : record.fields) {
            archive::writeString(out, field.key);
            out.insert(out.end(), field.bytes.begin(), field.bytes.end());
            if (field.text) {
                // The buffer ends with this string's tag and length, which must reach the sink
                // before the text that follows directly.
                if (!flush()) return false;
                const bool written = utf8::writePieces(field.text->utf16(), [&sink](const char* bytes, std::size_t length) {
                    return sink(reinterpret_cast<const std::uint8_t*>(bytes), length);
                });
                if (!written) return false;
            }
            // Looked at only between fields, so one large field can take the buffer well past the
            // limit.
            if (out.size() >= kFlushAt && !flush()) return false;
        }
    }
    out.insert(out.end(), root_.begin(), root_.end());
    return flush();
}

}  // namespace ns
