// The output thread: opens the audio device, prefills its buffer, starts the stream and then
// tops the buffer up from the mixer each time it wakes, until it is told to stop or the device
// fails. A failure is logged once (in the audio system's words), kept in lastHresult and, before
// the stream ran, answered to the waiting start() with false. Nothing is thrown out of the thread.

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <string>

#include "audio/audio_mixer.h"
#include "platform/diagnostics/session_log.h"

namespace morvath {
namespace {

// Even a device that never wakes the thread gets topped up this often.
constexpr std::chrono::milliseconds kLongestWait{100};

}  // namespace

void AudioMixer::outputThread(AudioMixer& mixer, std::promise<bool> started) {
    plat::AudioDevice& device = *mixer.device;
    bool answered = false;
    bool streaming = false;

    const auto fail = [&](std::int32_t code) {
        mixer.lastHresult.exchange(code);
        // The audio system's own words when it gave any; a failure the thread found itself (a
        // queue fuller than the buffer) by its code.
        std::string line;
        if (const std::string words = device.lastErrorText(); !words.empty()) {
            line = "audio device error: " + words;
        } else {
            char coded[48];
            std::snprintf(coded, sizeof coded, "audio device error 0x%08" PRIX32, static_cast<std::uint32_t>(code));
            line = coded;
        }
        if (mixer.errorLog)
            mixer.errorLog->logSessionError(line);
        else
            plat::logSessionError(line);
        if (!answered) started.set_value(false);
        answered = true;
        mixer.running.exchange(false);
        if (streaming) device.stop();
        device.close();
    };
    // Hands `frames` freshly mixed frames to the device.
    const auto submit = [&](std::uint32_t frames) -> std::int32_t {
        std::int16_t* samples = nullptr;
        if (std::int32_t failure = device.getBuffer(frames, samples); failure < 0) return failure;
        mixer.render(samples, frames);
        if (std::int32_t failure = device.releaseBuffer(frames); failure < 0) return failure;
        mixer.submittedBuffers.fetch_add(1);
        return 0;
    };

    if (std::int32_t failure = device.open(); failure < 0) return fail(failure);
    {
        std::lock_guard lock(mixer.mutex);
        mixer.endpointBufferFrames = device.bufferFrames();
    }
    const std::uint32_t bufferFrames = device.bufferFrames();
    if (std::int32_t failure = submit(bufferFrames); failure < 0) return fail(failure);
    if (std::int32_t failure = device.start(); failure < 0) return fail(failure);
    streaming = true;
    mixer.running.exchange(true);
    started.set_value(true);
    answered = true;

    const auto wait = std::min(device.topUpInterval(), kLongestWait);
    while (!mixer.stopRequested.load()) {
        // A time-out counts as a wake-up: the buffer is looked at either way.
        mixer.wakeEvent.waitFor(wait);
        if (mixer.stopRequested.load()) break;
        std::uint32_t queued = 0;
        if (std::int32_t failure = device.queuedFrames(queued); failure < 0) return fail(failure);
        if (queued > bufferFrames) return fail(plat::kAudioDeviceUnexpected);
        if (queued == 0) mixer.emptyBufferObservations.fetch_add(1);
        const std::uint32_t room = bufferFrames - queued;
        if (room == 0) continue;
        if (std::int32_t failure = submit(room); failure < 0) return fail(failure);
    }
    mixer.running.exchange(false);
    device.stop();
    device.close();
}

}  // namespace morvath
