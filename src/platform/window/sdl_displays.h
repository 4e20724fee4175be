#pragma once
// The desktop's monitors through SDL2's video layer.

#include <memory>

#include "platform/window/displays.h"

namespace morvath::plat {

std::unique_ptr<Displays> makeSdlDisplays();

}  // namespace morvath::plat
