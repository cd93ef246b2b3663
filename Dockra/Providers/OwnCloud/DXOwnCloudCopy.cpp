// COPY through the ownCloud client's queue.
#include "Dockra/Providers/OwnCloud/DXOwnCloudCopy.hpp"

namespace DXOwnCloudCopy {

void copyFileOrFolder_toDestiny_onCommunication(const std::string& sourceAddress, const std::string& target,
                                                ns::OwnCloudClient& communication, ns::OwnCloudClient::Done successRequest,
                                                ns::OwnCloudClient::Failure failureRequest,
                                                ns::OwnCloudClient::BeforeRequest errorBeforeRequest) {
    auto source = ns::ownCloudAddressOf(sourceAddress);
    if (ns::ErrorPtr refused = ns::ownCloudTransferCheck(source ? source->path : sourceAddress, target)) {
        return ns::OwnCloudClient::failBeforeRequest(refused, std::move(errorBeforeRequest));
    }
    // failureRequest is passed twice: a multistatus answer to the copy and an ordinary failure
    // both end there. The target is captured by value, so the operation does not depend on the
    // caller's string.
    communication.start(
        sourceAddress,
        [target](ns::WebDAVClient& client, const std::string& path, ns::WebDAVClient::Completion done) {
            return client.copy(path, target, std::move(done), ns::WebDAVOverwrite::Replace);
        },
        ns::OwnCloudClient::failingOnMultistatus(std::move(successRequest), failureRequest), failureRequest);
}

}  // namespace DXOwnCloudCopy
