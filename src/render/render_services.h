#pragma once
// What the world asks of the renderer: dropping the GPU texture cache on a level load and
// loading the two bitmap fonts. The GPU renderer and the font code implement this interface.

#include <filesystem>

#include "render/bitmap_font.h"

namespace morvath {

class RenderServices {
public:
    virtual ~RenderServices() = default;
    // Destroys every texture the GPU renderer caches; only called while a GPU renderer exists.
    virtual void clearTextureCache() = 0;
    // The font bundle GFX/FONT1GFX.BND into `font`.
    virtual void loadFontBundle(BitmapFont& font, const std::filesystem::path& root) = 0;
    // The panel font from LANGUAGE/PNL0GFXU.BND, else the font bundle.
    virtual void loadPanelFont(BitmapFont& font, const std::filesystem::path& root) = 0;
};

}  // namespace morvath
