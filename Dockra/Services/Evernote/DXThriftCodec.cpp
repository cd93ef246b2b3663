// The Thrift binary protocol: big-endian integers, length-prefixed strings,
// and the strict message header (version 1).
#include "Dockra/Services/Evernote/DXThriftCodec.hpp"

namespace {

// The first four bytes of a message hold this version in the upper half and the message type in
// the lowest byte, so a call starts with 80 01 00 01.
constexpr std::uint32_t cVersion1 = 0x80010000u;
constexpr std::uint32_t cVersionMask = 0xffff0000u;

// Smallest encoded size of one element: a count that needs more bytes than are left is a lie.
std::size_t minimumSize(DXThriftType type) {
    // A struct needs at least its stop byte, a string its four-byte length, a list or set its type
    // byte and count. No result may be 0, because readListBegin divides by it.
    switch (type) {
    case DXThriftType::Bool:
    case DXThriftType::Byte:
    case DXThriftType::Struct: return 1;
    case DXThriftType::I16: return 2;
    case DXThriftType::I32:
    case DXThriftType::String: return 4;
    case DXThriftType::I64:
    case DXThriftType::Double: return 8;
    case DXThriftType::List:
    case DXThriftType::Set: return 5;
    case DXThriftType::Map: return 4;
    default: return 1;
    }
}

// Stop and the unassigned numbers, such as 1 or 5, are refused. Callers check raw bytes here
// before they use them as a type.
bool isKnownType(std::uint8_t type) {
    switch (static_cast<DXThriftType>(type)) {
    case DXThriftType::Bool: case DXThriftType::Byte: case DXThriftType::Double: case DXThriftType::I16: case DXThriftType::I32:
    case DXThriftType::I64: case DXThriftType::String: case DXThriftType::Struct: case DXThriftType::Map: case DXThriftType::Set:
    case DXThriftType::List: return true;
    default: return false;
    }
}

}  // namespace

// ---- writer ------------------------------------------------------------------------------------

void DXThriftWriter::writeMessageBegin(std::string_view name, DXThriftMessageType type, std::int32_t sequenceId) {
    writeI32(static_cast<std::int32_t>(cVersion1 | static_cast<std::uint32_t>(type)));
    writeString(name);
    writeI32(sequenceId);
}

// The header takes three bytes, so a string field with id 1 starts 0b 00 01. A value of exactly
// that type must follow, since nothing here checks it.
void DXThriftWriter::writeFieldBegin(DXThriftType type, std::int16_t id) {
    writeByte(static_cast<std::uint8_t>(type));
    writeI16(id);
}

// The caller must write exactly this many elements afterwards, each without a field header.
void DXThriftWriter::writeListBegin(DXThriftType elementType, std::int32_t count) {
    writeByte(static_cast<std::uint8_t>(elementType));
    writeI32(count);
}

void DXThriftWriter::writeI16(std::int16_t value) {
    const auto v = static_cast<std::uint16_t>(value);
    writeByte(static_cast<std::uint8_t>(v >> 8));
    writeByte(static_cast<std::uint8_t>(v));
}

void DXThriftWriter::writeI32(std::int32_t value) {
    const auto v = static_cast<std::uint32_t>(value);
    // Takes the highest byte first: 258 becomes 00 00 01 02. Shifting the unsigned copy keeps
    // negative values well defined.
    for (int shift = 24; shift >= 0; shift -= 8) writeByte(static_cast<std::uint8_t>(v >> shift));
}

void DXThriftWriter::writeI64(std::int64_t value) {
    const auto v = static_cast<std::uint64_t>(value);
    for (int shift = 56; shift >= 0; shift -= 8) writeByte(static_cast<std::uint8_t>(v >> shift));
}

void DXThriftWriter::writeString(std::string_view value) {
    // The prefix counts bytes, not characters. Appending by size keeps zero bytes, which binary
    // values may contain.
    writeI32(static_cast<std::int32_t>(value.size()));
    bytes_.append(value.data(), value.size());
}

