// The note service's records that the storage uses, with the field ids of
// the service's published API, and their Thrift encoding. Fields the
// storage does not use are skipped when read and never written. Absent
// optional fields stay nil, so a write sends only what was set.
#pragma once

#include "Dockra/Services/Evernote/DXThriftCodec.hpp"

#include <optional>
#include <string>
#include <vector>

struct DXEvernoteData {
    std::optional<std::string> bodyHash;  // 1
    std::optional<std::int32_t> size;     // 2
    std::optional<std::string> body;      // 3
};

struct DXEvernoteResource {
    std::optional<std::string> guid;        // 1
    std::optional<std::string> noteGuid;    // 2
    std::optional<DXEvernoteData> data;     // 3
    std::optional<std::string> mime;        // 4
    std::optional<DXEvernoteData> recognition;    // 9
    std::optional<DXEvernoteData> alternateData;  // 13
};

struct DXEvernoteNote {
    std::optional<std::string> guid;                 // 1
    std::optional<std::string> title;                // 2
    std::optional<std::string> content;              // 3
    std::optional<std::int32_t> contentLength;       // 5
    std::optional<std::int64_t> created;             // 6, milliseconds since 1970
    std::optional<std::int64_t> updated;             // 7
    std::optional<std::int64_t> deleted;             // 8: set while the note is in the trash
    std::optional<bool> active;                      // 9
    std::optional<std::int32_t> updateSequenceNum;   // 10
    std::optional<std::string> notebookGuid;         // 11
    std::optional<std::vector<DXEvernoteResource>> resources;  // 13
};

struct DXEvernoteNotebook {
    std::optional<std::string> guid;  // 1
    std::optional<std::string> name;  // 2
    std::optional<std::int32_t> updateSequenceNum;  // 5
    std::optional<bool> defaultNotebook;            // 6
};

struct DXEvernoteNoteFilter {
    std::optional<std::int32_t> order;         // 1 (5: by title)
    std::optional<bool> ascending;             // 2
    std::optional<std::string> notebookGuid;   // 4
    std::optional<bool> inactive;              // 7
};

struct DXEvernoteNoteList {
    std::int32_t startIndex = 0;   // 1
    std::int32_t totalNotes = 0;   // 2
    std::vector<DXEvernoteNote> notes;  // 3
};

// The three exceptions a call may declare: user (1), system (2), not found (3).
struct DXEvernoteException {
    enum class Kind { User, System, NotFound } kind = Kind::User;
    std::int32_t errorCode = 0;           // EDAMErrorCode (user, system)
    std::string text;                     // parameter (user), message (system), identifier (not found)
    std::optional<std::int32_t> rateLimitDuration;  // system: seconds to wait
};

namespace DXEvernoteTypes {

// The sort order of the note filter that lists by title.
constexpr std::int32_t cNoteSortOrderTitle = 5;
// EDAMErrorCode RATE_LIMIT_REACHED.
constexpr std::int32_t cErrorCodeRateLimitReached = 19;

void writeNote(DXThriftWriter& out, const DXEvernoteNote& note);
void writeNotebook(DXThriftWriter& out, const DXEvernoteNotebook& notebook);
void writeNoteFilter(DXThriftWriter& out, const DXEvernoteNoteFilter& filter);
void writeResource(DXThriftWriter& out, const DXEvernoteResource& resource);

// Each reads one struct (after its field header); faults end up in the reader.
DXEvernoteNote readNote(DXThriftReader& in);
DXEvernoteNotebook readNotebook(DXThriftReader& in);
DXEvernoteNoteList readNoteList(DXThriftReader& in);
DXEvernoteResource readResource(DXThriftReader& in);
DXEvernoteException readException(DXThriftReader& in, DXEvernoteException::Kind kind);

// The sum of a note's resources' data sizes (64-bit: many resources may pass 2 GiB).
std::int64_t resourcesSize(const DXEvernoteNote& note);

}  // namespace DXEvernoteTypes
