// --spatial-audio-self-test on the synthetic installation's first level: the report, the mixer
// check's recording, the private settings folder; and the sentence of a damaged disc or a planted
// mixer fault.

#include "checks/audio/spatial_audio_command.h"

#include <gtest/gtest.h>

#include <functional>

#include "audio/mixer_render_seam.h"
#include "fixtures/error_of.h"
#include "fixtures/game_data_installation.h"
#include "fixtures/sound_installation.h"
#include "fixtures/started_scene.h"

namespace morvath::checks {
namespace {

using testing::errorOf;

// Builds an installation in a temporary root, damages it on request and starts a scene on it. The
// member order matters: root is constructed before started, whose initializer writes into it, and
// is destroyed after it.
struct LoadedInstallation {
    // The comma expression runs left to right: write the game data, apply the damage, then pass
    // root on. The scene thus starts on files that are already damaged. With no damage given,
    // void() fills the other branch, since both must have the same type.
    explicit LoadedInstallation(const std::function<void(const fixtures::TempRoot&)>& damage = {})
        : started((fixtures::writeGameData(root), damage ? damage(root) : void(), root), "111", [](Scene& scene) {
              // Replaces the engine factory, so that the scene gets an engine with a null device.
              scene.services.makeAudioEngine = [] {
                  return std::make_unique<KelvarinAudio>(std::unique_ptr<plat::AudioDevice>{});
              };
          }) {
        std::filesystem::create_directories(reports());
    }
    std::filesystem::path reports() const { return root.path() / "decompilation" / "reports"; }
    AudioMixer& mixer() { return *started.scene->audio->mixer; }
    // Runs the command on the started scene and returns its error sentence, or "(no error)" when
    // it passes.
    std::string failure() {
        CheckRun run{.scene = *started.scene, .services = services};
        return errorOf([&] { spatialAudioCommand(run); });
    }

    fixtures::TempRoot root;
    fixtures::StartedScene started;
    CheckServices services;
};

TEST(SpatialAudioCommand, PassesOnTheInstallationAndWritesItsReports) {
    LoadedInstallation installation;
    const auto fixture = installation.reports() / "spatial_settings_fixture";
    // writeText is given a path relative to the root, hence the conversion. The stale file is
    // there to show that the command empties the folder.
    installation.root.writeText(fixture.lexically_relative(installation.root.path()) / "stale.txt", "left over");

    EXPECT_EQ(installation.failure(), "(no error)");
    // The report is compared as text, so key order and the lack of spaces count too.
    EXPECT_EQ(fixtures::readTextFile(installation.reports() / "spatial_audio_checks.json"),
              "{\"status\":\"passed\",\"signal_checks\":8,\"legacy_mixer\":true,\"environment_mixer\":true,"
              "\"settings\":true}");
    EXPECT_EQ(std::filesystem::file_size(installation.reports() / "motion-tracker-paced.wav"), 44u + 1'764'000u);
    EXPECT_TRUE(std::filesystem::exists(installation.reports() / "tracker_audio_checks.json"));
    EXPECT_FALSE(std::filesystem::exists(fixture / "stale.txt")) << "the private folder is emptied first";
    EXPECT_FALSE(std::filesystem::is_empty(fixture)) << "the headphone setting was saved there";
    EXPECT_FALSE(installation.mixer().headphoneMode);
    EXPECT_TRUE(installation.mixer().voices.empty());
}

TEST(SpatialAudioCommand, ADamagedPermanentBankOrAPlantedFaultFailsWithItsSentence) {
    struct Case {
        const char* name;
        std::function<void(const fixtures::TempRoot&)> damage;
        std::string sentence;
    };
    // Returns a damage function that keeps its own copy of entry, so it can run later, while the
    // installation is being built.
    const auto emptied = [](std::uint32_t entry) {
        return [entry](const fixtures::TempRoot& root) { fixtures::SoundInstallation(root).permanentBank({entry}); };
    };
    const Case cases[] = {
        {"no diagnostic sound", emptied(13), "Missing audio sample for mixer test"},
        {"no menu move sound", emptied(0), "Missing original menu selection sounds"},
        {"no flamethrower loop", emptied(11), "Missing flamethrower loop sample"},
        {"no tracker ping", emptied(22), "Missing tracker ping sample"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadedInstallation installation(c.damage);
        EXPECT_EQ(installation.failure(), c.sentence);
        // Each row has a fresh root, so the report can only come from this run; a failed command
        // must not leave one that says passed.
        EXPECT_FALSE(std::filesystem::exists(installation.reports() / "spatial_audio_checks.json"));
    }

    // A mixer whose right ear rounds differently from its left.
    struct LopsidedEars final : MixerRenderSeam {
        void place(const AudioMixer&, const MixerVoice&, AudioMixer::Placement& p, float&) override {
            if (p.headphone) p.earRight *= 0.999f;
        }
    } lopsided;
    LoadedInstallation installation;
    installation.mixer().renderSeam = &lopsided;
    EXPECT_EQ(installation.failure(), "Headphone directional symmetry failed");
    installation.mixer().renderSeam = nullptr;
}

}  // namespace
}  // namespace morvath::checks
