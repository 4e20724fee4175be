/*
 * Simulates gamepads with a map from id to pad plus the id of the open one. The test changes pads
 * in the map, and the reading methods look the open pad up there on each call, so a change shows
 * at once without update(). An unplugged pad stays open by id but reads as neutral, which lets a
 * test play a pad pulled out in use.
 */
#include "platform/input/fake_pad_source.h"

#include "platform/input/pad_types.h"

namespace morvath::plat {

std::int32_t FakePadSource::plugIn(Pad pad) {
    // Ids start at 1 and only rise, so an unplugged pad's id is not given out again.
    const std::int32_t id = nextId_++;
    if (pad.guid.empty()) pad.guid = "fake" + std::to_string(id);
    pads_.emplace(id, std::move(pad));
    return id;
}

void FakePadSource::unplug(std::int32_t id) { pads_.erase(id); }

bool FakePadSource::init() {
    started = !failInit;
    return started;
}

void FakePadSource::shutdown() {
    open_.reset();
    started = false;
}

std::vector<std::int32_t> FakePadSource::list() {
    ++listCalls;
    std::vector<std::int32_t> ids;
    for (const auto& [id, pad] : pads_) ids.push_back(id);
    return ids;
}

bool FakePadSource::open(std::int32_t id) {
    const auto found = pads_.find(id);
    // A refusal leaves the pad that was open before still open.
    if (found == pads_.end() || !found->second.openable) return false;
    open_ = id;
    return true;
}

// Looks up by id each time instead of keeping a pointer, which unplugging would leave dangling.
// Null means no pad is open or the open one is gone.
const FakePadSource::Pad* FakePadSource::openPad() const {
    if (!open_) return nullptr;
    const auto found = pads_.find(*open_);
    return found == pads_.end() ? nullptr : &found->second;
}

PadType FakePadSource::type() const {
    const Pad* pad = openPad();
    return pad ? pad->type : PadType::Unknown;
}

std::string FakePadSource::name() const {
    const Pad* pad = openPad();
    return pad ? pad->name : std::string{};
}

std::int16_t FakePadSource::axis(PadAxis axis) const {
    const Pad* pad = openPad();
    return pad ? pad->axes[static_cast<int>(axis)] : std::int16_t{0};
}

bool FakePadSource::button(int button) const {
    const Pad* pad = openPad();
    return pad && button >= 0 && button < kPadButtonCount && pad->buttons[button];
}

bool FakePadSource::rumble(std::uint16_t low, std::uint16_t high, std::uint32_t milliseconds) {
    // Recorded before the pad is looked up, so requests made with no pad, or refused by it, are
    // kept as well.
    rumbles.push_back({low, high, milliseconds});
    const Pad* pad = openPad();
    if (pad && pad->motors) return pad->motors(low, high);
    return pad && pad->rumbleWorks;
}

std::int32_t FakePadSource::attachVirtual(const VirtualPadDesc& desc) {
    Pad pad;
    pad.name = desc.name;
    pad.type = PadType::Virtual;
    pad.rumbleWorks = desc.rumble;
    pad.motors = desc.motors;
    pad.mapping = "a:b0,b:b1,x:b2,y:b3,leftx:a0,lefty:a1,rightx:a2,righty:a3,lefttrigger:a4,righttrigger:a5,";
    return plugIn(std::move(pad));
}

bool FakePadSource::setVirtualAxis(std::int32_t id, PadAxis axis, std::int16_t value) {
    // Checked first because setAxis() throws for an unknown id, while this call has to answer
    // false.
    if (pads_.count(id) == 0) return false;
    setAxis(id, axis, value);
    return true;
}

bool FakePadSource::setVirtualButton(std::int32_t id, int button, bool down) {
    if (pads_.count(id) == 0 || button < 0 || button >= kPadButtonCount) return false;
    setButton(id, button, down);
    return true;
}

bool FakePadSource::detachVirtual(std::int32_t id) { return pads_.erase(id) != 0; }

std::string FakePadSource::mapping(std::int32_t id) {
    const auto found = pads_.find(id);
    if (found == pads_.end()) return {};
    return found->second.guid + "," + found->second.name + "," + found->second.mapping;
}

bool FakePadSource::setMapping(std::string_view text) {
    const MappingParts parts = splitMapping(text);
    // The search starts just past the guid's comma, to find the one that ends the name. For
    // "g1,Pad,a:b0" it starts at 3 and finds 6, so "a:b0" is stored.
    const std::size_t nameEnd = parts.withoutType.find(',', parts.guid.size() + 1);
    if (parts.guid.empty() || nameEnd == std::string::npos) return false;
    // Every pad with this guid is changed. Finding none still counts as success, but nothing is
    // kept for pads plugged in later.
    for (auto& [id, pad] : pads_) {
        if (pad.guid != parts.guid) continue;
        pad.mapping = parts.withoutType.substr(nameEnd + 1);
        if (parts.type) pad.type = *parts.type;
    }
    return true;
}

}  // namespace morvath::plat
