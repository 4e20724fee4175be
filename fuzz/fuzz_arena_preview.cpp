// Arbitrary bytes as a Survival arena: the pack's grid size, start and doors from the first
// input, the level map from the second. The preview either refuses the map with its error or is
// one pixel per cell of a grid the pack and the map agree on, and paints inside the canvas.
#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "core/form_chunks.h"
#include "frontend/painter/arena_preview.h"
#include "split_input.h"

namespace {

std::int32_t signedByte(std::span<const std::uint8_t> bytes, std::size_t at) {
    return at < bytes.size() ? static_cast<std::int8_t>(bytes[at]) : 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto [packBytes, mapBytes] = morvath::fuzz::splitInput(data, size);
    morvath::LevelPack pack;
    pack.size = {packBytes.size() > 0 ? packBytes[0] : 0, packBytes.size() > 1 ? packBytes[1] : 0};
    pack.start = {signedByte(packBytes, 2), signedByte(packBytes, 3)};
    for (std::size_t at = 4; at + 1 < packBytes.size() && pack.doors.size() < 8; at += 2)
        pack.doors.push_back({signedByte(packBytes, at), signedByte(packBytes, at + 1), 0, 1, {}});

    morvath::MenuPicture picture;
    try {
        picture = morvath::arenaPreviewPicture(pack, morvath::parseFormChunks(mapBytes, "fuzz"));
    } catch (const std::runtime_error&) {
        return 0;
    } catch (const std::out_of_range&) {
        return 0;
    }
    if (picture.width == 0 || picture.width > 127 || picture.height == 0 || picture.height > 127 ||
        static_cast<std::int32_t>(picture.width) != pack.size.width ||
        static_cast<std::int32_t>(picture.height) != pack.size.height ||
        picture.pixels.size() != std::size_t{picture.width} * picture.height) {
        __builtin_trap();
    }
    const int height = packBytes.size() > 2 ? packBytes[2] : 40;
    const morvath::ArenaPreviewPlacement p = morvath::arenaPreviewPlacement(96, 4, height, picture.width, picture.height);
    static morvath::Canvas canvas(96, 300);
    canvas.clear();
    canvas.fillRect(p.frame, {76, 204, 146});
    canvas.stretchNearest(morvath::ImageView::of(picture.pixels, static_cast<int>(picture.width),
                                                 static_cast<int>(picture.height)),
                          p.picture);
    return 0;
}
