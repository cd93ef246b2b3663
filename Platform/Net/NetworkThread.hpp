// The start and the end of the network thread that drives every
// URLSession's transfers.
#pragma once

namespace ns {

// Starts the network thread now, which loads libcurl and its TLS library
// (tens of milliseconds) while the caller goes on with its own start; the
// first transfer would otherwise wait for that. Harmless when it runs.
void startNetworkThread();

// Stops the network thread and waits for it, ending every transfer still
// under way without a completion; tasks resumed afterwards never start.
// Call it before the process exits: libcurl's TLS library frees its state
// at exit, under a thread that may still be loading or using it.
void stopNetworkThread();

}  // namespace ns
