// The file manager: existence tests, folder listings, attributes, folder
// creation, copy, move, remove and replace, with failures reported as error
// records in NSCocoaErrorDomain carrying the platform's file error codes.
#pragma once

#include "Platform/Foundation/Values/Error.hpp"

#include <optional>
#include <vector>

namespace ns {

// The platform's file error codes (NSCocoaErrorDomain).
enum : Integer {
    NSFileNoSuchFileError = 4,
    NSFileLockingError = 255,
    NSFileReadUnknownError = 256,
    NSFileReadNoPermissionError = 257,
    NSFileReadInvalidFileNameError = 258,
    NSFileReadCorruptFileError = 259,
    NSFileReadNoSuchFileError = 260,
    NSFileReadTooLargeError = 263,
    NSFileWriteUnknownError = 512,
    NSFileWriteNoPermissionError = 513,
    NSFileWriteInvalidFileNameError = 514,
    NSFileWriteFileExistsError = 516,
    NSFileWriteOutOfSpaceError = 640,
    NSFileWriteVolumeReadOnlyError = 642,
};

// Attribute keys and file types of attributesOfItemAtPath_error.
inline const String NSFileType = u"NSFileType";
inline const String NSFileSize = u"NSFileSize";
inline const String NSFileCreationDate = u"NSFileCreationDate";
inline const String NSFileModificationDate = u"NSFileModificationDate";
inline const String NSFilePosixPermissions = u"NSFilePosixPermissions";
inline const String NSFileTypeRegular = u"NSFileTypeRegular";
inline const String NSFileTypeDirectory = u"NSFileTypeDirectory";
inline const String NSFileTypeSymbolicLink = u"NSFileTypeSymbolicLink";
inline const String NSFileTypeUnknown = u"NSFileTypeUnknown";

// What a failed system call was doing: the same errno maps to different
// codes when reading (260 for a missing file) and writing (4).
enum class FileAccess { Reading, Writing };

// A file error for an errno value: the mapped code, the path in
// NSFilePathErrorKey and the POSIX error under NSUnderlyingErrorKey.
ErrorPtr fileErrorForErrno(int errorNumber, const String& path, FileAccess access);

class FileManager {
public:
    static FileManager& defaultManager();

    bool fileExistsAtPath(const String& path) const;
    // Creates an empty file with a name no one else holds in the folder (the
    // prefix followed by random characters) and returns its path; nil when the
    // folder cannot take it. Creating the file is what makes the name unique.
    std::optional<String> createUniqueFileInDirectory_namePrefix(const String& folder, const String& prefix) const;
    // Follows symbolic links; *isDirectory is set only when the item exists.
    bool fileExistsAtPath_isDirectory(const String& path, bool* isDirectory) const;

    // Entry names without "." and "..", sorted by name so listings repeat; nil on failure.
    std::optional<std::vector<String>> contentsOfDirectoryAtPath_error(const String& path, ErrorPtr* error) const;
    // Every path below the folder, relative to it, in depth-first name order; nil on failure.
    std::optional<std::vector<String>> subpathsOfDirectoryAtPath_error(const String& path, ErrorPtr* error) const;
    // NSFileType, NSFileSize (unsigned), NSFileCreationDate, NSFileModificationDate,
    // NSFilePosixPermissions of the item itself (links are not followed).
    std::optional<Dictionary> attributesOfItemAtPath_error(const String& path, ErrorPtr* error) const;
    // The same for the item `name` of the folder open at the descriptor;
    // `path` names the item in the error.
    std::optional<Dictionary> attributesOfItemInFolder_named_path_error(int folder, const String& name, const String& path,
                                                                        ErrorPtr* error) const;

    // Without intermediates the parent must exist (else NSFileNoSuchFileError)
    // and the path must be free (else NSFileWriteFileExistsError); with them an
    // existing folder is success.
    bool createDirectoryAtPath_withIntermediateDirectories_error(const String& path, bool intermediates,
                                                                 ErrorPtr* error) const;
    // Writes the file (replacing one that exists); protected files get mode 0600.
    bool createFileAtPath_contents_protected(const String& path, const Data& contents, bool protectedFile) const;
    // Copies a file or a whole folder; the target must not exist.
    bool copyItemAtPath_toPath_error(const String& source, const String& target, ErrorPtr* error) const;
    // Renames within one file system and copies then removes across them; the target must not exist.
    bool moveItemAtPath_toPath_error(const String& source, const String& target, ErrorPtr* error) const;
    // Removes a file or a folder with everything in it.
    bool removeItemAtPath_error(const String& path, ErrorPtr* error) const;
    // Puts the replacement in the original's place in one rename; for folders the
    // original is set aside first and removed only once the replacement is in place.
    bool replaceItemAtPath_withItemAtPath_error(const String& original, const String& replacement, ErrorPtr* error) const;

    String temporaryDirectory() const;
};

}  // namespace ns
