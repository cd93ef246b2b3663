// The library's copy for the ownCloud client, which has none of its own:
// COPY of a source address to a server path, replacing an existing target
// (Overwrite: T; the batch controller asks before it and keeps a backup).
// It runs as an operation of the client's queue, like the client's own move,
// and checks the target first, in this order: the source itself (111),
// inside the source (112), a forbidden character in its name (110).
#pragma once

#include "Platform/Net/OwnCloud/OwnCloudClient.hpp"

namespace DXOwnCloudCopy {

// The source's path counts for the checks, so an address and a server path compare.
void copyFileOrFolder_toDestiny_onCommunication(const std::string& sourceAddress, const std::string& target,
                                                ns::OwnCloudClient& communication, ns::OwnCloudClient::Done successRequest,
                                                ns::OwnCloudClient::Failure failureRequest,
                                                ns::OwnCloudClient::BeforeRequest errorBeforeRequest);

}  // namespace DXOwnCloudCopy