void DXThriftWriter::stringField(std::int16_t id, std::string_view value) {
    writeFieldBegin(DXThriftType::String, id);
    writeString(value);
}

void DXThriftWriter::i32Field(std::int16_t id, std::int32_t value) {
    writeFieldBegin(DXThriftType::I32, id);
    writeI32(value);
}

void DXThriftWriter::i64Field(std::int16_t id, std::int64_t value) {
    writeFieldBegin(DXThriftType::I64, id);
    writeI64(value);
}

void DXThriftWriter::boolField(std::int16_t id, bool value) {
    writeFieldBegin(DXThriftType::Bool, id);
    writeBool(value);
}

// ---- reader ------------------------------------------------------------------------------------

bool DXThriftReader::take(std::size_t count, const char** bytes) {
    // All reading goes through this method, so one fault stops everything after it: the offset
    // stays put and the callers return 0. The pointer handed out points into the input, which has
    // to outlive the reader.
    if (failed()) return false;
    // Comparing with the bytes left, instead of adding count to the offset, cannot overflow, and
    // it keeps the offset from passing the input's size.
    if (count > remaining()) {
        fail("the reply ends early");
        return false;
    }
    *bytes = input_.data() + offset_;
    offset_ += count;
    return true;
}

std::uint8_t DXThriftReader::readByte() {
    const char* bytes = nullptr;
    return take(1, &bytes) ? static_cast<std::uint8_t>(bytes[0]) : 0;
}

bool DXThriftReader::readBool() { return readByte() != 0; }

std::int16_t DXThriftReader::readI16() {
    const char* b = nullptr;
    if (!take(2, &b)) return 0;
    // Without the casts to unsigned, a byte from 80 upwards could be sign-extended where char is
    // signed and spoil the upper half: 00 80 has to give 128.
    return static_cast<std::int16_t>((static_cast<std::uint8_t>(b[0]) << 8) | static_cast<std::uint8_t>(b[1]));
}

std::int32_t DXThriftReader::readI32() {
    const char* b = nullptr;
    if (!take(4, &b)) return 0;
    std::uint32_t v = 0;
    // Each step moves the earlier bytes up by eight bits: 00 00 01 02 gives 0, 0, 1 and then 258.
    for (int i = 0; i < 4; ++i) v = (v << 8) | static_cast<std::uint8_t>(b[i]);
    return static_cast<std::int32_t>(v);
}

std::int64_t DXThriftReader::readI64() {
    const char* b = nullptr;
    if (!take(8, &b)) return 0;
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v = (v << 8) | static_cast<std::uint8_t>(b[i]);
    return static_cast<std::int64_t>(v);
}

std::string DXThriftReader::readString() {
    const std::int32_t length = readI32();
    if (failed()) return {};
    if (length < 0 || static_cast<std::size_t>(length) > remaining()) {
        fail("a string's length goes past the reply");
        return {};
    }
    const char* bytes = nullptr;
    // The result needs no check, because the length was compared with the remaining bytes just
    // above.
    take(static_cast<std::size_t>(length), &bytes);
    return std::string(bytes, static_cast<std::size_t>(length));
}

std::optional<DXThriftMessage> DXThriftReader::readMessageBegin() {
    const auto header = static_cast<std::uint32_t>(readI32());
    if (failed()) return std::nullopt;
    if ((header & cVersionMask) != cVersion1) {
        fail("the reply is no Thrift message of version 1");
        return std::nullopt;
    }
    DXThriftMessage message;
    const auto type = static_cast<std::uint8_t>(header & 0xff);
    if (type < 1 || type > 4) {
        fail("the reply has an unknown message type");
        return std::nullopt;
    }
    message.type = static_cast<DXThriftMessageType>(type);
    message.name = readString();
    message.sequenceId = readI32();
    // One check covers both reads, since a fault in the name also makes the sequence id read fail.
    // On success the reader stands at the first field of the message's struct.
    if (failed()) return std::nullopt;
    return message;
}

