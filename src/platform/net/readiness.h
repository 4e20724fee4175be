#pragma once
// Waiting until one of several streams or listeners can move data: the one place a helper
// program sleeps instead of spinning.

#include <span>

namespace morvath::plat {

struct ReadinessWatch {
    int handle = -1;  // a readinessHandle(); entries with -1 are skipped
    bool wantRead = false;
    bool wantWrite = false;
    // Set by the wait:
    bool readable = false;  // also set on end of data and on errors, so the next read reports them
    bool writable = false;
};

// Waits until a watched handle is ready or timeoutMs pass (-1: no limit). False when the wait
// itself failed; an interrupted wait returns true with nothing ready.
bool waitForReadiness(std::span<ReadinessWatch> watches, int timeoutMs);

}  // namespace morvath::plat
