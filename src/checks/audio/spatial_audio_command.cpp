// --spatial-audio-self-test: the spatial, mixer and ambient mixer checks on the loaded level's
// sounds, then the headphone setting's round trip through the settings file.

#include <filesystem>
#include <stdexcept>
#include <string>

#include "checks/audio/mixer_checks.h"
#include "checks/audio/spatial_audio_command.h"
#include "checks/harness/check_fact.h"
#include "checks/harness/private_folder.h"
#include "checks/harness/report_files.h"
#include "frontend/input/menu_keys.h"
#include "frontend/menu_init.h"

namespace morvath::checks {
namespace {

constexpr std::uint32_t kDiagnosticSlot = 13;
constexpr std::uint32_t kHeadphoneRow = 2;

}  // namespace

std::string spatialAudioReport(std::uint32_t signalChecks) {
    return compactReport({{"status", jsonString("passed")},
                          {"signal_checks", std::to_string(signalChecks)},
                          {"legacy_mixer", "true"},
                          {"environment_mixer", "true"},
                          {"settings", "true"}});
}

int spatialAudioCommand(CheckRun& run) {
    Scene& scene = run.scene;
    if (!scene.audio) throw std::runtime_error("No audio engine for the audio checks");
    const std::uint32_t signalChecks = spatialAudioSelfTest(*scene.audio);
    mixerSelfTest(*scene.audio, kDiagnosticSlot);
    ambientMixerSelfTest(*scene.audio);

    // Emptied first: a settings file left by an earlier run would hold the headphone setting this
    // check must see written.
    const std::filesystem::path userFolder = freshPrivateFolder(scene.root, "spatial_settings_fixture");
    {
        Menu menu;
        initMenu(menu, scene.root, userFolder);
        menu.screen = "volume";
        menu.selectedRow = kHeadphoneRow;
        menu.headphoneAudio = false;
        handleKey(menu, MenuKey::Right);
    }
    Menu reread;
    initMenu(reread, scene.root, userFolder);
    require(reread.headphoneAudio, "Headphone setting not saved");

    writeReport(run.reports() / "spatial_audio_checks.json", spatialAudioReport(signalChecks));
    return 0;
}

}  // namespace morvath::checks
