#pragma once
// Each fuzz program's seed inputs, registered by one file per program under fuzz/seeds/.

#include <vector>

#include "fixtures/byte_writer.h"

namespace morvath::fuzz {

using SeedMaker = std::vector<fixtures::Bytes> (*)();

struct SeedRegistration {
    SeedRegistration(const char* program, SeedMaker maker);
};

}  // namespace morvath::fuzz
