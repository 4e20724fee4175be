#pragma once
// Gamepads as the game reads them: the connected pads by id, one open pad with its axes, buttons,
// type, name and rumble, and the millisecond tick the pad code paces its searches by. Virtual
// pads, attached and driven by the program itself, let self-checks and tests play a pad.
//
// Button numbers are the gamepad layout's: 0 south, 1 east, 2 west, 3 north, 4 back, 5 guide,
// 6 start, 7 left stick, 8 right stick, 9 left shoulder, 10 right shoulder, 11..14 D-pad up,
// down, left, right, 15 misc, 16..19 paddles, 20 touchpad; higher numbers exist on no pad here
// and read as up.
//
// Pads are known by ids that are never 0 and are not reused while the program runs.
//
// The pad source never takes events from the window system's queue; the window pump is the only
// consumer of it. update() brings the pads' state and the list of pads up to date by itself.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace morvath::plat {

enum class PadAxis { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger };
inline constexpr int kPadAxisCount = 6;
inline constexpr int kPadButtonCount = 21;  // 0..20

enum class PadType { Unknown, Xbox360, XboxOne, PS3, PS4, PS5, SwitchPro, Virtual, Other };

// A pad the program attaches to itself.
struct VirtualPadDesc {
    std::string name = "Virtual pad";
    std::uint16_t vendor = 0;   // USB ids; the type of a pad follows from them
    std::uint16_t product = 0;
    bool rumble = true;         // the pad accepts rumble
    // The pad's motors: each rumble request's low- and high-frequency strengths go to it (stops
    // included) and its answer is the pad's; it replaces `rumble`. Called on the thread that
    // rumbles or updates the pads.
    std::function<bool(std::uint16_t low, std::uint16_t high)> motors;
};

class PadSource {
public:
    virtual ~PadSource() = default;

    // Starts the pad layer; false when it cannot start.
    virtual bool init() = 0;
    // Closes the open pad, detaches virtual pads and stops the layer; safe to repeat.
    virtual void shutdown() = 0;
    // Reads the pads' current state and notices pads plugged in or out.
    virtual void update() = 0;
    // Milliseconds since the layer started.
    virtual std::uint64_t ticks() const = 0;

    // Ids of the connected gamepads, in the system's order.
    virtual std::vector<std::int32_t> list() = 0;
    // Opens a pad by id, closing any other; false when it cannot be opened.
    virtual bool open(std::int32_t id) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // The open pad is still plugged in.
    virtual bool attached() const = 0;

    virtual PadType type() const = 0;
    virtual std::string name() const = 0;
    // -32768..32767 for sticks (y positive downward), 0..32767 for triggers.
    virtual std::int16_t axis(PadAxis axis) const = 0;
    virtual bool button(int button) const = 0;
    // Strengths 0..65535 for the low- and high-frequency motors; false when the pad refuses.
    virtual bool rumble(std::uint16_t low, std::uint16_t high, std::uint32_t milliseconds) = 0;

    // Virtual pads: attach returns the new pad's id, or -1.
    virtual std::int32_t attachVirtual(const VirtualPadDesc& desc) = 0;
    virtual bool setVirtualAxis(std::int32_t id, PadAxis axis, std::int16_t value) = 0;
    virtual bool setVirtualButton(std::int32_t id, int button, bool down) = 0;
    virtual bool detachVirtual(std::int32_t id) = 0;

    // Mappings, in the text form of SDL's controller database: "<guid>,<name>,<field>:<value>,...".
    // A connected pad's mapping by id; "" when it has none.
    virtual std::string mapping(std::int32_t id) = 0;
    // Installs a mapping for the pads of its guid, replacing theirs; a "type:" field names the
    // family in SDL3's words (pad_types.h) and wins over the family the USB ids give. False when
    // the text is refused.
    virtual bool setMapping(std::string_view mapping) = 0;
};

}  // namespace morvath::plat
