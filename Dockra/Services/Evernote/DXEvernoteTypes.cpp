// Reading and writing the note service's records field by field.
#include "Dockra/Services/Evernote/DXEvernoteTypes.hpp"

namespace {

using T = DXThriftType;

// The readInto overloads share one pattern: expectType checks the wire type against the field id,
// then the value is read. A wrong type only records a fault. The read that follows then consumes
// nothing and yields an empty or zero value, so the optional ends up set even though the data is
// bad. Whoever uses a record must therefore check the reader's failed() first.
void readInto(DXThriftReader& in, const DXThriftField& field, std::optional<std::string>& value) {
    in.expectType(field, T::String);
    value = in.readString();
}
void readInto(DXThriftReader& in, const DXThriftField& field, std::optional<std::int32_t>& value) {
    in.expectType(field, T::I32);
    value = in.readI32();
}
void readInto(DXThriftReader& in, const DXThriftField& field, std::optional<std::int64_t>& value) {
    in.expectType(field, T::I64);
    value = in.readI64();
}
void readInto(DXThriftReader& in, const DXThriftField& field, std::optional<bool>& value) {
    in.expectType(field, T::Bool);
    value = in.readBool();
}

// Reads the fields of one struct, handing each to `onField`, which answers
// false for an id it does not know (then skipped).
template <typename OnField>
void readStruct(DXThriftReader& in, OnField onField) {
    // enterStruct counts this level against the reader's nesting limit, and leaveStruct gives it
    // back at the end. On the early return nothing is given back, but the reader has already
    // failed and reads nothing more.
    if (!in.enterStruct()) return;
    while (auto field = in.readFieldBegin()) {
        // The value of an unknown field has to be consumed here, or the next readFieldBegin would
        // take its bytes for a field header. For the same reason a handler that answers true must
        // have read exactly its field's value.
        if (!onField(*field)) in.skip(field->type);
        if (in.failed()) break;
    }
    in.leaveStruct();
}

// Reads a list field whose elements are parsed by readOne. On a fault it returns what it has so
// far: if the second of three elements is broken, the result holds two, the second one incomplete.
// The fault stays in the reader.
template <typename Value, typename ReadOne>
std::vector<Value> readList(DXThriftReader& in, const DXThriftField& field, DXThriftType elementType, ReadOne readOne) {
    std::vector<Value> values;
    in.expectType(field, T::List);
    if (in.failed()) return values;
    auto list = in.readListBegin();
    if (!list) return values;
    // The element type is compared before the count is looked at, so even an empty list must
    // declare the expected type.
    if (list->first != elementType) {
        in.fail("a list has the wrong element type");
        return values;
    }
    for (std::int32_t i = 0; i < list->second && !in.failed(); ++i) values.push_back(readOne(in));
    return values;
}

// Expects the reader just past the struct's field header and leaves it after the stop byte. An id
// that occurs twice keeps the later value, since each read overwrites the member.
DXEvernoteData readData(DXThriftReader& in) {
    DXEvernoteData data;
    readStruct(in, [&](const DXThriftField& field) {
        switch (field.id) {
        case 1: readInto(in, field, data.bodyHash); return true;
        case 2: readInto(in, field, data.size); return true;
        case 3: readInto(in, field, data.body); return true;
        default: return false;
        }
    });
    return data;
}

// Unlike readInto, this leaves the value nil when the type is wrong, because no struct may be
// entered on bytes that hold something else.
void readDataField(DXThriftReader& in, const DXThriftField& field, std::optional<DXEvernoteData>& value) {
    in.expectType(field, T::Struct);
    if (!in.failed()) value = readData(in);
}

// Nil writes nothing at all, while a set but empty string is still sent, as a field of length 0.
// The writers for numbers and bools below treat 0 and false the same way: set means sent.
void writeString(DXThriftWriter& out, std::int16_t id, const std::optional<std::string>& value) {
    if (value) out.stringField(id, *value);
}
void writeI32(DXThriftWriter& out, std::int16_t id, const std::optional<std::int32_t>& value) {
    if (value) out.i32Field(id, *value);
}
void writeI64(DXThriftWriter& out, std::int16_t id, const std::optional<std::int64_t>& value) {
    if (value) out.i64Field(id, *value);
}
void writeBool(DXThriftWriter& out, std::int16_t id, const std::optional<bool>& value) {
    if (value) out.boolField(id, *value);
}

// The nested struct needs its own stop byte, separate from the one that closes the record around
// it. A set record with no members still takes four bytes: the three-byte field header and the
// stop.
void writeData(DXThriftWriter& out, std::int16_t id, const std::optional<DXEvernoteData>& data) {
    if (!data) return;
    out.writeFieldBegin(T::Struct, id);
    writeString(out, 1, data->bodyHash);
    writeI32(out, 2, data->size);
    writeString(out, 3, data->body);
    out.writeFieldStop();
}

}  // namespace

