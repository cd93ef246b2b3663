// Temporary files that name the process that made them: "<prefix><pid>-"
// and random characters. A process killed while it writes one (a download, a
// file written atomically) cannot remove it; the next process removes the
// files of every process that no longer runs, and never one of a process
// that still does.
//
// Example:
//   std::string path = ns::temporaryFilePattern(folder, "download-");
//   int fd = mkostemp(path.data(), O_CLOEXEC);   // folder/download-4711-a8Zk2q
//   … at the start of the next process …
//   ns::removeTemporaryFilesOfEndedProcesses(folder);
#pragma once

#include "Platform/Foundation/Values/String.hpp"

#include <string>

namespace ns {

// The prefixes of the transfers' files in the sandbox's tmp folder: streamed
// downloads, upload bodies, and the ownCloud client's files of either kind.
inline constexpr const char* cDownloadTemporaryPrefix = "download-";
inline constexpr const char* cUploadTemporaryPrefix = "upload-";
inline constexpr const char* cOwnCloudTemporaryPrefix = "owncloud-";

// "<folder>/<prefix><pid>-XXXXXX": a template for mkostemp.
std::string temporaryFilePattern(const std::string& folder, const std::string& prefix);
// The name's file part for this process, "<prefix><pid>-", to which a caller adds a unique tail.
std::string temporaryFileName(const std::string& prefix);

// Whether the name (without folder) is such a file of a process that no
// longer runs. A name without a pid, or with the pid of a running process
// (this one included), is never one.
bool isTemporaryFileOfEndedProcess(const std::string& name);

// Removes the folder's temporary files of processes that no longer run: the
// transfers' files and the atomic writes' temporaries
// (cDataAtomicWriteTemporaryPrefix), directly in the folder (not below it).
// A file still locked by a transfer of another process stays.
void removeTemporaryFilesOfEndedProcesses(const String& folder);

}  // namespace ns
