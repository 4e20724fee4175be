#pragma once
// The audio device of the running system, through SDL2's audio queue.

#include <memory>

#include "platform/audio/audio_device.h"

namespace morvath::plat {

std::unique_ptr<AudioDevice> makeSdlAudioDevice();

}  // namespace morvath::plat
