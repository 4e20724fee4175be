/*
 * Reads one open gamepad at a time through SDL2's controller layer, and can also plug in virtual
 * pads for the program to drive. Ids handed out are SDL instance numbers plus one; calls that need
 * a device index look it up afresh, since indexes shift as pads come and go. init() must succeed
 * before pads can be listed, opened, attached or mapped, and update() has to run for fresh input
 * to show. A family named by a mapping is kept beside SDL, keyed by the same CRC-free guid that
 * type() and mapping() use to look it up.
 */
#include "platform/input/sdl_pad_source.h"

#include <SDL.h>

#include <map>
#include <memory>
#include <optional>

#include "platform/input/pad_types.h"
#include "platform/system/sdl_subsystem.h"

namespace morvath::plat {
namespace {

// Indexed by the number of a PadAxis, so this order has to match that enum's. Virtual pads use the
// same SDL numbers for their raw axes.
constexpr SDL_GameControllerAxis kAxes[kPadAxisCount] = {
    SDL_CONTROLLER_AXIS_LEFTX,  SDL_CONTROLLER_AXIS_LEFTY,        SDL_CONTROLLER_AXIS_RIGHTX,
    SDL_CONTROLLER_AXIS_RIGHTY, SDL_CONTROLLER_AXIS_TRIGGERLEFT, SDL_CONTROLLER_AXIS_TRIGGERRIGHT,
};

bool isTrigger(PadAxis axis) { return axis == PadAxis::LeftTrigger || axis == PadAxis::RightTrigger; }

// A virtual pad's axes span the whole signed range; a trigger's rest is the bottom of it.
Sint16 rawTriggerValue(std::int16_t value) {
    // Stretches 0..32767 over the signed range: 0 gives -32768, 1 gives -32765, 16384 gives 1 and
    // 32767 gives 32767. The extra 1 taken off at zero reaches the true bottom, as doubling alone
    // would stop at -32767. Negative input counts as rest.
    const int clamped = value < 0 ? 0 : value;
    return static_cast<Sint16>(clamped * 2 - 32767 - (clamped == 0 ? 1 : 0));
}

static_assert(SDL_CONTROLLER_TYPE_XBOXONE == 2 && SDL_CONTROLLER_TYPE_PS4 == 4 && SDL_CONTROLLER_TYPE_PS5 == 7 &&
                  SDL_CONTROLLER_TYPE_VIRTUAL == 6,
              "the SDL2 numbers of pad_types.h");
static_assert(SDL_CONTROLLER_BUTTON_MAX == 21, "SDL2's buttons as pad_types.h has them");

using Motors = std::function<bool(std::uint16_t, std::uint16_t)>;

// SDL passes back the userdata of the virtual pad, a Motors held by its VirtualPad entry, and
// expects 0 for success and -1 for failure.
int SDLCALL driveMotors(void* motors, Uint16 low, Uint16 high) {
    return (*static_cast<const Motors*>(motors))(low, high) ? 0 : -1;
}

// A pad's guid as its mappings are written: without the name's CRC (bytes 2 and 3). SDL 2.26
// strips that CRC from the device's guid when it looks for a mapping, but keeps it in a mapping's
// guid when the pad has no USB ids; a mapping written with it would never be found, and a pad with
// "Xbox" in its name would get SDL's XInput layout instead.
std::string mappingGuid(SDL_JoystickGUID guid) {
    // Bytes 2 and 3 are hex digits 5 to 8 of the text: a guid starting 0300abcd comes out starting
    // 03000000.
    guid.data[2] = 0;
    guid.data[3] = 0;
    char text[64] = {};
    SDL_JoystickGetGUIDString(guid, text, sizeof text);
    return text;
}

int SDLCALL acceptRumble(void*, Uint16, Uint16) { return 0; }

// SDL2 counts joystick instances from 0; the pad source's ids start at 1, so 0 can mean "any pad".
std::int32_t idOf(SDL_JoystickID instance) { return instance + 1; }

int deviceIndexOf(std::int32_t id) {
    const int count = SDL_NumJoysticks();
    for (int i = 0; i < count; ++i) {
        if (idOf(SDL_JoystickGetDeviceInstanceID(i)) == id) return i;
    }
    return -1;
}

class SdlPadSource final : public PadSource {
public:
    ~SdlPadSource() override { shutdown(); }

    bool init() override {
        if (controllers_) return true;
        controllers_.emplace(SdlPart::GameController);
        // controllers_ holds a value only while the subsystem runs, and other methods test it for
        // that, so a failed start must empty it again.
        if (!controllers_->started()) {
            controllers_.reset();
            return false;
        }
        return true;
    }

