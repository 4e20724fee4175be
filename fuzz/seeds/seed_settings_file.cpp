/*
 * Seeds the settings parser with a full list of name and value pairs, then with short texts that
 * mix separators, ranges and malformed names.
 */
#include <string_view>

#include "seed_registry.h"

namespace morvath::fuzz {
namespace {

fixtures::Bytes text(std::string_view s) { return {s.begin(), s.end()}; }

// There is no key6 line between key5 and key7, and padBind stops at 8; the third seed below sets
// key6 and padBind9.
constexpr std::string_view kDefaults =
    "difficulty 1\nsensitivity 3\nsfx 100\nmusic 100\ndisplay_mode 0\ninvert 0\nresolution 0\nsway 0\n"
    "quality 0\nrenderer 0\nfov 70\naspect 0\nperformanceDisplay 0\nheadphoneAudio 0\ntextureFiltering 0\n"
    "msaa 0\nfps 60\nvsync 0\ncontroller 1\npadSensitivity 3\npadDeadzone 18\npadInvert 0\n"
    "padSensitivityY 3\npadVibration 70\npadBind0 33\npadBind1 32\npadBind2 2\npadBind3 10\npadBind4 9\n"
    "padBind5 7\npadBind6 11\npadBind7 12\npadBind8 6\nkey0 87\nkey1 83\nkey2 65\nkey3 68\nkey4 32\n"
    "key5 69\nkey7 81\nkey8 66\nkey9 82\nkey10 16\nkey11 2\n";

const SeedRegistration seeds("fuzz_settings_file", [] {
    // The second seed has a percent-escaped space in its device name, and the third puts all its
    // pairs on one line. The last has key names with a letter, a minus sign or a trailing x, a
    // zero-padded number, and a final name without a value.
    return std::vector<fixtures::Bytes>{
        text(kDefaults),
        text("difficulty 2\r\nfov 20\r\nfps 144\r\nmsaa 8\r\nmonitorDevice DELL%20U2415#0\r\n"),
        text("fullscreen 1 padSensitivity 7 key7 65 key6 1 padBind2 33 padBind9 1"),
        text("sfx 40 music abc difficulty 0\n"),
        text("keyQ 5 key-1 5 key8x 70 padBind08 25 monitorDevice"),
    };
});

}  // namespace
}  // namespace morvath::fuzz
