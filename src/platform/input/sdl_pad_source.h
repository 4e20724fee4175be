#pragma once
// Gamepads through SDL2's game controller layer.

#include <memory>

#include "platform/input/pad_source.h"

namespace morvath::plat {

std::unique_ptr<PadSource> makeSdlPadSource();

}  // namespace morvath::plat
