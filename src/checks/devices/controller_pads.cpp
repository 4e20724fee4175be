/*
 * Supplies the controller checks with their pad layer, mapping text and menu changes, each in a
 * plain form and, for some, a deliberately damaged one. makeControllerPadSource looks up its
 * faults once, when the source is built, while the two menu functions look theirs up on each call.
 * Without a planted fault the SDL source is returned unwrapped. A button assignment needs
 * menu.padRebindAction to name the capturing action beforehand.
 */
#include "checks/devices/controller_pads.h"

#include <algorithm>

#include "checks/harness/planted_faults.h"
#include "frontend/input/menu_keys.h"
#include "frontend/settings_file.h"
#include "platform/input/sdl_pad_source.h"

namespace morvath::checks {
namespace {

// The pad layer with a planted fault: requests to stop the motors get lost on the way, or every
// pad is reported as an Xbox pad whatever its mapping says.
class FaultyPadSource final : public plat::PadSource {
public:
    FaultyPadSource(std::unique_ptr<plat::PadSource> inner, bool stopsLost, bool familyIgnored)
        : inner_(std::move(inner)), stopsLost_(stopsLost), familyIgnored_(familyIgnored) {}

    bool init() override { return inner_->init(); }
    void shutdown() override { inner_->shutdown(); }
    void update() override { inner_->update(); }
    std::uint64_t ticks() const override { return inner_->ticks(); }
    std::vector<std::int32_t> list() override { return inner_->list(); }
    bool open(std::int32_t id) override { return inner_->open(id); }
    void close() override { inner_->close(); }
    bool isOpen() const override { return inner_->isOpen(); }
    bool attached() const override { return inner_->attached(); }
    // Only the type is falsified; name() and mapping() still give the inner source's answers.
    plat::PadType type() const override { return familyIgnored_ ? plat::PadType::XboxOne : inner_->type(); }
    std::string name() const override { return inner_->name(); }
    std::int16_t axis(plat::PadAxis axis) const override { return inner_->axis(axis); }
    bool button(int button) const override { return inner_->button(button); }
    bool rumble(std::uint16_t low, std::uint16_t high, std::uint32_t milliseconds) override {
        // A stop is both strengths at 0; a request of (0, 500) still goes through. Answering with
        // isOpen() makes the lost stop look accepted whenever a pad is open.
        if (stopsLost_ && low == 0 && high == 0) return inner_->isOpen();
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
    std::unique_ptr<plat::PadSource> inner_;
    bool stopsLost_;
    bool familyIgnored_;
};

}  // namespace

// With "type:ps4,a:b0," and "xboxone", the first nine characters go and the result is
// "a:b0,type:xboxone,". What remains of the text must be empty or end in a comma, as none is put
// before the new field.
std::string withFamilyType(std::string mapping, std::string_view typeName) {
    const std::size_t field = mapping.find("type:");
    if (field != std::string::npos) {
        const std::size_t comma = mapping.find(',', field);
        mapping.erase(field, comma == std::string::npos ? std::string::npos : comma + 1 - field);
    }
    mapping.append("type:").append(typeName).push_back(',');
    return mapping;
}

// The strengths are overwritten each time, so a stop that arrives shows as 0 and 0 with the count
// raised by one.
bool countRumbleRequest(RumbleCounter& counter, std::uint16_t low, std::uint16_t high) {
    ++counter.requests;
    counter.lastLow = low;
    counter.lastHigh = high;
    return true;
}

std::unique_ptr<plat::PadSource> makeControllerPadSource() {
    std::unique_ptr<plat::PadSource> source = plat::makeSdlPadSource();
    const bool stopsLost = faultPlanted("rumble-never-stops");
    const bool familyIgnored = faultPlanted("pad-family-ignored");
    if (stopsLost || familyIgnored) {
        source = std::make_unique<FaultyPadSource>(std::move(source), stopsLost, familyIgnored);
    }
    return source;
}

void assignCapturedButton(Menu& menu, std::uint32_t code) {
    if (!faultPlanted("remap-swaps-wrong-buttons")) {
        assignPadButton(menu, code);
        return;
    }
    auto& bindings = menu.padBindings;
    // The cast turns -1, the value left when a capture has ended, into a huge index, so the one
    // bounds test below rejects that too.
    const auto action = static_cast<std::size_t>(menu.padRebindAction);
    if (action >= bindings.size()) return;
    const auto holder = std::ranges::find(bindings, code);
    if (holder != bindings.end() && holder != bindings.begin() + static_cast<std::ptrdiff_t>(action)) {
        // If action 0 captures a button held by action 2, action 3 gets action 0's old button and
        // action 2 keeps its own. A holder in the last place wraps round to action 0. The old
        // button must be read here, before the capturing action is overwritten.
        const auto wrong = static_cast<std::size_t>(holder - bindings.begin() + 1) % bindings.size();
        bindings[wrong] = bindings[action];
    }
    bindings[action] = code;
    menu.padRebindAction = -1;
    menu.statusText = L"Button assigned";
    storeSettings(menu);
}

void setPlayStationGlyphs(Menu& menu, bool playStation) {
    if (faultPlanted("prompts-wrong-family")) playStation = !playStation;
    menu.padFamily = playStation ? 1 : 0;
}

}  // namespace morvath::checks
