/*
 * Seeds the level pack parser with key=value text, from a three-line pack to a full one with CRLF
 * endings, then with packs that bend the format.
 */
#include <string_view>

#include "seed_registry.h"

namespace morvath::fuzz {
namespace {

fixtures::Bytes text(std::string_view s) { return {s.begin(), s.end()}; }

const SeedRegistration seeds("fuzz_level_pack", [] {
    // The bent packs hold negative lives, the same door twice, empty list items, spaces and tabs
    // around values, and 0xE9 before a newline, which is not valid UTF-8.
    return std::vector<fixtures::Bytes>{
        text("size=12,9\nstart=2,3\ndoor=5,0,0,1,5:1\n"),
        text("name=Colony Hive\r\nmode=survival\r\nroster=campaign\r\nlives=5\r\nwaves=10\r\nqueen=1\r\n"
             "start=8,8\r\nsize=16,16\r\nweapons=0,1,2\r\ndoor=7,1,0,1,6:0;7:0;8:0\r\n"
             "door=7,14,0,-1,6:15;7:15\r\nammo=4:4;5:4\r\nsupply=4:11;5:11\r\nhealth=11:4\r\n"
             "reserve_ammo=3:12;4:12;5:12;6:12;7:12\r\n"),
        text("mode=exterminate\nsize=127,127\nstart=126,0\nlives=-3\nwaves=250\n"),
        text("mode=queens-revenge\nsize=20,20\nstart=1,1\ndoor=4,4,0,1,\ndoor=4,4,0,1\nammo=3:4;;7;8:\n"),
        text("lives =7\nsize= +12x,\t9\nweapons=,1,,3,\nname=Caf\xe9\n"),
    };
});

}  // namespace
}  // namespace morvath::fuzz
