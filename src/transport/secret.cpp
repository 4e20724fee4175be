/*
 * Starts libsodium and wipes memory through it; sodium_init returns 1 when already started, which
 * also counts as success.
 */
#include "transport/secret.h"

#include <sodium.h>

namespace morvath::transport {

bool initialiseCrypto() { return sodium_init() >= 0; }

void wipe(void* data, std::size_t size) { sodium_memzero(data, size); }

}  // namespace morvath::transport
