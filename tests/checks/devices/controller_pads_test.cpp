// The controller checks' pad facts on virtual pads of the program's pad layer (SDL2's game
// controllers, which need no display), each shown to fail on the fault it exists to catch.

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

#include "checks/devices/controller_checks.h"
#include "checks/harness/planted_faults.h"
#include "platform/input/fake_pad_source.h"
#include "platform/input/sdl_pad_source.h"

namespace morvath::checks {
namespace {

// Turns a check's outcome into a string that can be compared: the message of a std::runtime_error,
// or "" when the check returns. Other exception types are not caught here and fail the test
// through GoogleTest.
std::string failureOf(const std::function<void()>& check) {
    try {
        check();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "";
}

// The SDL pad layer with one fault of a real pad or driver: a stick that rests off centre, a pad
// that stays after it is unplugged, a family the driver reports wrongly, motors that never hear
// a stop.
class FaultyPads final : public plat::PadSource {
public:
    // One value is chosen per object and stays fixed for its life. The overrides test it one by
    // one, and with None each of them hands back what the inner source answers.
    enum class Fault { None, DriftingStick, NeverUnplugged, FamilyIgnored, StopsLost };
    explicit FaultyPads(Fault fault) : fault_(fault) {}

    bool init() override { return inner_->init(); }
    void shutdown() override { inner_->shutdown(); }
    void update() override { inner_->update(); }
    std::uint64_t ticks() const override { return inner_->ticks(); }
    std::vector<std::int32_t> list() override { return inner_->list(); }
    bool open(std::int32_t id) override { return inner_->open(id); }
    void close() override { inner_->close(); }
    bool isOpen() const override { return inner_->isOpen(); }
    // Only this answer is forced. isOpen() and detachVirtual() still reach the inner source, so
    // the pad really goes away underneath while the caller is told it is attached.
    bool attached() const override { return fault_ == Fault::NeverUnplugged || inner_->attached(); }
    plat::PadType type() const override {
        // Answers XboxOne whatever pad is open, so the fault shows only with a family of another
        // type. That is why its case below uses the DualSense entry and not the Xbox one.
        return fault_ == Fault::FamilyIgnored ? plat::PadType::XboxOne : inner_->type();
    }
    std::string name() const override { return inner_->name(); }
    std::int16_t axis(plat::PadAxis axis) const override {
        const std::int16_t value = inner_->axis(axis);
        // Shifts the left stick's horizontal axis alone. A centred stick reads 0 + 9000, about
        // 0.27 of full travel, which lies outside a dead zone of 0.18.
        return fault_ == Fault::DriftingStick && axis == plat::PadAxis::LeftX ? std::int16_t(value + 9000) : value;
    }
    bool button(int button) const override { return inner_->button(button); }
    bool rumble(std::uint16_t low, std::uint16_t high, std::uint32_t milliseconds) override {
        // A stop is a request with both strengths at zero. It is answered with success but not
        // passed on, so the caller sees no error while the inner pad keeps its last strengths. A
        // request with one motor at zero still goes through.
        if (fault_ == Fault::StopsLost && low == 0 && high == 0) return true;
        return inner_->rumble(low, high, milliseconds);
    }
    std::int32_t attachVirtual(const plat::VirtualPadDesc& desc) override { return inner_->attachVirtual(desc); }
    bool setVirtualAxis(std::int32_t id, plat::PadAxis axis, std::int16_t value) override {
        return inner_->setVirtualAxis(id, axis, value);
    }
    bool setVirtualButton(std::int32_t id, int button, bool down) override {
        return inner_->setVirtualButton(id, button, down);
    }
    bool detachVirtual(std::int32_t id) override { return inner_->detachVirtual(id); }
    std::string mapping(std::int32_t id) override { return inner_->mapping(id); }
    bool setMapping(std::string_view mapping) override { return inner_->setMapping(mapping); }

private:
    Fault fault_;
    // Each wrapper makes and owns its own SDL source, so a case's fault and pads end with the
    // wrapper.
    std::unique_ptr<plat::PadSource> inner_ = plat::makeSdlPadSource();
};

using Fault = FaultyPads::Fault;

TEST(ControllerPads, TheThreeFamiliesPassAndEachFaultIsCaught) {
    struct Case {
        const char* what;
        PadFamily family;
        Fault fault;
        const char* sentence;
    };
    // The first three rows must pass, which shows that the later sentences come from the planted
    // trouble. Two rows carry Fault::None and a wrong family instead: there the pad layer behaves
    // and the expected type is what the check has to reject.
    const Case cases[] = {
        {"Xbox One/Series", kPadFamilies[0], Fault::None, ""},
        {"DualShock 4", kPadFamilies[1], Fault::None, ""},
        {"DualSense", kPadFamilies[2], Fault::None, ""},
        {"PlayStation pad read as Xbox", kPadFamilies[2], Fault::FamilyIgnored,
         "Controller prompt family detection failed"},
        {"PS3 counted among the families", {4, "Test DualShock 3"}, Fault::None,
         "Controller prompt family detection failed"},
        {"a type number SDL3 lacks", {42, "Test Nothing"}, Fault::None, "Virtual controller family mapping failed"},
        {"stick resting off centre", kPadFamilies[0], Fault::DriftingStick, "Neutral controller drifts or fires"},
        {"pad kept after unplugging", kPadFamilies[1], Fault::NeverUnplugged, "Disconnected controller remains active"},
    };
    for (const Case& c : cases) {
        // A new source for each case, so that a pad left attached by a failing check cannot reach
        // the next case.
        FaultyPads source(c.fault);
        EXPECT_EQ(failureOf([&] { checkPadFamily(source, c.family); }), c.sentence) << c.what;
    }
}

TEST(ControllerPads, APadLayerThatCannotStartFailsTheFamilies) {
    plat::FakePadSource source;
    // The fake source is told to refuse init(), so both checks have to stop at their first step.
    // Their sentences differ, which tells the two checks apart in a failure.
    source.failInit = true;
    EXPECT_EQ(failureOf([&] { checkPadFamily(source, kPadFamilies[0]); }), "SDL gamepad initialization failed");
    EXPECT_EQ(failureOf([&] { checkRemappedPad(source, kDefaultPadBindings); }), "SDL initialization failed");
}

TEST(ControllerPads, TheRemappedPadRumblesStopsAndLetsGo) {
    std::array<std::uint32_t, PadAction::Count> remapped = kDefaultPadBindings;
    // Fire and Grenade trade bindings and the other actions keep their defaults. A check that
    // honours the remap then sees the right trigger throw a grenade instead of firing.
    std::swap(remapped[PadAction::Fire], remapped[PadAction::Grenade]);
    struct Case {
        const char* what;
        std::array<std::uint32_t, PadAction::Count> bindings;
        Fault fault;
        const char* sentence;
    };
    // The second row hands over the unswapped defaults with a sound pad layer, so the check has to
    // notice the missing remap by itself. The last two rows keep the swap and break the pad layer,
    // each at a different stage of the check.
    const Case cases[] = {
        {"remapped", remapped, Fault::None, ""},
        {"the remap lost", kDefaultPadBindings, Fault::None, "Remapped right trigger did not throw grenade"},
        {"motors never hear a stop", remapped, Fault::StopsLost, "Losing focus left motors running"},
        {"pad kept after unplugging", remapped, Fault::NeverUnplugged, "Disconnected pad accepted vibration"},
    };
    for (const Case& c : cases) {
        FaultyPads source(c.fault);
        EXPECT_EQ(failureOf([&] { checkRemappedPad(source, c.bindings); }), c.sentence) << c.what;
    }
}

TEST(ControllerPads, ThePlantedStopFaultLosesOnlyStops) {
    ::setenv(kPlantedFaultVariable, "rumble-never-stops", 1);
    // The source is made while the variable is set, and the variable is cleared before the check
    // runs. The fault still shows below, so it is chosen when the source is made and not read
    // again at each rumble.
    const std::unique_ptr<plat::PadSource> faulty = makeControllerPadSource();
    ::unsetenv(kPlantedFaultVariable);
    std::array<std::uint32_t, PadAction::Count> remapped = kDefaultPadBindings;
    std::swap(remapped[PadAction::Fire], remapped[PadAction::Grenade]);
    EXPECT_EQ(failureOf([&] { checkRemappedPad(*faulty, remapped); }), "Losing focus left motors running");
    // Made after the variable is cleared, this source has to pass the same check with the same
    // bindings. That shows the failure above came from the planted fault and that it does not
    // carry over to later sources.
    const std::unique_ptr<plat::PadSource> sound = makeControllerPadSource();
    EXPECT_EQ(failureOf([&] { checkRemappedPad(*sound, remapped); }), "");
}

TEST(ControllerPads, TheDeadZoneIsRadialAndTheCheckCatchesOtherShapes) {
    struct Value {
        std::int16_t x, y;
        double zone;
        float expectedX, expectedY;
    };
    // The length of the stick vector decides, not each axis. For (1500, -1500) it is about 2121 /
    // 32767 = 0.065, below 0.18. For the full diagonal it is 1.414, which is limited to 1 and
    // leaves 0.7071 on each axis.
    const Value values[] = {
        {1500, -1500, 0.18, 0.0f, 0.0f},             // inside the zone on both axes
        {16384, 0, 0.18, 0.390256f, 0.0f},           // half way: (0.5 - 0.18) / 0.82
        {32767, 0, 0.18, 1.0f, 0.0f},                // the rim
        {-32768, 0, 0.18, -1.0f, 0.0f},              // limited to -1
        {32767, 32767, 0.18, 0.707107f, 0.707107f},  // a full diagonal no faster than straight
        {29490, 0, 0.95, 0.0f, 0.0f},                // the zone limited to 0.9: 0.9 of the way is inside
        {16384, 0, -1.0, 0.500015f, 0.0f},           // a negative zone counts as none
    };
    for (const Value& v : values) {
        const auto [x, y] = applyRadialDeadZone(v.x, v.y, v.zone);
        EXPECT_NEAR(x, v.expectedX, 1e-4) << v.x << "," << v.y << " zone " << v.zone;
        EXPECT_NEAR(y, v.expectedY, 1e-4) << v.x << "," << v.y << " zone " << v.zone;
    }

    // A dead zone that judges each axis alone and does not limit the vector. A full diagonal comes
    // out as (1, 1), of length 1.414, faster than the 1 of a straight push.
    const auto square = [](std::int16_t x, std::int16_t y, double zone) {
        const auto axis = [zone](std::int16_t raw) {
            const double v = raw / 32767.0;
            return std::abs(v) <= zone ? 0.0f : static_cast<float>(v);
        };
        return std::pair{axis(x), axis(y)};
    };
    // No dead zone at all: the raw values are only scaled, so a slight offset at rest survives.
    // Beyond the zone it gives what square gives, so its different sentence shows that the check
    // tries the zone before the diagonal.
    const auto none = [](std::int16_t x, std::int16_t y, double) { return std::pair{x / 32767.0f, y / 32767.0f}; };
    EXPECT_EQ(failureOf([&] { checkDeadZone(applyRadialDeadZone); }), "");
    EXPECT_EQ(failureOf([&] { checkDeadZone(square); }), "Diagonal stick exceeds normal speed");
    EXPECT_EQ(failureOf([&] { checkDeadZone(none); }), "Stick deadzone failed");
}

TEST(ControllerPads, AFamilyTypeReplacesOnlyTheMappingsTypeField) {
    struct Case {
        const char* mapping;
        const char* expected;
    };
    // The old type field may be missing, in the middle, or last without a closing comma. In each
    // case the new one goes to the end with a comma, and the other fields keep their order, as
    // b:b1 does in the second row.
    const Case cases[] = {
        {"g,Pad,a:b0,", "g,Pad,a:b0,type:ps5,"},
        {"g,Pad,a:b0,type:xboxone,b:b1,", "g,Pad,a:b0,b:b1,type:ps5,"},
        {"g,Pad,a:b0,type:xboxone", "g,Pad,a:b0,type:ps5,"},
    };
    for (const Case& c : cases) EXPECT_EQ(withFamilyType(c.mapping, "ps5"), c.expected) << c.mapping;
}

}  // namespace
}  // namespace morvath::checks
