#pragma once
// The player's weapon component, one inside the Scene: the selected weapon, its rounds and
// reload, the weapon's on-screen animation (an animation object in the image stepped once per
// tick, its frames decoded from the weapon's bundle), the queue of sounds that animation asks
// for, and the status panel and motion tracker images. Main thread only.

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/form_chunks.h"
#include "enemies/weapons/coop_weapon_hud_state.h"
#include "enemies/sprites/sprite_image.h"
#include "original/image/player_control_memory.h"
#include "world/assets/texture_set.h"

namespace morvath {

// An enemy on the motion tracker, in tracker units (256 world units), relative to the player and
// turned by the view yaw.
struct TrackerBlip {
    double x = 0.0;
    double y = 0.0;
};

// The tracker's turn by the view yaw: the player's offset from something (player minus thing, in
// world units, x and z) becomes that thing's position on the tracker.
class TrackerTurn {
public:
    explicit TrackerTurn(std::int32_t yaw);
    TrackerBlip operator()(double dx, double dz) const;

private:
    double cos_;
    double sin_;
};

class KelvarinWeapons {
public:
    static constexpr std::uint32_t kPanelWidth = 320;
    static constexpr std::uint32_t kPanelHeight = 240;
    static constexpr std::uint32_t kTrackerFrameCount = 8;
    static constexpr std::uint32_t kTrackerWidth = 82;
    static constexpr std::uint32_t kTrackerHeight = 74;
    static constexpr std::int32_t kTrackerX = 223;
    static constexpr std::int32_t kTrackerY = 155;
    static constexpr std::int32_t kTrackerPingSound = 22;
    static constexpr std::int32_t kTrackerClickSound = 21;
    // Tracker cycle: a step every 4 ticks (a delay of 1 counted, even, tick), a rest of 32
    // counted ticks after the wrap.
    static constexpr std::uint32_t kTrackerStepDelay = 1;
    static constexpr std::uint32_t kTrackerRest = 32;

    // A value: co-op keeps one per player, copies the host's for the guest at a level start and
    // exchanges them whole when the active player changes.
    KelvarinWeapons() = default;

    // Level set-up: the panel and tracker graphics (the alternative set for the levels whose code
    // begins with 3), then the weapons: the pistol alone with 15 rounds and 2 clips, selected and
    // idle. Throws on missing or damaged bundles.
    void loadPanelGraphics(original::PlayerControlMemory image, const std::filesystem::path& dataRoot, bool alternative);

    // --- weapon state and animation ---
    void setAnimation(std::uint32_t state);
    // The frame the animation shows now; the empty sprite when none.
    const SpriteImage& currentFrameImage();
    // One tick: tracker cycle, reload countdown, animation step (twice while firing when fast).
    void tick(bool fast);
    std::uint16_t refreshRounds();
    void startReload();
    void consumeRound(bool spend);
    std::uint32_t spareClips() const;
    std::int32_t reloadSound() const;
    bool ownsWeapon(std::uint32_t weapon) const;
    const std::wstring& weaponName() const;
    // Selects an owned weapon other than the selected one. Its bundle is read before anything
    // changes: a bundle that fails to load throws and leaves the previous weapon whole.
    bool selectWeapon(std::uint32_t weapon);
    void resetAnimation();
    bool cycleWeapon(std::int32_t direction);
    CoopWeaponHudState coopHudState() const;
    // Applies the state a co-op host sent. The peer is not trusted: the state is refused whole,
    // with nothing changed, unless every field is one this side could reach itself: a weapon it
    // owns, an animation state of that weapon with the frame group and program of that state's
    // entry in the weapon's animation table, rounds within the weapon's cap, a tracker pause and
    // delay within the tracker's cycle, and the flame loop only on the flamethrower. Out-of-range
    // fields throw "Invalid co-op HUD state"; an unowned weapon and an animation outside the
    // weapon's table have their own texts. A weapon change loads its bundle first; a failed load
    // throws and changes nothing either.
    void applyCoopHudState(const CoopWeaponHudState& state);
    // Throws what applyCoopHudState would refuse `state` with, were `mappedImage` the image (a
    // replay checks its next image before that image is put in place).
    void checkCoopHudState(const CoopWeaponHudState& state, original::PlayerControlMemory mappedImage) const;

    // --- status panel and motion tracker ---
    const SpriteImage& composeStatusPanel();
    std::vector<TrackerBlip> trackerBlips(original::PlayerControlMemory image, const std::vector<std::uint32_t>& enemies,
                                          std::int16_t x, std::int16_t y, std::int16_t z, std::int32_t yaw) const;
    // The same into `blips`, whose storage is reused (a caller that ticks allocates nothing).
    void trackerBlips(original::PlayerControlMemory image, const std::vector<std::uint32_t>& enemies, std::int16_t x,
                      std::int16_t y, std::int16_t z, std::int32_t yaw, std::vector<TrackerBlip>& blips) const;
    // 22 (contact ping) while blips are in view, 21 (sweep click) once per sweep otherwise, -1.
    std::int32_t takeTrackerSound(std::int32_t blipsInView);

    // Members in declaration order.
    std::uint32_t trackerStep = 0;
    std::uint32_t tickCount = 0;
    std::uint32_t trackerPause = 0;
    std::uint32_t trackerDelay = 0;
    std::uint8_t trackerSweepPending = 0;
    std::uint32_t panelOpaquePixels = 0;
    std::uint32_t panelAmmo = 0;
    std::uint32_t panelHealth = 0;
    std::uint32_t panelArmour = 0;
    std::uint32_t rounds = 0;
    std::uint32_t reloadTicks = 0;
    original::PlayerControlMemory image;
    FormChunks weaponChunks;
    std::vector<std::uint8_t> weaponPalette;
    std::vector<std::uint8_t> panelPage;
    std::vector<std::uint8_t> panelPaletteChunk;
    TextureSet panelTextures;
    SpriteImage panelImage;
    std::array<SpriteImage, kTrackerFrameCount> trackerFrames;
    std::filesystem::path dataRoot;
    std::uint32_t weapon = 0;
    std::uint32_t animationTable = 0;
    std::uint32_t animationState = 0;
    std::uint32_t frameGroup = 0;
    std::uint32_t animationProgram = 0;
    std::vector<std::uint32_t> soundQueue;
    std::uint8_t flameLoop = 0;
    std::map<std::uint32_t, SpriteImage> frameCache;

private:
    void loadPanelTextures(const std::filesystem::path& dataRoot, bool alternative);
    void loadTrackerFrames(const std::filesystem::path& dataRoot, bool alternative);
    std::uint16_t roundsWord() const;
    std::uint16_t clipsWord() const;
    void collectAnimationSound();
    void stepAnimationObject(bool collect);
    bool animationEnded() const;
    void advanceTracker();

    // Panel drawing steps.
    void drawPanelPiece(std::uint32_t piece, std::int32_t x, std::int32_t y);
    void drawPanelBar(std::uint32_t piece, std::int32_t x, std::int32_t y, std::uint32_t lit, bool red);
    void drawCounter(std::uint32_t value, std::uint32_t firstDigit, std::int32_t x, std::int32_t y);
    void fillPanel(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom, std::uint32_t colour);
    const TextureRect* panelRect(std::uint32_t piece) const;
    bool panelPageOpaque(std::uint32_t x, std::uint32_t y) const;

    // The 'F' chunk each frame group decodes from, found on the group's first uncached frame.
    std::map<std::uint32_t, std::string> groupChunks;
};

}  // namespace morvath
