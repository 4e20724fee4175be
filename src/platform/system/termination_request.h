#pragma once
// A polite request to end (SIGTERM, as ChildProcess::terminate sends it first) turned into a flag
// the program's loop looks at, so that a helper program can finish what it was doing (send the
// last bytes it holds) instead of dying in the middle. Its slow system calls return early when the
// request comes (the handler does not restart them).

namespace morvath::plat {

// Installs the handler; from then on SIGTERM only sets the flag.
void catchTerminationRequest();
// True once SIGTERM has come after catchTerminationRequest.
bool terminationRequested();

}  // namespace morvath::plat
