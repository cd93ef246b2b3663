// The end of the network thread that drives every URLSession's transfers.
#pragma once

namespace ns {

// Stops the network thread and waits for it, ending every transfer still
// under way without a completion; tasks resumed afterwards never start.
// Call it before the process exits: libcurl's TLS library frees its state
// at exit, under a thread that may still be loading or using it.
void stopNetworkThread();

}  // namespace ns
