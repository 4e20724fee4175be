// --controller-settings-self-test: the graphics screen's frame-rate chooser steps through its six
// presets; the controller settings and the frame-rate cap persist; on each pad family (Xbox
// One/Series, DualShock 4, DualSense) the prompt family is told, a pad at rest neither drifts nor
// fires, the default mapping plays like a modern first-person game, a held trigger does not
// repeat, an unfocused game reads nothing and a disconnect is seen; the radial dead zone; the
// automap needs the Auto Mapper of the level being played.

#include <cmath>
#include <stdexcept>

#include "checks/devices/controller_checks.h"
#include "checks/harness/private_folder.h"
#include "checks/harness/preview.h"
#include "checks/harness/report_files.h"
#include "frontend/input/menu_keys.h"
#include "frontend/menu_init.h"
#include "frontend/painter/automap.h"
#include "frontend/settings_file.h"
#include "original/pickups/pickup_award.h"
#include "original/player/carried_loot.h"
#include "platform/input/pad_types.h"

namespace morvath::checks {
namespace {

// Checks the frame-rate chooser and the saved settings on private menus, then one virtual pad per
// family, the dead-zone function by itself, and last the automap on a loaded level. Menu b,
// reloaded from the fixture folder, is kept aside until the automap part is done and then becomes
// the scene menu for the option previews. The loops count the presets and families for the report,
// which is reached only if nothing has thrown.
constexpr const char* kFixtureFolder = "controller_settings_fixture";
constexpr double kDeadZone = 0.18;
constexpr std::uint32_t kFrameRateRow = 6;
constexpr std::uint16_t kAutoMapperPickup = 16;

void require(bool holds, const char* sentence) {
    if (!holds) throw std::runtime_error(sentence);
}

// The automap's window when the check opens and closes the map: there is none to capture the
// mouse or forget keys.
class NoWindow final : public MenuCommandWindow {
public:
    void clearKeys() override {}
    void setMouseCapture(bool) override {}
    void invalidate() override {}
    void applyDisplayMode() override {}
    void close() override {}
};

// Both halves are needed: cells left behind under a cleared flag would still count as an exposed
// map.
bool automapEmpty(const Menu& menu) { return !menu.automapValid && menu.automapCells.empty(); }

}  // namespace

// The two counts come from the caller's loops; the "true" values are fixed text and hold only
// after all checks have passed.
std::string controllerSettingsReport(std::uint32_t families, std::uint32_t fpsPresets) {
    return compactReport({{"status", jsonString("passed")},
                          {"virtual_controller_families", std::to_string(families)},
                          {"fps_presets", std::to_string(fpsPresets)},
                          {"trigger_edges", "true"},
                          {"focus_and_disconnect", "true"},
                          {"map_requires_current_level_pickup", "true"}});
}

// Takes one pad through attach, rest, play, hold, focus loss and detach. The polls build on each
// other, because a new press is judged against the poll before it. The pad is detached at the end,
// so the next family can use the same source.
void checkPadFamily(plat::PadSource& source, const PadFamily& family) {
    Gamepad pad(source);
    pad.bindings = kDefaultPadBindings;
    require(pad.init(), "SDL gamepad initialization failed");
    const GamepadShutdown shutdown(pad);

    plat::VirtualPadDesc desc;
    desc.name = std::string(family.padName);
    desc.rumble = false;
    const std::int32_t id = source.attachVirtual(desc);
    require(id > 0, "Virtual gamepad attach failed");
    const std::string mapping = source.mapping(id);
    require(!mapping.empty(), "Virtual mapping unavailable");
    const std::optional<std::string_view> typeName = plat::padTypeName(family.type);
    // The family is set through the mapping text: the pad's own mapping is given the type name and
    // put back before the first poll. The name is tested first because reading an empty optional
    // is undefined.
    require(typeName && source.setMapping(withFamilyType(mapping, *typeName)),
            "Virtual controller family mapping failed");
    pad.preferredId = id;

    // Both triggers go to the bottom of their range so that they read as released; the neutral
    // poll then also gives the later pull a state to rise from.
    source.setVirtualAxis(id, plat::PadAxis::LeftTrigger, -32768);
    source.setVirtualAxis(id, plat::PadAxis::RightTrigger, -32768);
    source.update();
    const GamepadState neutral = pad.poll(kDeadZone, true);
    // Types 5 and 6 must get the PlayStation prompts, and the other families must not.
    const bool playStation = family.type == 5 || family.type == 6;
    require(neutral.playstationLayout == playStation, "Controller prompt family detection failed");
    // The sticks are compared with exactly zero, so even a tiny drift fails.
    require(neutral.connected && neutral.actions == 0 && neutral.leftX == 0.0f && neutral.rightY == 0.0f,
            "Neutral controller drifts or fires");

    source.setVirtualAxis(id, plat::PadAxis::LeftTrigger, 32767);
    source.setVirtualAxis(id, plat::PadAxis::RightTrigger, 32767);
    // 16384 of 32767 is about half, well outside the 0.18 dead zone, so leftX has to land strictly
    // between 0 and 1, while the full right stick must exceed 0.99.
    source.setVirtualAxis(id, plat::PadAxis::LeftX, 16384);
    source.setVirtualAxis(id, plat::PadAxis::RightX, 32767);
    source.setVirtualButton(id, 2, true);  // west face button
    source.setVirtualButton(id, 7, true);  // left stick press
    source.update();
    const GamepadState played = pad.poll(kDeadZone, true);
    const std::uint32_t newlyPressed = padaction::kGrenade | padaction::kUse;
    const std::uint32_t held = padaction::kFire | padaction::kSprint;
    // Comparing with the whole mask demands both actions of each pair; a test against zero would
    // pass with only one of them.
    require((played.pressedActions & newlyPressed) == newlyPressed && (played.actions & held) == held,
            "Modern FPS trigger/use/sprint mapping failed");
    require(played.leftX > 0.0f && played.leftX < 1.0f && played.rightX > 0.99f, "Analog movement/look values lost");

    // Nothing on the pad has changed since the last poll, so the trigger is still down and must no
    // longer count as newly pressed.
    const GamepadState still = pad.poll(kDeadZone, true);
    require((still.pressedActions & padaction::kGrenade) == 0, "Held grenade trigger repeats");

    // Triggers, buttons and sticks are all still held here; the zeros must come from the missing
    // focus alone.
    const GamepadState unfocused = pad.poll(kDeadZone, false);
    require(unfocused.actions == 0 && unfocused.leftX == 0.0f && unfocused.rightX == 0.0f,
            "Controller leaked input while unfocused");

    source.detachVirtual(id);
    require(!pad.poll(kDeadZone, true).connected, "Disconnected controller remains active");
}

void checkDeadZone(const DeadZone& deadZone) {
    // 1500 / 32767 is about 0.046 per axis and 0.065 in length, below 0.18, so both results must
    // be exactly zero.
    const auto [insideX, insideY] = deadZone(1500, -1500, kDeadZone);
    require(insideX == 0.0f && insideY == 0.0f, "Stick deadzone failed");
    const auto [diagonalX, diagonalY] = deadZone(32767, 32767, kDeadZone);
    // A full corner has a raw length of about 1.41. It must be cut to 1, about 0.707 per axis, or
    // diagonal movement would be faster than straight movement.
    require(std::abs(std::hypot(diagonalX, diagonalY) - 1.0) <= 0.001, "Diagonal stick exceeds normal speed");
}

int controllerSettingsSelfTest(CheckRun& run) {
    Scene& scene = run.scene;
    const std::filesystem::path fixture = freshPrivateFolder(scene.root, kFixtureFolder);

    Menu a;
    initMenu(a, scene.root, fixture);
    a.screen = "graphics";
    a.selectedRow = kFrameRateRow;
    a.fps = 30;
    std::uint32_t presets = 0;
    // Starting from 30, six steps visit each preset once, and the last one wraps from 0 back to
    // 30.
    for (const std::uint32_t expected : {60u, 120u, 144u, 175u, 0u, 30u}) {
        handleKey(a, MenuKey::Right);
        require(a.fps == expected, "Frame-rate chooser order failed");
        ++presets;
    }

    a.fps = 175;
    a.controller = true;
    a.padSensitivity = 7;
    a.padDeadzone = 22;
    a.padInvert = true;
    a.vsync = false;
    saveSettings(a);
    Menu b;
    initMenu(b, scene.root, fixture);
    require(b.fps == 175 && b.padSensitivity == 7 && b.padDeadzone == 22 && b.padInvert && !b.vsync,
            "Controller/FPS settings failed to persist");

    std::uint32_t families = 0;
    {
        const std::unique_ptr<plat::PadSource> source = makeControllerPadSource();
        for (const PadFamily& family : kPadFamilies) {
            checkPadFamily(*source, family);
            ++families;
        }
    }

    checkDeadZone(applyRadialDeadZone);

    scene.load(false);
    initMenu(scene.menu, scene.root, fixture);
    // The menu starts closed, so menuOpen still being false after the toggle proves that the map
    // was refused.
    scene.menu.menuOpen = false;
    scene.menu.gameInProgress = true;
    const original::CarriedLoot loot(scene.image());
    // Clears the Auto Mapper bit and keeps the other flags. The cast is needed because the
    // operators widen the 16-bit value to int.
    loot.setFlags(static_cast<std::uint16_t>(loot.flags() & ~original::CarriedLootLayout::kAutoMapper));
    captureAutomap(scene);
    require(automapEmpty(scene.menu), "Pause map exposed without Auto Mapper");
    NoWindow window;
    toggleAutomap(scene, window);
    require(!scene.menu.menuOpen, "M opened unowned map");

    // The item is awarded through the game's pickup routine, not by setting the flag, so the award
    // is tested too. The map is then captured again, as the earlier capture left it empty.
    original::givePickup(scene.image(), kAutoMapperPickup, 1, 1);
    captureAutomap(scene);
    require(scene.menu.automapValid && !scene.menu.automapCells.empty(), "Collected Auto Mapper did not enable map");
    require(openAutomap(scene, window) && scene.menu.screen == "map",
            "Collected Auto Mapper did not open its map page");

    capturePreview(run, run.reports() / "owned-automap-preview.bmp");
    // Replaces the whole menu, including its automap, so the map preview has to be taken before
    // this.
    scene.menu = b;
    scene.menu.menuOpen = true;
    scene.menu.screen = "graphics";
    capturePreview(run, run.reports() / "fps-options-preview.bmp");
    scene.menu.screen = "controller";
    capturePreview(run, run.reports() / "controller-options-preview.bmp");

    // The Auto Mapper was collected above, so an empty map now shows that loading the level took
    // it away.
    scene.load(false);
    captureAutomap(scene);
    require(automapEmpty(scene.menu), "Auto Mapper carried into a new level");

    writeReport(run.reports() / "controller_fps_map_checks.json", controllerSettingsReport(families, presets));
    return 0;
}

}  // namespace morvath::checks