    void shutdown() override {
        // What SDL handed out goes back before the subsystem stops. The motors are freed by
        // clear() only after their pads are closed and detached, since SDL holds raw pointers to
        // them.
        close();
        for (auto& [id, pad] : virtualPads_) {
            const int index = deviceIndexOf(id);
            SDL_JoystickClose(pad.joystick);
            if (index >= 0) SDL_JoystickDetachVirtual(index);
        }
        virtualPads_.clear();
        familyOf_.clear();
        controllers_.reset();
    }

    void update() override {
        if (controllers_) SDL_GameControllerUpdate();
    }

    std::uint64_t ticks() const override { return SDL_GetTicks64(); }

    std::vector<std::int32_t> list() override {
        std::vector<std::int32_t> ids;
        if (!controllers_) return ids;
        const int count = SDL_NumJoysticks();
        for (int i = 0; i < count; ++i) {
            if (SDL_IsGameController(i)) ids.push_back(idOf(SDL_JoystickGetDeviceInstanceID(i)));
        }
        return ids;
    }

    bool open(std::int32_t id) override {
        // The old pad goes first, so a failed open leaves no pad open rather than the previous
        // one.
        close();
        if (!controllers_) return false;
        const int index = deviceIndexOf(id);
        if (index < 0 || !SDL_IsGameController(index)) return false;
        pad_ = SDL_GameControllerOpen(index);
        return pad_ != nullptr;
    }

    void close() override {
        if (pad_ != nullptr) SDL_GameControllerClose(pad_);
        pad_ = nullptr;
    }

    bool isOpen() const override { return pad_ != nullptr; }
    bool attached() const override { return pad_ != nullptr && SDL_GameControllerGetAttached(pad_) == SDL_TRUE; }

    PadType type() const override {
        if (pad_ == nullptr) return PadType::Unknown;
        // A family named by an installed mapping wins over SDL's own detection. The guid passes
        // through mappingGuid() here and in setMapping(); otherwise a CRC in the device's guid
        // would miss the entry.
        const auto family = familyOf_.find(mappingGuid(SDL_JoystickGetGUID(SDL_GameControllerGetJoystick(pad_))));
        if (family != familyOf_.end()) return family->second;
        return padTypeOfSdl2(SDL_GameControllerGetType(pad_));
    }

    std::string name() const override {
        const char* text = pad_ ? SDL_GameControllerName(pad_) : nullptr;
        return text ? text : "";
    }

    std::int16_t axis(PadAxis axis) const override {
        return pad_ ? SDL_GameControllerGetAxis(pad_, kAxes[static_cast<int>(axis)]) : std::int16_t{0};
    }

    bool button(int button) const override {
        const std::optional<int> sdl2 = sdl2Button(button);
        if (!pad_ || !sdl2) return false;
        return SDL_GameControllerGetButton(pad_, static_cast<SDL_GameControllerButton>(*sdl2)) != 0;
    }

    bool rumble(std::uint16_t low, std::uint16_t high, std::uint32_t milliseconds) override {
        return pad_ != nullptr && SDL_GameControllerRumble(pad_, low, high, milliseconds) == 0;
    }

    std::int32_t attachVirtual(const VirtualPadDesc& desc) override {
        if (!controllers_) return -1;
        SDL_VirtualJoystickDesc d{};
        d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        d.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        d.naxes = SDL_CONTROLLER_AXIS_MAX;
        d.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        d.vendor_id = desc.vendor;
        d.product_id = desc.product;
        d.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1u;
        d.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1u;
        d.name = desc.name.c_str();
        // Where SDL can reach the handler for as long as the pad is attached.
        auto motors = desc.motors ? std::make_unique<Motors>(desc.motors) : nullptr;
        // The handler was copied to the heap so that its address stays put when the pointer moves
        // into virtualPads_ below; SDL keeps that raw address.
        if (motors) {
            d.Rumble = driveMotors;
            d.userdata = motors.get();
        } else if (desc.rumble) {
            d.Rumble = acceptRumble;
        }
        const int index = SDL_JoystickAttachVirtualEx(&d);
        if (index < 0) return -1;
        // Installed before the id is handed out, so a later open() finds the full layout. A
        // failure from here on has to detach the pad, or it would stay plugged in with no id to
        // remove it by.
        if (!addLayoutMapping(index, desc.name)) {
            SDL_JoystickDetachVirtual(index);
            return -1;
        }
        SDL_Joystick* joystick = SDL_JoystickOpen(index);
        if (joystick == nullptr) {
            SDL_JoystickDetachVirtual(index);
            return -1;
        }
        // Triggers at rest.
        SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_TRIGGERLEFT, rawTriggerValue(0));
        // Left at raw 0, the middle of the range, a trigger would read as about half pulled.
        SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, rawTriggerValue(0));
        const std::int32_t id = idOf(SDL_JoystickInstanceID(joystick));
        virtualPads_[id] = VirtualPad{joystick, std::move(motors)};
        return id;
    }

