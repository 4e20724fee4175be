#pragma once
// The sound card as the audio output thread sees it: a stream of signed 16-bit stereo frames at
// 44100 frames per second, kept topped up from a buffer of a fixed number of frames. The thread
// asks how much of that buffer is still queued, fills the free part and hands it over.
//
// Every call that can fail returns 0 or a negative failure code. The codes keep the form of the
// Windows HRESULTs that the status file has always carried, so that reports from every platform
// read alike; the session log says what went wrong in the audio system's own words.

#include <chrono>
#include <cstdint>
#include <string>

namespace morvath::plat {

inline constexpr std::int32_t kAudioDeviceFailed = static_cast<std::int32_t>(0x80004005u);      // E_FAIL
inline constexpr std::int32_t kAudioDeviceUnexpected = static_cast<std::int32_t>(0x8000FFFFu);  // E_UNEXPECTED

inline constexpr std::uint32_t kAudioFrameRate = 44100;
inline constexpr std::uint32_t kAudioChannels = 2;

class AudioDevice {
public:
    virtual ~AudioDevice() = default;

    // Opens the default output for 44100 Hz, stereo, signed 16-bit little-endian, stopped.
    virtual std::int32_t open() = 0;
    // The buffer the device granted, in frames; valid after a successful open.
    virtual std::uint32_t bufferFrames() const = 0;
    // Frames handed over and not yet played.
    virtual std::int32_t queuedFrames(std::uint32_t& frames) = 0;
    // Room for `frames` frames (at most bufferFrames()) to be written and then handed over with
    // releaseBuffer(frames).
    virtual std::int32_t getBuffer(std::uint32_t frames, std::int16_t*& samples) = 0;
    virtual std::int32_t releaseBuffer(std::uint32_t frames) = 0;
    virtual std::int32_t start() = 0;
    // Stop and close never fail; close releases whatever open obtained, and is safe to repeat.
    virtual void stop() = 0;
    virtual void close() = 0;
    // How long the thread may sleep between top-ups: the device wakes it no sooner.
    virtual std::chrono::milliseconds topUpInterval() const = 0;
    // What the status file names as the backend.
    virtual std::string backendName() const = 0;
    // The audio system's own words for the last failure (SDL's error text), for the session log;
    // empty when it gave none. Read on the thread that saw the failure.
    virtual std::string lastErrorText() const { return {}; }
};

}  // namespace morvath::plat
