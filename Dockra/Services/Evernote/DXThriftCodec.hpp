// The Thrift binary protocol, as far as the note service's calls need it:
// messages (call, reply, exception), structs with fields by id and type,
// strings, binary, lists, bool, i16, i32, i64. The reader never reads past
// its input: every length and count is checked against the bytes left,
// nesting is bounded, and the first fault stops it with a reason.
//
// Example:
//   DXThriftWriter out;
//   out.writeMessageBegin("getNote", DXThriftMessageType::Call, 0);
//   out.writeFieldBegin(DXThriftType::String, 1); out.writeString(token);
//   out.writeFieldStop();
//   …
//   DXThriftReader in(body);
//   auto message = in.readMessageBegin();
//   while (auto field = in.readFieldBegin()) { switch (field->id) { … default: in.skip(field->type); } }
//   if (in.failed()) … in.reason() …
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

enum class DXThriftType : std::uint8_t {
    Stop = 0,
    Bool = 2,
    Byte = 3,
    Double = 4,
    I16 = 6,
    I32 = 8,
    I64 = 10,
    String = 11,  // also binary
    Struct = 12,
    Map = 13,
    Set = 14,
    List = 15,
};

enum class DXThriftMessageType : std::uint8_t { Call = 1, Reply = 2, Exception = 3, Oneway = 4 };

class DXThriftWriter {
public:
    void writeMessageBegin(std::string_view name, DXThriftMessageType type, std::int32_t sequenceId);
    void writeFieldBegin(DXThriftType type, std::int16_t id);
    void writeFieldStop() { writeByte(0); }
    void writeListBegin(DXThriftType elementType, std::int32_t count);
    void writeBool(bool value) { writeByte(value ? 1 : 0); }
    void writeByte(std::uint8_t value) { bytes_.push_back(static_cast<char>(value)); }
    void writeI16(std::int16_t value);
    void writeI32(std::int32_t value);
    void writeI64(std::int64_t value);
    void writeString(std::string_view value);  // also binary

    // Field helpers: the field header and its value.
    void stringField(std::int16_t id, std::string_view value);
    void i32Field(std::int16_t id, std::int32_t value);
    void i64Field(std::int16_t id, std::int64_t value);
    void boolField(std::int16_t id, bool value);

    const std::string& bytes() const { return bytes_; }
    std::string take() { return std::move(bytes_); }

private:
    std::string bytes_;
};

struct DXThriftMessage {
    std::string name;
    DXThriftMessageType type = DXThriftMessageType::Reply;
    std::int32_t sequenceId = 0;
};

struct DXThriftField {
    DXThriftType type = DXThriftType::Stop;
    std::int16_t id = 0;
};

class DXThriftReader {
public:
    // Structs and containers nest at most this deep; the note service's
    // records are a few levels, and a bound keeps a hostile reply from
    // running the skip recursion off the stack.
    static constexpr int cMaximumDepth = 32;

    explicit DXThriftReader(std::string_view input) : input_(input) {}

    std::optional<DXThriftMessage> readMessageBegin();
    // The next field of the struct being read; nil at its stop byte or on a fault.
    std::optional<DXThriftField> readFieldBegin();
    // Element type and count; nil on a fault (a count past what the bytes left can hold included).
    std::optional<std::pair<DXThriftType, std::int32_t>> readListBegin();
    bool readBool();
    std::uint8_t readByte();
    std::int16_t readI16();
    std::int32_t readI32();
    std::int64_t readI64();
    std::string readString();
    // Skips a value of any type (unknown fields).
    void skip(DXThriftType type);

    // Struct nesting for the callers that read nested records: false (and a fault) past cMaximumDepth.
    bool enterStruct();
    void leaveStruct() { --depth_; }

    // A field whose type is not the one its id must have: a fault.
    void expectType(const DXThriftField& field, DXThriftType type);

    bool failed() const { return !reason_.empty(); }
    const std::string& reason() const { return reason_; }
    void fail(std::string reason) {
        if (reason_.empty()) reason_ = std::move(reason);
    }
    std::size_t remaining() const { return input_.size() - offset_; }

private:
    bool take(std::size_t count, const char** bytes);
    void skipValue(DXThriftType type, int depth);

    std::string_view input_;
    std::size_t offset_ = 0;
    int depth_ = 0;
    std::string reason_;
};
