#include "platform/audio/sdl_audio_device.h"

#include <SDL.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/system/sdl_subsystem.h"

namespace morvath::plat {
namespace {

// 20 ms at 44100 frames per second: the buffer the thread keeps topped up.
constexpr std::uint32_t kBufferFrames = 882;
// SDL's own device buffer; it takes this many frames from the queue at a time, so the queue must
// hold at least two of them.
constexpr Uint16 kDeviceFrames = 441;
constexpr std::uint32_t kBytesPerFrame = kAudioChannels * sizeof(std::int16_t);

class SdlAudioDevice final : public AudioDevice {
public:
    ~SdlAudioDevice() override { close(); }

    std::int32_t open() override {
        subsystem_ = std::make_unique<SdlSubsystem>(SdlPart::Audio);
        if (!subsystem_->started()) return failed(subsystem_->error());
        SDL_AudioSpec wanted{};
        wanted.freq = static_cast<int>(kAudioFrameRate);
        wanted.format = AUDIO_S16LSB;
        wanted.channels = kAudioChannels;
        wanted.samples = kDeviceFrames;
        wanted.callback = nullptr;  // queue mode: the thread pushes, SDL never calls back
        SDL_AudioSpec granted{};
        // No changes allowed: SDL converts to whatever the hardware wants.
        device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &granted, 0);
        if (device_ == 0) return failed(std::string("cannot open the default output: ") + SDL_GetError());
        bufferFrames_ = std::max<std::uint32_t>(kBufferFrames, 2u * granted.samples);
        block_.assign(static_cast<std::size_t>(bufferFrames_) * kAudioChannels, 0);
        const char* driver = SDL_GetCurrentAudioDriver();
        backend_ = std::string("SDL2 queue (") + (driver ? driver : "unknown") + ")";
        return 0;
    }

    std::uint32_t bufferFrames() const override { return bufferFrames_; }

    std::int32_t queuedFrames(std::uint32_t& frames) override {
        frames = SDL_GetQueuedAudioSize(device_) / kBytesPerFrame;
        return 0;
    }

    std::int32_t getBuffer(std::uint32_t frames, std::int16_t*& samples) override {
        if (device_ == 0 || frames > bufferFrames_) return kAudioDeviceFailed;
        samples = block_.data();
        return 0;
    }

    std::int32_t releaseBuffer(std::uint32_t frames) override {
        if (device_ == 0 || frames > bufferFrames_) return kAudioDeviceFailed;
        if (SDL_QueueAudio(device_, block_.data(), frames * kBytesPerFrame) == 0) return 0;
        return failed(std::string("cannot queue sound: ") + SDL_GetError());
    }

    std::int32_t start() override {
        if (device_ == 0) return kAudioDeviceFailed;
        SDL_PauseAudioDevice(device_, 0);
        return 0;
    }

    void stop() override {
        if (device_ != 0) SDL_PauseAudioDevice(device_, 1);
    }

    void close() override {
        if (device_ != 0) SDL_CloseAudioDevice(device_);
        device_ = 0;
        subsystem_.reset();
    }

    // A quarter of the buffer: SDL cannot wake the thread, so it looks often enough that the queue
    // never runs dry between two of SDL's pulls.
    std::chrono::milliseconds topUpInterval() const override { return std::chrono::milliseconds(5); }

    std::string backendName() const override { return backend_; }
    std::string lastErrorText() const override { return error_; }

private:
    std::int32_t failed(std::string text) {
        error_ = std::move(text);
        return kAudioDeviceFailed;
    }

    SDL_AudioDeviceID device_ = 0;
    std::unique_ptr<SdlSubsystem> subsystem_;
    std::uint32_t bufferFrames_ = 0;
    std::vector<std::int16_t> block_;
    std::string backend_ = "SDL2 queue";
    std::string error_;
};

}  // namespace

std::unique_ptr<AudioDevice> makeSdlAudioDevice() { return std::make_unique<SdlAudioDevice>(); }

}  // namespace morvath::plat
