#pragma once
// Headless pad source for tests: pads are plugged in and out, moved and pressed by the test; the
// tick is the test's; every rumble request is recorded and answered as the pad says.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/input/pad_source.h"

namespace morvath::plat {

class FakePadSource final : public PadSource {
public:
    struct Pad {
        std::string name = "Fake pad";
        PadType type = PadType::XboxOne;
        bool openable = true;
        bool rumbleWorks = true;
        std::array<std::int16_t, kPadAxisCount> axes{};
        std::array<bool, kPadButtonCount> buttons{};
        std::string guid;     // the first field of its mapping; "fake<id>" when left empty
        std::string mapping;  // its mapping's fields after the name
        std::function<bool(std::uint16_t, std::uint16_t)> motors;  // answers rumble in place of rumbleWorks
    };
    struct RumbleCall {
        std::uint16_t low = 0;
        std::uint16_t high = 0;
        std::uint32_t milliseconds = 0;
        friend bool operator==(const RumbleCall&, const RumbleCall&) = default;
    };

    // --- scripted by the test ---
    bool failInit = false;
    std::uint64_t now = 0;

    std::int32_t plugIn() { return plugIn(Pad{}); }
    std::int32_t plugIn(Pad pad);
    void unplug(std::int32_t id);
    Pad& pad(std::int32_t id) { return pads_.at(id); }
    void setAxis(std::int32_t id, PadAxis axis, std::int16_t value) {
        pads_.at(id).axes[static_cast<int>(axis)] = value;
    }
    void setButton(std::int32_t id, int button, bool down) { pads_.at(id).buttons.at(button) = down; }

    // --- recorded ---
    std::uint32_t listCalls = 0;
    std::uint32_t updateCalls = 0;
    std::vector<RumbleCall> rumbles;
    bool started = false;
    std::optional<std::int32_t> openId() const { return open_; }

    // --- PadSource ---
    bool init() override;
    void shutdown() override;
    void update() override { ++updateCalls; }
    std::uint64_t ticks() const override { return now; }
    std::vector<std::int32_t> list() override;
    bool open(std::int32_t id) override;
    void close() override { open_.reset(); }
    bool isOpen() const override { return open_.has_value(); }
    bool attached() const override { return open_ && pads_.count(*open_) != 0; }
    PadType type() const override;
    std::string name() const override;
    std::int16_t axis(PadAxis axis) const override;
    bool button(int button) const override;
    bool rumble(std::uint16_t low, std::uint16_t high, std::uint32_t milliseconds) override;
    std::int32_t attachVirtual(const VirtualPadDesc& desc) override;
    bool setVirtualAxis(std::int32_t id, PadAxis axis, std::int16_t value) override;
    bool setVirtualButton(std::int32_t id, int button, bool down) override;
    bool detachVirtual(std::int32_t id) override;
    std::string mapping(std::int32_t id) override;
    bool setMapping(std::string_view mapping) override;

private:
    const Pad* openPad() const;

    std::map<std::int32_t, Pad> pads_;
    std::optional<std::int32_t> open_;
    std::int32_t nextId_ = 1;
};

}  // namespace morvath::plat
