// The outcome of one asynchronous storage operation, and the wait for it on
// the main run loop: shared by the local and the remote storage commands.
#pragma once

#include "Platform/Foundation/Values/Block.hpp"
#include "Platform/Foundation/Values/Data.hpp"
#include "Platform/Foundation/Values/Error.hpp"

#include <functional>
#include <memory>
#include <string>

class DXFile;
class DXFolder;

namespace ns {
class Dictionary;
class Id;
}  // namespace ns

namespace velmora {

struct Outcome {
    bool done = false;
    ns::ErrorPtr error;
};

// "error N: description" on stderr; the failure status. An error 4 or 401
// (the storage no longer accepts its sign-in) ends with the hint when one is set.
int failWith(const ns::ErrorPtr& error);
// What to run to sign in again, e.g. "run velmora accounts add dropbox".
void setSignInHint(std::string hint);

// Turns the main run loop until the operation has answered, at most
// `seconds`; 0, or the failure status after its error line.
int await(const std::shared_ptr<Outcome>& outcome, double seconds);

// A completion that records its error (nil on success) as the outcome.
ns::Block<void(const ns::ErrorPtr&)> failureInto(const std::shared_ptr<Outcome>& outcome);

// Downloads the file's contents into `contents`; 0 or the failure status.
int downloadContents(const std::shared_ptr<DXFile>& file, double seconds, ns::Data& contents);
// 0 when the local file is a regular file that can be read; else the
// failure status after the file's error line.
int checkReadableLocalFile(const std::string& path);
// Downloads the file's contents into the local file, written whole or not
// at all (a failure leaves the path as it was); 0 or the failure status.
int downloadContentsToFile(const std::shared_ptr<DXFile>& file, double seconds, const std::string& localPath);
// Downloads the file's contents and writes them to stdout, through a file
// of the working folder, never whole in memory; 0 or the failure status.
int printContents(const std::shared_ptr<DXFile>& file, double seconds);

// Lists the folder's children and prints them, one name a line (folders end
// in "/"), or with --json one `describe` record each; 0 or the failure status.
int printChildren(const std::shared_ptr<DXFolder>& folder, double seconds, bool json,
                  const std::function<ns::Dictionary(const ns::Id&)>& describe);

}  // namespace velmora
