// Arbitrary bytes as a weapon bundle and the frame group shown from it: a u32 length n, n bytes of
// 12-byte frame records (at most 32 are read), then the bundle file. The palette, the group's
// chunk search and every record's decode either succeed with a whole frame or throw.
#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "enemies/weapons/weapon_bundle.h"
#include "split_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace morvath;
    static original::MappedGameData image;
    constexpr std::uint32_t kGroup = 0x3C0000;
    const auto [records, bundle] = fuzz::splitInput(data, size);
    const auto recordBytes = records.first(std::min<std::size_t>(records.size(), 32 * 12));
    image.view().writeBytes(kGroup, recordBytes);
    const auto program = kGroup + static_cast<std::uint32_t>(recordBytes.size());
    try {
        const FormChunks chunks = parseFormChunks(bundle, "weapon bundle");
        const auto palette = weaponPalette(chunks);
        if (palette.size() != 768) __builtin_trap();
        const auto group = WeaponFrameGroup::read(image.view(), kGroup, program);
        if (group.records.empty() || group.records.size() > WeaponFrameGroup::kRecordLimit) __builtin_trap();
        const std::string id = findWeaponFrameChunk(chunks, group);
        for (const auto& record : group.records) {
            const SpriteImage sprite = decodeWeaponFrame(chunks.at(id), record, palette);
            if (sprite.pixels.size() != std::size_t{sprite.width} * sprite.height) __builtin_trap();
        }
    } catch (const std::runtime_error&) {
    } catch (const std::out_of_range&) {
    }
    return 0;
}
