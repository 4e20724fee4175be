#pragma once
// The co-op transport program: the game's one helper for networking. It connects to the private
// channel the game named, takes the start command, then either hosts (listens on the TCP port
// and reports an invitation) or joins (connects and authenticates with the invitation). Once the
// teammate is authenticated it reports "connected" and relays the six peer kinds both ways,
// sealed on the network and unchanged on the channel. Any failure is reported to the game by an
// error frame, after which the program ends; so does the loss of the teammate or of the game.

#include <memory>

#include "platform/net/byte_stream.h"
#include "platform/system/clock.h"

namespace morvath::transport {

// Runs the transport over an open channel until it ends; returns the process exit code: 0 when
// the game closed the channel, 1 after a reported failure, 2 for a start command it cannot use.
int runTransport(plat::ByteStream& channel, const plat::MillisecondClock& clock);

// The program's entry: argv = [program, channel address, game process id].
int transportMain(int argc, const char* const* argv);

}  // namespace morvath::transport
