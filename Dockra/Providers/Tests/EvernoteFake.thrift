// The part of the note service's published interface that the storage
// calls, for the loopback fake: the thrift compiler makes its processor, so
// the client's own codec is checked against another implementation of the
// protocol. Field ids and types follow the service's API reference.
namespace cpp fake_edam

struct Data {
  1: optional binary bodyHash,
  2: optional i32 size,
  3: optional binary body
}

struct Resource {
  1: optional string guid,
  2: optional string noteGuid,
  3: optional Data data,
  4: optional string mime,
  9: optional Data recognition,
  13: optional Data alternateData
}

struct Note {
  1: optional string guid,
  2: optional string title,
  3: optional string content,
  4: optional binary contentHash,
  5: optional i32 contentLength,
  6: optional i64 created,
  7: optional i64 updated,
  8: optional i64 deleted,
  9: optional bool active,
  10: optional i32 updateSequenceNum,
  11: optional string notebookGuid,
  12: optional list<string> tagGuids,
  13: optional list<Resource> resources
}

struct Notebook {
  1: optional string guid,
  2: optional string name,
  5: optional i32 updateSequenceNum,
  6: optional bool defaultNotebook,
  7: optional i64 serviceCreated,
  8: optional i64 serviceUpdated
}

struct NoteFilter {
  1: optional i32 order,
  2: optional bool ascending,
  3: optional string words,
  4: optional string notebookGuid,
  5: optional list<string> tagGuids,
  6: optional string timeZone,
  7: optional bool inactive,
  8: optional string emphasized
}

struct NoteList {
  1: required i32 startIndex,
  2: required i32 totalNotes,
  3: required list<Note> notes,
  6: optional i32 updateCount
}

exception EDAMUserException {
  1: required i32 errorCode,
  2: optional string parameter
}

exception EDAMSystemException {
  1: required i32 errorCode,
  2: optional string message,
  3: optional i32 rateLimitDuration
}

exception EDAMNotFoundException {
  1: optional string identifier,
  2: optional string key
}

service UserStore {
  string getNoteStoreUrl(1: string authenticationToken)
    throws (1: EDAMUserException userException, 2: EDAMSystemException systemException)
}

service NoteStore {
  list<Notebook> listNotebooks(1: string authenticationToken)
    throws (1: EDAMUserException userException, 2: EDAMSystemException systemException),
  NoteList findNotes(1: string authenticationToken, 2: NoteFilter filter, 3: i32 offset, 4: i32 maxNotes)
    throws (1: EDAMUserException userException, 2: EDAMSystemException systemException, 3: EDAMNotFoundException notFoundException),
  Note getNote(1: string authenticationToken, 2: string guid, 3: bool withContent, 4: bool withResourcesData,
               5: bool withResourcesRecognition, 6: bool withResourcesAlternateData)
    throws (1: EDAMUserException userException, 2: EDAMSystemException systemException, 3: EDAMNotFoundException notFoundException),
  Note updateNote(1: string authenticationToken, 2: Note note)
    throws (1: EDAMUserException userException, 2: EDAMSystemException systemException, 3: EDAMNotFoundException notFoundException),
  Note createNote(1: string authenticationToken, 2: Note note)
    throws (1: EDAMUserException userException, 2: EDAMSystemException systemException, 3: EDAMNotFoundException notFoundException),
  Notebook createNotebook(1: string authenticationToken, 2: Notebook notebook)
    throws (1: EDAMUserException userException, 2: EDAMSystemException systemException),
  i32 updateNotebook(1: string authenticationToken, 2: Notebook notebook)
    throws (1: EDAMUserException userException, 2: EDAMSystemException systemException, 3: EDAMNotFoundException notFoundException),
  i32 deleteNote(1: string authenticationToken, 2: string guid)
    throws (1: EDAMUserException userException, 2: EDAMSystemException systemException, 3: EDAMNotFoundException notFoundException),
  Note copyNote(1: string authenticationToken, 2: string noteGuid, 3: string toNotebookGuid)
    throws (1: EDAMUserException userException, 2: EDAMSystemException systemException, 3: EDAMNotFoundException notFoundException)
}
