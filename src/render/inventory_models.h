#pragma once
// The console game's 3D pickup and option objects shown in the menus: two model sets read from
// the disc's model bundles with their texture sets, and a small software rasteriser of their own
// (perspective projection, depth buffer, textures, no lighting) that draws one model, turned by
// an angle, into a rectangle of a canvas.

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/form_chunks.h"
#include "render/canvas.h"
#include "world/assets/texture_set.h"

namespace morvath {

struct InventoryFace {
    std::int32_t a = 0;
    std::int32_t b = 0;
    std::int32_t c = 0;
    std::int32_t d = -1;          // -1: a triangle
    std::int32_t rectangle = 0;   // index into the texture set's rectangles
    std::int32_t mapping = 0;     // 7 bits; kMirrored flips the texture left to right
    static constexpr std::int32_t kMirrored = 11;
};

struct InventoryModel {
    std::vector<std::array<double, 3>> vertices;  // x, y, z
    std::vector<InventoryFace> faces;
};

using InventoryModelMap = std::map<std::uint32_t, InventoryModel>;

// A vertex on screen: the rectangle's pixel coordinates and its depth in front of the viewer.
struct ProjectedVertex {
    double x = 0;
    double y = 0;
    double depth = 0;
};

class InventoryModels {
public:
    static constexpr const char* kPickupModelBundle = "GameData/PS1/CD/GFX/PICKMOD.BND";
    static constexpr const char* kOptionModelBundle = "GameData/PS1/CD/GFX/OPTOBJ.BND";
    static constexpr const char* kPickupTextureBundle = "GameData/PS1/CD/GFX/PICKGFX.BND";
    static constexpr const char* kOptionTextureBundle = "GameData/PS1/CD/GFX/OPTGFX.BND";

    InventoryModelMap pickupModels;
    InventoryModelMap optionModels;   // empty without OPTOBJ.BND
    TextureSet pickupTextures;
    TextureSet optionTextures;        // empty without OPTGFX.BND

    // Both model sets and both texture sets from the installation root. The pickup bundles must
    // exist; the option bundles may not. Throws the FORM, texture bundle and model errors
    // ("Invalid inventory model", "Invalid inventory model extent", "Inventory model vertex
    // outside bounds"); a failed load leaves everything as it was.
    void load(const std::filesystem::path& root);
    // One model bundle into `models`: each chunk "M<decimal id>" is one model, stored under its
    // id (a later chunk of the same id replaces an earlier one); other chunks are ignored. On an
    // error `models` is left as it was.
    static void parseBundle(const std::filesystem::path& path, InventoryModelMap& models);
    static void parseBundle(const FormChunks& chunks, InventoryModelMap& models);

    // Model `id` of the option set (`optionSet`) or the pickup set, turned by `angle` radians
    // about its vertical axis, drawn opaquely into the rectangle (x, y, width, height); pixels no
    // face covers are black. Nothing happens for an unknown id or an empty rectangle.
    void draw(Canvas& canvas, std::uint32_t id, bool optionSet, int x, int y, int width, int height, double angle) const;
    // The same picture as width x height pixels, rows top first; empty when draw would do nothing.
    std::vector<std::uint32_t> render(std::uint32_t id, bool optionSet, int width, int height, double angle) const;
};

// Where each vertex of `model` lands in a width x height picture when turned by `angle`: the
// bounding box's centre is at the picture's centre, the view tilted down by 0.2 radians from three
// half-diagonals away, with a focal length of 1.25 x min(width, height).
std::vector<ProjectedVertex> projectInventoryModel(const InventoryModel& model, int width, int height, double angle);

}  // namespace morvath
