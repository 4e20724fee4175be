/*
 * Plays the part of a sound device from a script and logs what the caller does to it. Each call
 * that can fail first asks the script for a failure, and a failing call leaves the record
 * untouched. Samples pass from the block lent by getBuffer into the shared record on release, and
 * the record's mutex guards every access to it.
 */
#include "platform/audio/scripted_audio_device.h"

namespace morvath::plat {

std::int32_t ScriptedAudioDevice::open() {
    if (std::int32_t failure = fails(AudioDeviceScript::Call::Open)) return failure;
    // Sized in samples, not frames: 882 stereo frames need 1764 entries.
    block_.assign(static_cast<std::size_t>(script_.bufferFrames) * kAudioChannels, 0);
    return 0;
}

std::int32_t ScriptedAudioDevice::queuedFrames(std::uint32_t& frames) {
    if (std::int32_t failure = fails(AudioDeviceScript::Call::QueuedFrames)) return failure;
    std::lock_guard lock(record_->mutex_);
    const std::size_t query = record_->queries_++;
    // With answers {0, 441} and a buffer of 882, the queries read 0, 441, then 882 from there on.
    frames = query < script_.queued.size() ? script_.queued[query] : script_.bufferFrames;
    return 0;
}

std::int32_t ScriptedAudioDevice::getBuffer(std::uint32_t frames, std::int16_t*& samples) {
    if (std::int32_t failure = fails(AudioDeviceScript::Call::GetBuffer)) return failure;
    if (frames > script_.bufferFrames) return kAudioDeviceFailed;
    // The same block is lent each time without being cleared, so samples the caller doesn't
    // overwrite are submitted again.
    samples = block_.data();
    return 0;
}

std::int32_t ScriptedAudioDevice::releaseBuffer(std::uint32_t frames) {
    if (std::int32_t failure = fails(AudioDeviceScript::Call::ReleaseBuffer)) return failure;
    if (frames > script_.bufferFrames) return kAudioDeviceFailed;
    std::lock_guard lock(record_->mutex_);
    // Two samples per frame: releasing 441 frames appends 882 values.
    record_->submitted_.insert(record_->submitted_.end(), block_.begin(), block_.begin() + frames * kAudioChannels);
    return 0;
}

std::int32_t ScriptedAudioDevice::start() {
    if (std::int32_t failure = fails(AudioDeviceScript::Call::Start)) return failure;
    std::lock_guard lock(record_->mutex_);
    record_->started_ = true;
    return 0;
}

// Leaves the started flag set, so a record can show both started and stopped.
void ScriptedAudioDevice::stop() {
    std::lock_guard lock(record_->mutex_);
    record_->stopped_ = true;
}

void ScriptedAudioDevice::close() {
    std::lock_guard lock(record_->mutex_);
    record_->closed_ = true;
}

// Returns a copy made under the lock, so the caller's samples stay unchanged while later releases
// append more.
std::vector<std::int16_t> AudioDeviceRecord::submitted() const {
    std::lock_guard lock(mutex_);
    return submitted_;
}

std::size_t AudioDeviceRecord::queueQueries() const {
    std::lock_guard lock(mutex_);
    return queries_;
}

bool AudioDeviceRecord::started() const {
    std::lock_guard lock(mutex_);
    return started_;
}

bool AudioDeviceRecord::stopped() const {
    std::lock_guard lock(mutex_);
    return stopped_;
}

bool AudioDeviceRecord::closed() const {
    std::lock_guard lock(mutex_);
    return closed_;
}

}  // namespace morvath::plat
