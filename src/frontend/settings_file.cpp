#include "frontend/settings_file.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <stdexcept>

#include "platform/system/replace_file.h"

namespace morvath {

namespace {

constexpr std::uint32_t kMsaaValues[] = {0, 2, 4, 8};
constexpr std::uint32_t kFpsValues[] = {0, 30, 60, 120, 144, 175};
constexpr std::uint32_t kNoCeiling = std::numeric_limits<std::uint32_t>::max();

// One plain setting: a number clamped on reading (below `floor` reads as `floorValue`, above
// `ceiling` as `ceiling`), a number that must be one of `allowed` (else the pair is ignored), or
// a flag (non-zero reads as 1).
struct Setting {
    std::string_view key;
    std::uint32_t MenuSettings::*number = nullptr;
    bool MenuSettings::*flag = nullptr;
    std::uint32_t floor = 0;
    std::uint32_t floorValue = 0;
    std::uint32_t ceiling = kNoCeiling;
    std::span<const std::uint32_t> allowed;
};

constexpr Setting clamped(std::string_view key, std::uint32_t MenuSettings::*field, std::uint32_t ceiling,
                          std::uint32_t floor = 0, std::uint32_t floorValue = 0) {
    return {key, field, nullptr, floor, floorValue, ceiling, {}};
}
constexpr Setting oneOf(std::string_view key, std::uint32_t MenuSettings::*field,
                        std::span<const std::uint32_t> allowed) {
    return {key, field, nullptr, 0, 0, kNoCeiling, allowed};
}
constexpr Setting flag(std::string_view key, bool MenuSettings::*field) {
    return {key, nullptr, field, 0, 0, kNoCeiling, {}};
}

// In the file's order; the bindings and monitorDevice follow them.
constexpr Setting kSettings[] = {
    clamped("difficulty", &MenuSettings::difficulty, 2),
    clamped("sensitivity", &MenuSettings::sensitivity, 10, 1, 1),
    clamped("sfx", &MenuSettings::sfx, 100),
    clamped("music", &MenuSettings::music, 100),
    clamped("display_mode", &MenuSettings::display_mode, 2),
    flag("invert", &MenuSettings::invert),
    clamped("resolution", &MenuSettings::resolution, 8),
    flag("sway", &MenuSettings::sway),
    clamped("quality", &MenuSettings::quality, 1),
    clamped("renderer", &MenuSettings::renderer, 3),
    clamped("fov", &MenuSettings::fov, 110, 51, 50),  // 50 itself reads as 50, like anything below 51
    clamped("aspect", &MenuSettings::aspect, 5),
    flag("performanceDisplay", &MenuSettings::performanceDisplay),
    flag("headphoneAudio", &MenuSettings::headphoneAudio),
    clamped("textureFiltering", &MenuSettings::textureFiltering, 1),
    oneOf("msaa", &MenuSettings::msaa, kMsaaValues),
    oneOf("fps", &MenuSettings::fps, kFpsValues),
    flag("vsync", &MenuSettings::vsync),
    flag("controller", &MenuSettings::controller),
    clamped("padSensitivity", &MenuSettings::padSensitivity, 10, 1, 1),
    clamped("padDeadzone", &MenuSettings::padDeadzone, 40, 6, 5),
    flag("padInvert", &MenuSettings::padInvert),
    clamped("padSensitivityY", &MenuSettings::padSensitivityY, 10, 1, 1),
    clamped("padVibration", &MenuSettings::padVibration, 100),
};

constexpr std::string_view kMonitorDeviceKey = "monitorDevice";
constexpr std::string_view kFullscreenKey = "fullscreen";  // an older file's display choice
constexpr std::string_view kPadBindPrefix = "padBind";
constexpr std::string_view kKeyPrefix = "key";
constexpr std::uint32_t kSkippedKeyNumber = 6;  // "key6" names no action
constexpr std::uint32_t kLeftTrigger = 32;
constexpr std::uint32_t kRightTrigger = 33;
constexpr std::uint32_t kFirstTriggerlessButton = 26;
constexpr std::uint32_t kHighestKeyCode = 255;

// The blank-separated tokens of a text; tokens never hold these bytes.
class Tokens {
public:
    explicit Tokens(std::string_view text) : text_(text) {}
    std::optional<std::string_view> next() {
        const std::size_t start = text_.find_first_not_of(kBlanks, at_);
        if (start == std::string_view::npos) return std::nullopt;
        newLine_ = text_.substr(at_, start - at_).find('\n') != std::string_view::npos;
        const std::size_t end = std::min(text_.find_first_of(kBlanks, start), text_.size());
        at_ = end;
        return text_.substr(start, end - start);
    }
    // Whether a line feed stood before the token last taken.
    bool startedLine() const { return newLine_; }
    // The token last taken is read again by the next call.
    void putBack(std::string_view token) { at_ = static_cast<std::size_t>(token.data() - text_.data()); }

private:
    static constexpr std::string_view kBlanks{" \t\n\v\f\r"};
    std::string_view text_;
    std::size_t at_ = 0;
    bool newLine_ = false;
};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A value: decimal digits only, at most 4294967295.
std::optional<std::uint32_t> parseValue(std::string_view token) {
    if (token.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : token) {
        if (!isDigit(c)) return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        if (value > kNoCeiling) return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

// The number a key's rest starts with, read like std::stoi: an optional sign, then digits, and
// whatever follows is not looked at. Nothing when there is no digit or the number is past 32 bits.
std::optional<std::int64_t> leadingNumber(std::string_view rest) {
    std::size_t at = 0;
    bool negative = false;
    if (at < rest.size() && (rest[at] == '+' || rest[at] == '-')) negative = rest[at++] == '-';
    if (at >= rest.size() || !isDigit(rest[at])) return std::nullopt;
    std::int64_t value = 0;
    for (; at < rest.size() && isDigit(rest[at]); ++at) {
        value = value * 10 + (rest[at] - '0');
        if (value > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
    }
    return negative ? -value : value;
}

void applyPadBinding(std::string_view rest, std::uint32_t value, MenuSettings& settings) {
    if (rest.empty()) return;
    std::uint32_t action = 0;
    for (const char c : rest) {
        if (!isDigit(c)) return;
        action = std::min<std::uint32_t>(action * 10 + static_cast<std::uint32_t>(c - '0'), PadAction::Count);
    }
    if (action >= PadAction::Count) return;
    if (value < kFirstTriggerlessButton || value == kLeftTrigger || value == kRightTrigger) {
        settings.padBindings[action] = value;
    }
}

void applyKeyBinding(std::string_view rest, std::uint32_t value, MenuSettings& settings) {
    const std::optional<std::int64_t> n = leadingNumber(rest);
    if (!n || *n < 0 || *n == kSkippedKeyNumber) return;
    const std::int64_t action = *n > kSkippedKeyNumber ? *n - 1 : *n;
    if (action >= KeyAction::Count) return;
    if (value >= 1 && value <= kHighestKeyCode) settings.keyBindings[static_cast<std::size_t>(action)] = value;
}

void applySetting(const Setting& setting, std::uint32_t value, MenuSettings& settings) {
    if (setting.flag) {
        settings.*setting.flag = value != 0;
        return;
    }
    if (!setting.allowed.empty()) {
        if (std::find(setting.allowed.begin(), setting.allowed.end(), value) != setting.allowed.end()) {
            settings.*setting.number = value;
        }
        return;
    }
    if (value < setting.floor) value = setting.floorValue;
    settings.*setting.number = std::min(value, setting.ceiling);
}

void applyPair(std::string_view key, std::uint32_t value, MenuSettings& settings) {
    for (const Setting& setting : kSettings) {
        if (setting.key != key) continue;
        applySetting(setting, value, settings);
        if (setting.number == &MenuSettings::padSensitivity) settings.padSensitivityY = settings.padSensitivity;
        return;
    }
    if (key == kFullscreenKey) {
        settings.display_mode = value != 0 ? 1 : 0;  // borderless, never exclusive
    } else if (key.starts_with(kPadBindPrefix)) {
        applyPadBinding(key.substr(kPadBindPrefix.size()), value, settings);
    } else if (key.starts_with(kKeyPrefix)) {
        applyKeyBinding(key.substr(kKeyPrefix.size()), value, settings);
    }
}

// The monitor id is one token in the file. Blanks, control bytes and '%' inside an id (a display
// name such as "DELL U2415#0") are written as %XX so the id reads back whole and cannot start a
// line of its own; ids without them are written unchanged.
bool needsEscape(unsigned char c) { return c <= ' ' || c == 0x7F || c == '%'; }

std::string escapeDevice(std::string_view id) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : id) {
        const auto byte = static_cast<unsigned char>(c);
        if (needsEscape(byte)) {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        } else {
            out += c;
        }
    }
    return out;
}

int hexValue(char c) {
    if (isDigit(c)) return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::string unescapeDevice(std::string_view token) {
    std::string out;
    for (std::size_t i = 0; i < token.size(); ++i) {
        if (token[i] == '%' && i + 2 < token.size() && hexValue(token[i + 1]) >= 0 && hexValue(token[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(token[i + 1]) * 16 + hexValue(token[i + 2]));
            i += 2;
        } else {
            out += token[i];
        }
    }
    return out;
}

void writeLine(std::string& out, std::string_view key, std::uint32_t value) {
    out += key;
    out += ' ';
    out += std::to_string(value);
    out += '\n';
}

}  // namespace

std::filesystem::path settingsPath(const std::filesystem::path& userRoot) {
    return userRoot / "decompilation" / "user" / "settings.cfg";
}

void readSettings(std::string_view text, MenuSettings& settings) {
    Tokens tokens(text);
    while (const std::optional<std::string_view> key = tokens.next()) {
        if (*key == kMonitorDeviceKey) {
            if (const std::optional<std::string_view> device = tokens.next()) settings.monitorDevice = unescapeDevice(*device);
            continue;
        }
        const std::optional<std::string_view> token = tokens.next();
        if (!token) return;
        const std::optional<std::uint32_t> value = parseValue(*token);
        if (value) {
            applyPair(*key, *value, settings);
        } else if (tokens.startedLine()) {
            tokens.putBack(*token);  // the key lost its value: the next line is a pair of its own
        }
        // A damaged pair costs that one setting only; every other setting in the file still counts.
    }
}

plat::FileReadStatus loadSettings(MenuSettings& settings, const std::filesystem::path& path) {
    const plat::FileRead file = plat::readRegularFile(path, kSettingsFileLimit);
    if (file.status == plat::FileReadStatus::read) readSettings(file.text, settings);
    return file.status;
}

std::string settingsText(const MenuSettings& settings) {
    std::string out;
    for (const Setting& setting : kSettings) {
        writeLine(out, setting.key, setting.flag ? (settings.*setting.flag ? 1u : 0u) : settings.*setting.number);
    }
    for (std::uint32_t action = 0; action < PadAction::Count; ++action) {
        writeLine(out, std::string(kPadBindPrefix) + std::to_string(action), settings.padBindings[action]);
    }
    for (std::uint32_t action = 0; action < KeyAction::Count; ++action) {
        const std::uint32_t number = action < kSkippedKeyNumber ? action : action + 1;
        writeLine(out, std::string(kKeyPrefix) + std::to_string(number), settings.keyBindings[action]);
    }
    if (!settings.monitorDevice.empty()) {
        out += kMonitorDeviceKey;
        out += ' ';
        out += escapeDevice(settings.monitorDevice);
        out += '\n';
    }
    return out;
}

void saveSettings(const Menu& menu) {
    if (menu.settingsFileUnreadable) return;
    const std::filesystem::path path = settingsPath(menu.userRoot);
    std::filesystem::create_directories(path.parent_path());
    if (!plat::replaceFile(path, settingsText(menu))) throw std::runtime_error("Cannot save menu settings");
}

void storeSettings(const Menu& menu) {
    if (menu.services.saveSettings) menu.services.saveSettings(menu);
}

}  // namespace morvath
