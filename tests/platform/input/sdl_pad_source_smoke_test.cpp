// The SDL2 pad source with virtual pads: attached, seen, read, rumbled and unplugged.

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/input/pad_types.h"
#include "platform/input/sdl_pad_source.h"
#include "platform/window/sdl_smoke.h"

namespace morvath::plat {
namespace {

// Asks for a new list on each call, so the same id can be checked before and after an unplug.
bool listed(PadSource& source, std::int32_t id) {
    const auto ids = source.list();
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Follows one pad through its whole life. The order matters: init, attach, update, open, and then
// an update between setting a virtual input and reading it back.
TEST(SdlPadSource, AVirtualPadIsSeenReadAndUnplugged) {
    testing::useSmokeVideoDriver();
    auto source = makeSdlPadSource();
    ASSERT_TRUE(source->init());
    VirtualPadDesc desc;
    desc.name = "Smoke DualSense";
    // With these USB ids the source reports PS5 below, whereas a virtual pad without ids is
    // reported as Virtual.
    desc.vendor = 0x054C;
    desc.product = 0x0CE6;
    const std::int32_t id = source->attachVirtual(desc);
    ASSERT_GT(id, 0) << "pad ids are never 0";
    source->update();
    ASSERT_TRUE(listed(*source, id));
    ASSERT_TRUE(source->open(id));
    EXPECT_TRUE(source->attached());
    EXPECT_EQ(source->type(), PadType::PS5);
    EXPECT_EQ(source->name(), "Smoke DualSense");

    EXPECT_EQ(source->axis(PadAxis::LeftTrigger), 0) << "triggers rest at 0";
    // The three axes get different values, so a mix-up between sticks or triggers would show. The
    // negative one proves that the sign survives.
    ASSERT_TRUE(source->setVirtualAxis(id, PadAxis::LeftX, -20000));
    ASSERT_TRUE(source->setVirtualAxis(id, PadAxis::RightY, 12345));
    ASSERT_TRUE(source->setVirtualAxis(id, PadAxis::RightTrigger, 32767));
    ASSERT_TRUE(source->setVirtualButton(id, 3, true));
    ASSERT_TRUE(source->setVirtualButton(id, 20, true));
    source->update();
    EXPECT_EQ(source->axis(PadAxis::LeftX), -20000);
    EXPECT_EQ(source->axis(PadAxis::RightY), 12345);
    EXPECT_EQ(source->axis(PadAxis::RightTrigger), 32767);
    EXPECT_TRUE(source->button(3));
    EXPECT_TRUE(source->button(20)) << "the touchpad is mapped";
    // Button 0 was never pressed: this shows that pressing 3 and 20 does not spill over to others.
    EXPECT_FALSE(source->button(0));
    EXPECT_FALSE(source->button(21)) << "codes past the layout read as up";
    EXPECT_FALSE(source->button(-1));
    EXPECT_TRUE(source->rumble(1000, 2000, 50));

    // The pad is unplugged while the source still has it open. After the next update attached() is
    // false and the id has left the list, and close() is still called to let go of it.
    ASSERT_TRUE(source->detachVirtual(id));
    source->update();
    EXPECT_FALSE(source->attached());
    EXPECT_FALSE(listed(*source, id));
    source->close();
    EXPECT_FALSE(source->isOpen());
    source->shutdown();
}

// Uses two pads that differ in their motors, then stops the source with one of them still open.
TEST(SdlPadSource, APadWithoutMotorsRefusesRumbleAndShutdownUnplugsVirtualPads) {
    testing::useSmokeVideoDriver();
    auto source = makeSdlPadSource();
    ASSERT_TRUE(source->init());
    VirtualPadDesc desc;
    desc.rumble = false;
    const std::int32_t first = source->attachVirtual(desc);
    const std::int32_t second = source->attachVirtual(VirtualPadDesc{});
    ASSERT_GT(first, 0);
    ASSERT_GT(second, first);
    ASSERT_TRUE(source->open(first));
    EXPECT_FALSE(source->rumble(1000, 1000, 50));
    // Opens the second pad without closing the first. The source has one current pad, and rumble
    // goes to the one opened last, which is why the answer changes from false to true.
    ASSERT_TRUE(source->open(second));
    EXPECT_TRUE(source->rumble(1000, 1000, 50));
    EXPECT_FALSE(source->open(12345)) << "an id no pad has";
    EXPECT_FALSE(source->setVirtualButton(12345, 0, true));

    source->shutdown();
    EXPECT_FALSE(source->isOpen());
    EXPECT_TRUE(source->list().empty()) << "a stopped layer lists nothing";
    // Starting the same source again shows that the pads are really gone: the empty list above
    // could also come from the source merely being stopped.
    ASSERT_TRUE(source->init());
    source->update();
    EXPECT_TRUE(source->list().empty()) << "the virtual pads went with the shutdown";
    source->shutdown();
}

// SDL2 keeps no family in a mapping: the pad source does, by the mapping's guid, over what the USB
// ids say, until a mapping without one comes.
TEST(SdlPadSource, AMappingsTypeFieldSetsThePadsFamily) {
    testing::useSmokeVideoDriver();
    auto source = makeSdlPadSource();
    ASSERT_TRUE(source->init());
    VirtualPadDesc desc;
    desc.name = "Family Xbox pad";  // SDL2 would give "Xbox" pads without a mapping its XInput layout
    const std::int32_t id = source->attachVirtual(desc);
    ASSERT_GT(id, 0);
    // Kept as the base for the changed mappings below and to restore the pad's own mapping at the
    // end.
    const std::string original = source->mapping(id);
    ASSERT_FALSE(original.empty());
    EXPECT_EQ(original.find("type:"), std::string::npos);
    ASSERT_TRUE(source->open(id));
    EXPECT_EQ(source->type(), PadType::Virtual) << "a virtual pad without USB ids";
    // These inputs are set once and read again after the last setMapping, so they also prove that
    // swapping mappings leaves the pad's layout as it was.
    ASSERT_TRUE(source->setVirtualAxis(id, PadAxis::RightY, 1000));
    ASSERT_TRUE(source->setVirtualButton(id, 20, true));
    source->update();
    EXPECT_EQ(source->axis(PadAxis::RightY), 1000) << "the pad's own layout, not XInput's";
    EXPECT_EQ(source->axis(PadAxis::LeftTrigger), 0);
    EXPECT_TRUE(source->button(20));

    // The new family shows on the open pad at once, without an update or a reopen. Appending
    // relies on the text ending in a comma; otherwise the field would merge with the one before
    // it.
    ASSERT_TRUE(source->setMapping(original + "type:ps4,"));
    EXPECT_EQ(source->type(), PadType::PS4);
    EXPECT_NE(source->mapping(id).find("type:ps4,"), std::string::npos) << "the field reads back";
    // The mapping read back now carries type:ps4, so the old field is cut out first. Simply
    // appending would leave two type fields in one text.
    ASSERT_TRUE(source->setMapping(splitMapping(source->mapping(id)).withoutType + "type:xboxone,"));
    EXPECT_EQ(source->type(), PadType::XboxOne);
    ASSERT_TRUE(source->setMapping(original));
    EXPECT_EQ(source->type(), PadType::Virtual) << "a mapping without the field gives the ids' family back";
    source->update();
    EXPECT_EQ(source->axis(PadAxis::RightY), 1000) << "a mapping read back and installed keeps the layout";
    EXPECT_TRUE(source->button(20));
    EXPECT_FALSE(source->setMapping("not a mapping"));
    source->shutdown();
}

TEST(SdlPadSource, AVirtualPadsMotorsHearEveryRequestAndSdl3sExtraButtonsReadUp) {
    testing::useSmokeVideoDriver();
    auto source = makeSdlPadSource();
    ASSERT_TRUE(source->init());
    std::vector<std::pair<std::uint16_t, std::uint16_t>> heard;
    VirtualPadDesc desc;
    // The callback's answer becomes the result of rumble(). A refused request is still recorded,
    // so {1, 5} appears in the expected list although that call returns false. The strengths
    // arrive unscaled, and a stop arrives as {0, 0}.
    desc.motors = [&heard](std::uint16_t low, std::uint16_t high) {
        heard.emplace_back(low, high);
        return low != 1;  // a strength of 1 is refused
    };
    const std::int32_t id = source->attachVirtual(desc);
    ASSERT_TRUE(source->open(id));
    EXPECT_TRUE(source->rumble(32767, 49151, 100));
    EXPECT_TRUE(source->rumble(0, 0, 0));
    EXPECT_FALSE(source->rumble(1, 5, 100));
    const std::vector<std::pair<std::uint16_t, std::uint16_t>> expected = {{32767, 49151}, {0, 0}, {1, 5}};
    EXPECT_EQ(heard, expected);

    // Codes from 21 up are valid button codes with no SDL2 counterpart, so setting one fails and
    // reading one gives up, with no error for the caller to handle.
    for (int code = 21; code < kGamepadButtonCodes; ++code) {
        EXPECT_FALSE(source->setVirtualButton(id, code, true)) << code;
        EXPECT_FALSE(source->button(code)) << code;
    }
    ASSERT_TRUE(source->detachVirtual(id));
    source->shutdown();
}

}  // namespace
}  // namespace morvath::plat
