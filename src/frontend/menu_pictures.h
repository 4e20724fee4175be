#pragma once
// The menu's pictures, cut from the disc's logo bundle: the title picture behind "main", the
// picture behind the other screens, and a darkened backdrop behind the result pages.

#include <array>
#include <cstddef>
#include <filesystem>

#include "scene/menu.h"
#include "world/assets/texture_set.h"

namespace morvath {

// The logo bundle, relative to the installation root, and the decoded still that replaces the
// backdrop when the importer wrote it.
inline constexpr const char* kMenuLogoBundle = "GameData/PS1/CD/GFX/LOGOSGFX.BND";
inline constexpr const char* kBackdropStill = "BACKDROP";

// Joins rectangles `first` and `first + 1` of the logo set side by side. Each rectangle's last
// column and the last row are dropped, so the second rectangle's first column follows the
// first's second-to-last. Throws "Original menu image is incomplete" when the set has too few
// rectangles or the two differ in height.
MenuPicture joinLogoRectangles(const TextureSet& logos, std::size_t first);

// Each colour byte c becomes floor(3c / 8); alpha stays.
void darken(MenuPicture& picture);

struct MenuPictures {
    std::array<MenuPicture, 2> pictures;  // rectangles 0 and 1, rectangles 2 and 3
    MenuPicture backdrop;                 // picture 1 or the BACKDROP still, darkened
};

// Reads the logo bundle and the backdrop still under the data root. Throws the bundle's and the
// still's errors, and "Original menu image is incomplete"; a missing still is no error.
MenuPictures loadMenuPictures(const std::filesystem::path& dataRoot);

}  // namespace morvath
