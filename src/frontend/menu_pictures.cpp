/*
 * Builds the menu's pictures from the logo bundle. loadMenuPictures joins rectangles in pairs,
 * copies the second picture as the backdrop, lets the decoded still replace that copy, and darkens
 * the result. The order matters: darkening last treats the copy and the still alike.
 */
#include "frontend/menu_pictures.h"

#include <stdexcept>

#include "world/assets/decoded_still.h"

namespace morvath {

namespace {

constexpr int kNoColourKey = -1;

[[noreturn]] void incomplete() { throw std::runtime_error("Original menu image is incomplete"); }

}  // namespace

MenuPicture joinLogoRectangles(const TextureSet& logos, std::size_t first) {
    if (logos.rectangles.size() < first + 2) incomplete();
    const TextureRect& a = logos.rectangles[first];
    const TextureRect& b = logos.rectangles[first + 1];
    if (a.height != b.height) incomplete();

    MenuPicture picture;
    picture.width = a.width + b.width - 2;
    picture.height = a.height - 1;
    picture.pixels.reserve(std::size_t{picture.width} * picture.height);
    // With both rectangles 256 wide the picture is 510 wide and the seam is 255: column 254 comes
    // from A's column 254, column 255 from B's column 0.
    const std::uint32_t seam = a.width - 1;  // columns taken from A
    for (std::uint32_t r = 0; r < picture.height; ++r) {
        for (std::uint32_t c = 0; c < picture.width; ++c) {
            const bool left = c < seam;
            const TextureRect& from = left ? a : b;
            const std::uint32_t column = left ? c : c - seam;
            picture.pixels.push_back(logos.pixel(from.key, static_cast<int>(from.x + column), static_cast<int>(from.y + r)));
        }
    }
    return picture;
}

void darken(MenuPicture& picture) {
    for (std::uint32_t& pixel : picture.pixels) {
        std::uint32_t out = pixel & 0xFF000000u;
        // Multiplies before dividing to keep precision: 200 becomes 600 / 8 = 75, and 255 becomes
        // 95.
        for (const int shift : {16, 8, 0}) out |= ((((pixel >> shift) & 0xFFu) * 3) / 8) << shift;
        pixel = out;
    }
}

MenuPictures loadMenuPictures(const std::filesystem::path& dataRoot) {
    TextureSet logos;
    logos.load(dataRoot / kMenuLogoBundle, kNoColourKey);
    MenuPictures result;
    result.pictures[0] = joinLogoRectangles(logos, 0);
    result.pictures[1] = joinLogoRectangles(logos, 2);
    // A copy, so pictures[1] keeps its full brightness when the backdrop is darkened.
    result.backdrop = result.pictures[1];
    MenuPicture& backdrop = result.backdrop;
    readDecodedStill(dataRoot, kBackdropStill, backdrop.width, backdrop.height, backdrop.pixels);
    darken(backdrop);
    return result;
}

}  // namespace morvath