    bool setVirtualAxis(std::int32_t id, PadAxis axis, std::int16_t value) override {
        const auto found = virtualPads_.find(id);
        if (found == virtualPads_.end()) return false;
        // Sticks already use the signed range; a trigger's 0..32767 is stretched to it. The new
        // value reaches axis() at the next update().
        const Sint16 raw = isTrigger(axis) ? rawTriggerValue(value) : value;
        return SDL_JoystickSetVirtualAxis(found->second.joystick, static_cast<int>(kAxes[static_cast<int>(axis)]), raw) ==
               0;
    }

    bool setVirtualButton(std::int32_t id, int button, bool down) override {
        const auto found = virtualPads_.find(id);
        const std::optional<int> sdl2 = sdl2Button(button);
        if (found == virtualPads_.end() || !sdl2) return false;
        // The SDL2 button number serves directly as the raw button, because addLayoutMapping()
        // binds b0 to b20 in that same order.
        return SDL_JoystickSetVirtualButton(found->second.joystick, *sdl2, down ? SDL_PRESSED : SDL_RELEASED) == 0;
    }

    bool detachVirtual(std::int32_t id) override {
        const auto found = virtualPads_.find(id);
        if (found == virtualPads_.end()) return false;
        SDL_JoystickClose(found->second.joystick);
        const int index = deviceIndexOf(id);
        const bool detached = index >= 0 && SDL_JoystickDetachVirtual(index) == 0;
        virtualPads_.erase(found);  // the motors' handler last: SDL is done with it
        return detached;
    }

    std::string mapping(std::int32_t id) override {
        const int index = controllers_ ? deviceIndexOf(id) : -1;
        if (index < 0) return {};
        char* text = SDL_GameControllerMappingForDeviceIndex(index);
        if (text == nullptr) return {};
        std::string result = text;
        SDL_free(text);
        const auto family = familyOf_.find(mappingGuid(SDL_JoystickGetDeviceGUID(index)));
        if (family != familyOf_.end()) {
            for (const PadTypeRow& row : kPadTypes) {
                // The first numbered row with the family wins: Other is written as type:standard
                // whichever row it came from, and Virtual, with no numbered row, adds no field.
                if (row.number >= 0 && row.type == family->second) {
                    if (!result.empty() && result.back() != ',') result.push_back(',');
                    result.append("type:").append(row.name).push_back(',');
                    break;
                }
            }
        }
        return result;
    }

    bool setMapping(std::string_view mapping) override {
        if (!controllers_) return false;
        const MappingParts parts = splitMapping(mapping);
        // There has to be text after the guid, because the guid is cut off by its length below and
        // the normalized one put in front of the rest.
        if (parts.guid.empty() || parts.guid.size() >= parts.withoutType.size()) return false;
        const std::string guid = mappingGuid(SDL_JoystickGetGUIDFromString(parts.guid.c_str()));
        const std::string text = guid + parts.withoutType.substr(parts.guid.size());
        // SDL returns 1 for a new mapping and 0 for a replaced one, so only a negative result is a
        // failure. The family is recorded after that check, so a refused mapping leaves the old
        // one in place.
        if (SDL_GameControllerAddMapping(text.c_str()) < 0) return false;
        if (parts.type) {
            familyOf_[guid] = *parts.type;
        } else {
            // A mapping without a type also cancels the family an earlier one named, which lets
            // type() fall back to SDL's number.
            familyOf_.erase(guid);
        }
        return true;
    }

private:
    // The pad layout of every virtual pad: every button of the layout, the touchpad included,
    // which SDL's own mapping for virtual pads leaves out.
    static bool addLayoutMapping(int index, const std::string& name) {
        const std::string mapping = mappingGuid(SDL_JoystickGetDeviceGUID(index)) + "," + name +
                                    ",a:b0,b:b1,x:b2,y:b3,back:b4,guide:b5,start:b6,leftstick:b7,rightstick:b8,"
                                    "leftshoulder:b9,rightshoulder:b10,dpup:b11,dpdown:b12,dpleft:b13,dpright:b14,"
                                    "misc1:b15,paddle1:b16,paddle2:b17,paddle3:b18,paddle4:b19,touchpad:b20,"
                                    "leftx:a0,lefty:a1,rightx:a2,righty:a3,lefttrigger:a4,righttrigger:a5,";
        return SDL_GameControllerAddMapping(mapping.c_str()) >= 0 && SDL_IsGameController(index);
    }

    struct VirtualPad {
        SDL_Joystick* joystick = nullptr;
        std::unique_ptr<Motors> motors;  // the Rumble callback's user data
    };

    std::optional<SdlSubsystem> controllers_;
    SDL_GameController* pad_ = nullptr;
    std::map<std::int32_t, VirtualPad> virtualPads_;
    // The families that installed mappings name, by guid: SDL2 keeps no "type:" field.
    std::map<std::string, PadType> familyOf_;
};

}  // namespace

std::unique_ptr<PadSource> makeSdlPadSource() { return std::make_unique<SdlPadSource>(); }

}  // namespace morvath::plat