namespace DXEvernoteTypes {

// Writes only the struct's fields and its stop byte. The caller has to write the field or list
// header first, as writeNote does for its resources.
void writeResource(DXThriftWriter& out, const DXEvernoteResource& resource) {
    writeString(out, 1, resource.guid);
    writeString(out, 2, resource.noteGuid);
    writeData(out, 3, resource.data);
    writeString(out, 4, resource.mime);
    writeData(out, 9, resource.recognition);
    writeData(out, 13, resource.alternateData);
    out.writeFieldStop();
}

void writeNote(DXThriftWriter& out, const DXEvernoteNote& note) {
    writeString(out, 1, note.guid);
    writeString(out, 2, note.title);
    writeString(out, 3, note.content);
    writeI32(out, 5, note.contentLength);
    writeI64(out, 6, note.created);
    writeI64(out, 7, note.updated);
    writeI64(out, 8, note.deleted);
    writeBool(out, 9, note.active);
    writeI32(out, 10, note.updateSequenceNum);
    writeString(out, 11, note.notebookGuid);
    // A set but empty vector is sent as a list with count 0, whereas nil leaves the field out.
    // List elements carry no headers of their own; each one ends at the stop byte that
    // writeResource adds.
    if (note.resources) {
        out.writeFieldBegin(T::List, 13);
        out.writeListBegin(T::Struct, static_cast<std::int32_t>(note.resources->size()));
        for (const DXEvernoteResource& resource : *note.resources) writeResource(out, resource);
    }
    out.writeFieldStop();
}

void writeNotebook(DXThriftWriter& out, const DXEvernoteNotebook& notebook) {
    writeString(out, 1, notebook.guid);
    writeString(out, 2, notebook.name);
    writeI32(out, 5, notebook.updateSequenceNum);
    writeBool(out, 6, notebook.defaultNotebook);
    out.writeFieldStop();
}

void writeNoteFilter(DXThriftWriter& out, const DXEvernoteNoteFilter& filter) {
    writeI32(out, 1, filter.order);
    writeBool(out, 2, filter.ascending);
    writeString(out, 4, filter.notebookGuid);
    writeBool(out, 7, filter.inactive);
    out.writeFieldStop();
}

// Each readDataField here opens one more nesting level. Read from a note list, the levels are list
// 1, note 2, resource 3 and data 4, well below the reader's limit of 32.
DXEvernoteResource readResource(DXThriftReader& in) {
    DXEvernoteResource resource;
    readStruct(in, [&](const DXThriftField& field) {
        switch (field.id) {
        case 1: readInto(in, field, resource.guid); return true;
        case 2: readInto(in, field, resource.noteGuid); return true;
        case 3: readDataField(in, field, resource.data); return true;
        case 4: readInto(in, field, resource.mime); return true;
        case 9: readDataField(in, field, resource.recognition); return true;
        case 13: readDataField(in, field, resource.alternateData); return true;
        default: return false;
        }
    });
    return resource;
}

DXEvernoteNote readNote(DXThriftReader& in) {
    DXEvernoteNote note;
    readStruct(in, [&](const DXThriftField& field) {
        switch (field.id) {
        case 1: readInto(in, field, note.guid); return true;
        case 2: readInto(in, field, note.title); return true;
        case 3: readInto(in, field, note.content); return true;
        case 5: readInto(in, field, note.contentLength); return true;
        case 6: readInto(in, field, note.created); return true;
        case 7: readInto(in, field, note.updated); return true;
        case 8: readInto(in, field, note.deleted); return true;
        case 9: readInto(in, field, note.active); return true;
        case 10: readInto(in, field, note.updateSequenceNum); return true;
        case 11: readInto(in, field, note.notebookGuid); return true;
        // The optional is set whenever this field occurs, also for an empty list or one cut short
        // by a fault; nil means the note came without the field.
        case 13: note.resources = readList<DXEvernoteResource>(in, field, T::Struct, readResource); return true;
        default: return false;
        }
    });
    return note;
}

DXEvernoteNotebook readNotebook(DXThriftReader& in) {
    DXEvernoteNotebook notebook;
    readStruct(in, [&](const DXThriftField& field) {
        switch (field.id) {
        case 1: readInto(in, field, notebook.guid); return true;
        case 2: readInto(in, field, notebook.name); return true;
        case 5: readInto(in, field, notebook.updateSequenceNum); return true;
        case 6: readInto(in, field, notebook.defaultNotebook); return true;
        default: return false;
        }
    });
    return notebook;
}

DXEvernoteNoteList readNoteList(DXThriftReader& in) {
    DXEvernoteNoteList list;
    readStruct(in, [&](const DXThriftField& field) {
        // The list's counters are plain integers, so they pass through this optional to reuse
        // readInto and its type check. A counter missing from the reply keeps its default of 0.
        std::optional<std::int32_t> number;
        switch (field.id) {
        case 1: readInto(in, field, number); list.startIndex = number.value_or(0); return true;
        case 2: readInto(in, field, number); list.totalNotes = number.value_or(0); return true;
        case 3: list.notes = readList<DXEvernoteNote>(in, field, T::Struct, readNote); return true;
        default: return false;
        }
    });
    return list;
}

// The kind comes from the caller, not from the bytes, and it decides what an id means: field 1 is
// a string for NotFound but an error code for User and System, whose text is in field 2. A wrong
// kind therefore shows up as a type fault on field 1.
DXEvernoteException readException(DXThriftReader& in, DXEvernoteException::Kind kind) {
    DXEvernoteException exception;
    exception.kind = kind;
    using Kind = DXEvernoteException::Kind;
    readStruct(in, [&](const DXThriftField& field) {
        std::optional<std::int32_t> number;
        std::optional<std::string> text;
        if (kind != Kind::NotFound && field.id == 1) {
            readInto(in, field, number);
            exception.errorCode = number.value_or(0);
            return true;
        }
        if ((kind == Kind::NotFound && field.id == 1) || (kind != Kind::NotFound && field.id == 2)) {
            readInto(in, field, text);
            exception.text = text.value_or("");
            return true;
        }
        // Only System exceptions have this field; for the other kinds id 3 falls through to false
        // and is skipped.
        if (kind == Kind::System && field.id == 3) {
            readInto(in, field, exception.rateLimitDuration);
            return true;
        }
        return false;
    });
    return exception;
}

// Adds up the declared sizes, not the lengths of the bodies, and leaves out recognition and
// alternate data. Resources without a size count as 0: sizes 100, nil and 250 give 350.
std::int64_t resourcesSize(const DXEvernoteNote& note) {
    std::int64_t total = 0;
    if (!note.resources) return 0;
    for (const DXEvernoteResource& resource : *note.resources) {
        if (resource.data && resource.data->size) total += *resource.data->size;
    }
    return total;
}

}  // namespace DXEvernoteTypes
