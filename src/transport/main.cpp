// MorvathCoopTransport: the game's co-op networking helper. See transport_program.h.
#include "transport/transport_program.h"

int main(int argc, char** argv) { return morvath::transport::transportMain(argc, argv); }
