#pragma once
// An audio engine with no device and synthetic sounds in the slots the mixer checks read: the
// menu sounds (0, 1), the flamethrower release and loop (10, 11), the diagnostic sound (13) and
// the tracker's sweep click and contact ping (21, 22). The sounds are made at other rates than the
// mixer's, so that every check goes through its rate conversion. Its device-status path lies in
// a temporary root's reports folder.

#include <filesystem>
#include <memory>

#include "audio/kelvarin_audio.h"
#include "fixtures/sound_builder.h"
#include "fixtures/temp_root.h"

namespace morvath::checks {

struct AudioCheckRig {
    AudioCheckRig() {
        AudioMixer& m = mixer();
        m.slots.resize(AudioMixer::kSlotCount);
        fill(0, fixtures::sineSound(660.0f, 6000.0f, 1800, 1, 22050));
        fill(1, fixtures::sineSound(880.0f, 6000.0f, 2400, 1, 22050));
        fill(10, fixtures::sineSound(150.0f, 9000.0f, 6000, 1, 22050));
        fill(11, fixtures::sineSound(120.0f, 9000.0f, 4410, 1, 22050));
        fill(13, fixtures::sineSound(440.0f, 12000.0f, 11025, 1, 32000));
        fill(21, fixtures::sineSound(2000.0f, 5000.0f, 330, 1, 22050));
        fill(22, fixtures::sineSound(1200.0f, 7000.0f, 4410, 1, 22050));
        std::filesystem::create_directories(reports());
        m.statusPath = reports() / "audio_device_status.json";
    }

    void fill(std::uint32_t slot, std::shared_ptr<const Sound> sound) {
        AudioMixer& m = mixer();
        m.slots.at(slot) = std::move(sound);
        m.trackerClick = m.slots[AudioMixer::kTrackerClickSlot];
        m.trackerPing = m.slots[AudioMixer::kTrackerPingSlot];
    }
    AudioMixer& mixer() { return *audio.mixer; }
    std::filesystem::path reports() const { return root.path() / "decompilation" / "reports"; }

    fixtures::TempRoot root;
    KelvarinAudio audio{std::unique_ptr<plat::AudioDevice>{}};
};

}  // namespace morvath::checks
