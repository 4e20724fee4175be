#pragma once
// Headless audio device for tests: its buffer size, the queued frames it reports at each query
// and a failure at a chosen call are scripted; it records every frame handed to it.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/audio/audio_device.h"

namespace morvath::plat {

struct AudioDeviceScript {
    enum class Call { None, Open, GetBuffer, ReleaseBuffer, Start, QueuedFrames };

    std::uint32_t bufferFrames = 882;
    // The answers to the queue queries, in turn; once they are used up the buffer reads full, so
    // the thread waits without rendering.
    std::vector<std::uint32_t> queued;
    Call failAt = Call::None;
    std::int32_t failCode = kAudioDeviceFailed;
    // What the device says about its failure, as SDL words it; empty: nothing.
    std::string failText{};
};

// What was done to a scripted device. Shared, so that a test can read it after the engine that
// owned the device is gone; safe to read while the output thread runs.
class AudioDeviceRecord {
public:
    // The frames handed over, interleaved left and right.
    std::vector<std::int16_t> submitted() const;
    std::size_t queueQueries() const;
    bool started() const;
    bool stopped() const;
    bool closed() const;

private:
    friend class ScriptedAudioDevice;
    mutable std::mutex mutex_;
    std::vector<std::int16_t> submitted_;
    std::size_t queries_ = 0;
    bool started_ = false;
    bool stopped_ = false;
    bool closed_ = false;
};

class ScriptedAudioDevice final : public AudioDevice {
public:
    explicit ScriptedAudioDevice(AudioDeviceScript script) : script_(std::move(script)) {}

    std::int32_t open() override;
    std::uint32_t bufferFrames() const override { return script_.bufferFrames; }
    std::int32_t queuedFrames(std::uint32_t& frames) override;
    std::int32_t getBuffer(std::uint32_t frames, std::int16_t*& samples) override;
    std::int32_t releaseBuffer(std::uint32_t frames) override;
    std::int32_t start() override;
    void stop() override;
    void close() override;
    std::chrono::milliseconds topUpInterval() const override { return std::chrono::milliseconds(1); }
    std::string backendName() const override { return "scripted"; }
    std::string lastErrorText() const override { return script_.failText; }

    std::shared_ptr<const AudioDeviceRecord> record() const { return record_; }

private:
    std::int32_t fails(AudioDeviceScript::Call call) const {
        return script_.failAt == call ? script_.failCode : 0;
    }

    const AudioDeviceScript script_;
    std::vector<std::int16_t> block_;
    std::shared_ptr<AudioDeviceRecord> record_ = std::make_shared<AudioDeviceRecord>();
};

}  // namespace morvath::plat
