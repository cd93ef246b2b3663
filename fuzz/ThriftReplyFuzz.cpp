// Feeds arbitrary bytes through the note store's reply reading for every
// result the storage reads: a notebook list, a note list page, a note, a
// number and a string. Nothing may crash or read past the bytes; a reply
// read without an error holds no more list entries than its bytes could.
#include "Dockra/Services/Evernote/DXEvernoteNoteStore.hpp"

#include <cstdlib>
#include <string_view>

namespace {

using T = DXThriftType;

void readAll(std::string_view bytes) {
    std::size_t notebooks = 0;
    DXEvernoteReadReply(bytes, "listNotebooks", [&](DXThriftReader& in, const DXThriftField& field) {
        in.expectType(field, T::List);
        auto list = in.readListBegin();
        if (!list) return false;
        for (std::int32_t i = 0; i < list->second && !in.failed(); ++i, ++notebooks) DXEvernoteTypes::readNotebook(in);
        return !in.failed();
    });
    if (notebooks > bytes.size()) std::abort();
    DXEvernoteNoteList page;
    if (!DXEvernoteReadReply(bytes, "findNotes", [&](DXThriftReader& in, const DXThriftField& field) {
            in.expectType(field, T::Struct);
            if (in.failed()) return false;
            page = DXEvernoteTypes::readNoteList(in);
            return !in.failed();
        }) &&
        page.notes.size() > bytes.size()) {
        std::abort();
    }
    DXEvernoteNote note;
    if (!DXEvernoteReadReply(bytes, "getNote", [&](DXThriftReader& in, const DXThriftField& field) {
            in.expectType(field, T::Struct);
            if (in.failed()) return false;
            note = DXEvernoteTypes::readNote(in);
            return !in.failed();
        })) {
        if (note.content && note.content->size() > bytes.size()) std::abort();
        DXEvernoteTypes::resourcesSize(note);
    }
    DXEvernoteReadReply(bytes, "deleteNote", [](DXThriftReader& in, const DXThriftField& field) {
        in.expectType(field, T::I32);
        in.readI32();
        return !in.failed();
    });
    DXEvernoteReadReply(bytes, "getNoteStoreUrl", [](DXThriftReader& in, const DXThriftField& field) {
        in.expectType(field, T::String);
        in.readString();
        return !in.failed();
    });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    readAll(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