std::optional<DXThriftField> DXThriftReader::readFieldBegin() {
    const std::uint8_t type = readByte();
    // A stop byte has no id after it, so reading ends here. Nil means either the end or a fault,
    // and only failed() tells them apart.
    if (failed() || type == 0) return std::nullopt;
    if (!isKnownType(type)) {
        fail("a field has an unknown type");
        return std::nullopt;
    }
    DXThriftField field{static_cast<DXThriftType>(type), readI16()};
    if (failed()) return std::nullopt;
    return field;
}

std::optional<std::pair<DXThriftType, std::int32_t>> DXThriftReader::readListBegin() {
    const std::uint8_t type = readByte();
    const std::int32_t count = readI32();
    if (failed()) return std::nullopt;
    if (!isKnownType(type)) {
        fail("a list has an unknown element type");
        return std::nullopt;
    }
    const auto element = static_cast<DXThriftType>(type);
    // Dividing avoids an overflow that multiplying the count could cause. With 20 bytes left, a
    // list of I64 may claim 2 elements but not 3, which also bounds the loops and vectors built
    // from the count.
    if (count < 0 || static_cast<std::size_t>(count) > remaining() / minimumSize(element)) {
        fail("a list's count goes past the reply");
        return std::nullopt;
    }
    return std::make_pair(element, count);
}

bool DXThriftReader::enterStruct() {
    // The 32nd level is still accepted and the 33rd is a fault.
    if (++depth_ > cMaximumDepth) {
        fail("the reply nests too deep");
        return false;
    }
    return true;
}

void DXThriftReader::expectType(const DXThriftField& field, DXThriftType type) {
    // Only records the fault and consumes nothing; the caller carries on, and its next reads
    // return empty values.
    if (field.type != type) fail("field " + std::to_string(field.id) + " has the wrong type");
}

// Starting from the open struct levels makes records and skipped values share one nesting limit.
void DXThriftReader::skip(DXThriftType type) { skipValue(type, depth_); }

void DXThriftReader::skipValue(DXThriftType type, int depth) {
    if (failed()) return;
    if (depth >= cMaximumDepth) return fail("the reply nests too deep");
    switch (type) {
    case DXThriftType::Bool:
    case DXThriftType::Byte: readByte(); return;
    case DXThriftType::I16: readI16(); return;
    case DXThriftType::I32: readI32(); return;
    case DXThriftType::I64:
    case DXThriftType::Double: readI64(); return;
    case DXThriftType::String: {
        const std::int32_t length = readI32();
        const char* bytes = nullptr;
        // Steps over the text without copying it. If take fails, its own reason stays, because
        // fail keeps the first one; the text given here is used for negative lengths.
        if (!failed() && (length < 0 || !take(static_cast<std::size_t>(length), &bytes))) fail("a string's length goes past the reply");
        return;
    }
    case DXThriftType::Struct:
        while (auto field = readFieldBegin()) skipValue(field->type, depth + 1);
        return;
    case DXThriftType::List:
    case DXThriftType::Set: {
        auto list = readListBegin();
        if (!list) return;
        for (std::int32_t i = 0; i < list->second && !failed(); ++i) skipValue(list->first, depth + 1);
        return;
    }
    case DXThriftType::Map: {
        const std::uint8_t keyType = readByte();
        const std::uint8_t valueType = readByte();
        const std::int32_t count = readI32();
        if (failed()) return;
        if (!isKnownType(keyType) || !isKnownType(valueType)) return fail("a map has an unknown type");
        // Every key and every value takes at least one byte, so with 10 bytes left a count of 6
        // cannot be true.
        if (count < 0 || static_cast<std::size_t>(count) > remaining() / 2) return fail("a map's count goes past the reply");
        for (std::int32_t i = 0; i < count && !failed(); ++i) {
            skipValue(static_cast<DXThriftType>(keyType), depth + 1);
            skipValue(static_cast<DXThriftType>(valueType), depth + 1);
        }
        return;
    }
    default: fail("a value has an unknown type");
    }
}
