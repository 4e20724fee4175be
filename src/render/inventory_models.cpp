/*
 * Reads object models from chunked bundles and draws one at a time into a pixel buffer in
 * software. load fills the four public sets; render then looks up a model, projects its vertices
 * once, cuts each face into one or two triangles and hands them to drawTriangle, which fills a
 * Raster. Overlap is settled per pixel by depth, so the order of faces matters only where depths
 * are equal. Each render call uses buffers of its own and leaves the loaded sets unchanged.
 */
#include "render/inventory_models.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <stdexcept>

#include "world/assets/obj_model.h"

namespace morvath {

namespace {

constexpr char kModelChunkLetter = 'M';
constexpr double kTilt = 0.2;
constexpr double kFocalPerSide = 1.25;
constexpr double kDistancePerHalfDiagonal = 3.0;
// Start value of each depth cell; a pixel is drawn when its depth is smaller.
constexpr double kFarDepth = 1e30;
// Compared with twice the triangle's area in square pixels, which also keeps the later divisions
// by that area away from zero.
constexpr double kFlatArea = 0.01;

// The model id of a chunk "M<number>": the digits after the letter (leading blanks skipped,
// anything after the digits ignored), so "M012" and "M12x" both name model 12.
std::uint32_t modelId(const std::string& chunkId) {
    // Index 0 is the letter, which parseBundle has already matched.
    std::size_t i = 1;
    while (i < chunkId.size() && chunkId[i] == ' ') ++i;
    if (i == chunkId.size() || chunkId[i] < '0' || chunkId[i] > '9') {
        throw std::runtime_error("Invalid inventory model id: " + chunkId);
    }
    std::uint64_t id = 0;
    for (; i < chunkId.size() && chunkId[i] >= '0' && chunkId[i] <= '9'; ++i) id = id * 10 + (chunkId[i] - '0');
    return static_cast<std::uint32_t>(id);
}

constexpr ObjModelErrors kInventoryModelErrors{"Invalid inventory model", "Invalid inventory model extent",
                                               "Inventory model vertex outside bounds"};

// The shared mesh reader checks the chunk; this set keeps positions, corners, the texture
// rectangle (the face's u16 at 16) and the mapping code (its byte at 18, low 7 bits).
InventoryModel parseModel(const std::vector<std::uint8_t>& chunk) {
    const ObjModel mesh = readObjModel(chunk, kInventoryModelErrors);
    InventoryModel model;
    model.vertices.reserve(mesh.vertices.size());
    for (const RenderVertex& v : mesh.vertices) model.vertices.push_back({v.x, v.y, v.z});
    model.faces.reserve(mesh.faces.size());
    // render uses a, b, c and d as vertex indices without checking them again, so they must be
    // valid by this point.
    for (const ObjModelFace& f : mesh.faces) model.faces.push_back({f.a, f.b, f.c, f.d, f.textureRect, f.faceType});
    return model;
}

struct TexturePoint {
    double u = 0;
    double v = 0;
};

struct Corner {
    ProjectedVertex at;
    TexturePoint texture;
};

// The picture being drawn: colours and depths, W x H each.
struct Raster {
    int width;
    int height;
    // Both buffers run row by row from the top and share the index row * width + col.
    std::vector<std::uint32_t> colour;
    std::vector<double> depth;
};

// Limits the work to the triangle's bounding box, narrows each row to the columns the edges reach,
// then tests each pixel against the three edges. Pixels are sampled at their whole-number
// coordinates, without a half-pixel offset.
void drawTriangle(Raster& raster, const TextureSet& textures, std::uint32_t key, const Corner& p, const Corner& q,
                  const Corner& r) {
    const ProjectedVertex& P = p.at;
    const ProjectedVertex& Q = q.at;
    const ProjectedVertex& R = r.at;
    // Twice the signed area: P (0,0), Q (10,0), R (0,10) give 100. The sign tells the winding, and
    // the inside test below depends on it.
    const double area = (R.y - P.y) * (Q.x - P.x) - (R.x - P.x) * (Q.y - P.y);
    if (std::abs(area) < kFlatArea) return;  // both windings are drawn

    // Serves columns as well as rows. Clamping comes before the cast because converting a double
    // outside the range of int is undefined. In a picture 64 wide, a triangle from x 500 to 600
    // gets left 65 and right 63, so its loop is empty.
    const auto clampRow = [](double v, int last) { return static_cast<int>(std::clamp(v, -1.0, last + 1.0)); };
    const double minY = std::min({P.y, Q.y, R.y});
    const double maxY = std::max({P.y, Q.y, R.y});
    const int top = std::max(0, clampRow(std::floor(minY), raster.height));
    const int bottom = std::min(raster.height - 1, clampRow(std::ceil(maxY), raster.height));
    const int left = std::max(0, clampRow(std::floor(std::min({P.x, Q.x, R.x})), raster.width));
    const int right = std::min(raster.width - 1, clampRow(std::ceil(std::max({P.x, Q.x, R.x})), raster.width));

    // The texture page once per triangle; reads clamp to it as TextureSet::pixel does.
    const auto image = textures.images.find(key);
    // A key without a page still draws the triangle, filled with kUnknownImagePixel.
    const std::uint32_t* page = image == textures.images.end() ? nullptr : image->second.data();
    const auto texelAt = [page](double u, double v) {
        if (page == nullptr) return TextureSet::kUnknownImagePixel;
        // Held before the conversion, so that it stays defined.
        const auto coordinate = [](double t) { return static_cast<int>(std::clamp(std::trunc(t), 0.0, 255.0)); };
        return page[coordinate(v) * TextureSet::kSide + coordinate(u)];
    };

    const Corner* corners[3] = {&p, &q, &r};
    for (int row = top; row <= bottom; ++row) {
        const double y = row;
        // Only columns near the triangle's span on this row can pass the test below; a pixel
        // of margin keeps those the test decides by rounding.
        const double spanY = std::clamp(y, minY, maxY);
        // Starts as an inverted, empty span, so a row that meets no edge fails the comparison
        // after the loop.
        double spanLeft = std::numeric_limits<double>::infinity();
        double spanRight = -spanLeft;
        for (int e = 0; e < 3; ++e) {
            const ProjectedVertex& a = corners[e]->at;
            const ProjectedVertex& b = corners[(e + 1) % 3]->at;
            if (spanY < std::min(a.y, b.y) || spanY > std::max(a.y, b.y)) continue;
            // A level edge adds both its ends, since interpolating along it would divide by zero.
            const double x0 = a.y == b.y ? a.x : a.x + (b.x - a.x) * (spanY - a.y) / (b.y - a.y);
            const double x1 = a.y == b.y ? b.x : x0;
            spanLeft = std::min({spanLeft, x0, x1});
            spanRight = std::max({spanRight, x0, x1});
        }
        if (!(spanLeft <= spanRight)) continue;
        const int from = std::max(left, clampRow(std::floor(spanLeft) - 1, raster.width));
        const int to = std::min(right, clampRow(std::ceil(spanRight) + 1, raster.width));
        for (int col = from; col <= to; ++col) {
            const double x = col;
            // Each weight from its own edge, so that the edge two triangles share gives exactly
            // opposite values in both and no pixel along it is lost to rounding.
            const double eP = (Q.x - x) * (R.y - y) - (R.x - x) * (Q.y - y);
            const double eQ = (R.x - x) * (P.y - y) - (P.x - x) * (R.y - y);
            const double eR = (P.x - x) * (Q.y - y) - (Q.x - x) * (P.y - y);
            // A weight e / area is negative exactly when e is non-zero with the other sign.
            if (area > 0 ? (eP < 0 || eQ < 0 || eR < 0) : (eP > 0 || eQ > 0 || eR > 0)) continue;
            // Each e is twice the signed area of the pixel with the opposite edge, and the three
            // add up to area. In the triangle (0,0), (10,0), (0,10) the pixel (2,3) gives 50, 20
            // and 30 of 100, so the weights are 0.5, 0.2 and 0.3. Zero counts as inside, which
            // keeps pixels that lie exactly on an edge.
            const double wP = eP / area, wQ = eQ / area, wR = eR / area;
            // The reciprocal of depth runs linearly across the screen, depth itself does not.
            // Halfway between depths 2 and 4 this gives 1 / (0.25 + 0.125), about 2.67, not 3.
            const double z = 1.0 / (wP / P.depth + wQ / Q.depth + wR / R.depth);
            const std::size_t at = static_cast<std::size_t>(row) * raster.width + col;
            // With a strict comparison, the face drawn first keeps a pixel when depths are equal.
            if (!(z < raster.depth[at])) continue;
            // Texture coordinates are blended divided by depth, and multiplying by z undoes the
            // division. Halfway between u 0 at depth 2 and u 100 at depth 4 the result is about
            // 33, not 50; plain weights would bend the texture.
            const double u = (p.texture.u * wP / P.depth + q.texture.u * wQ / Q.depth + r.texture.u * wR / R.depth) * z;
            const double v = (p.texture.v * wP / P.depth + q.texture.v * wQ / Q.depth + r.texture.v * wR / R.depth) * z;
            const std::uint32_t texel = texelAt(u, v);
            // A transparent texel must leave the depth untouched too, or it would hide faces
            // behind it that are drawn later.
            if ((texel >> 24) == 0) continue;
            raster.colour[at] = texel;
            raster.depth[at] = z;
        }
    }
}

}  // namespace

void InventoryModels::parseBundle(const FormChunks& chunks, InventoryModelMap& models) {
    // Chunks are collected here and merged only after the last one has parsed, so an exception on
    // the way cannot leave models half filled. Models already in the map under other ids stay.
    InventoryModelMap parsed;
    for (const auto& [id, chunk] : chunks) {
        if (id.empty() || id[0] != kModelChunkLetter) continue;
        InventoryModel model = parseModel(chunk);
        parsed.insert_or_assign(modelId(id), std::move(model));
    }
    for (auto& [id, model] : parsed) models.insert_or_assign(id, std::move(model));
}

void InventoryModels::parseBundle(const std::filesystem::path& path, InventoryModelMap& models) {
    parseBundle(readFormChunks(path), models);
}

void InventoryModels::load(const std::filesystem::path& root) {
    // Everything goes into a fresh object that replaces this one at the end. An absent option
    // bundle therefore empties that set even if an earlier load had filled it.
    InventoryModels loaded;
    parseBundle(root / kPickupModelBundle, loaded.pickupModels);
    if (std::filesystem::exists(root / kOptionModelBundle)) parseBundle(root / kOptionModelBundle, loaded.optionModels);
    loaded.pickupTextures.load(root / kPickupTextureBundle, -1);
    if (std::filesystem::exists(root / kOptionTextureBundle)) {
        loaded.optionTextures.load(root / kOptionTextureBundle, -1);
    }
    *this = std::move(loaded);
}

// Moves the box's centre to the origin, turns about the vertical axis, tilts, then divides by
// depth. The result keeps the order of model.vertices, so face indices apply to it directly. An
// angle that is infinite or not a number counts as 0.
std::vector<ProjectedVertex> projectInventoryModel(const InventoryModel& model, int width, int height, double angle) {
    std::array<double, 3> low{}, high{};
    // Starting from the first vertex keeps the origin out of the box when the model lies away from
    // it.
    if (!model.vertices.empty()) low = high = model.vertices.front();
    for (const auto& v : model.vertices) {
        for (int k = 0; k < 3; ++k) {
            low[k] = std::min(low[k], v[k]);
            high[k] = std::max(high[k], v[k]);
        }
    }
    const std::array<double, 3> centre{(low[0] + high[0]) / 2, (low[1] + high[1]) / 2, (low[2] + high[2]) / 2};
    const double halfDiagonal =
        std::sqrt((high[0] - low[0]) * (high[0] - low[0]) + (high[1] - low[1]) * (high[1] - low[1]) +
                  (high[2] - low[2]) * (high[2] - low[2])) / 2;
    // No vertex is farther from the centre than half the diagonal, so depth stays positive. A 6 x
    // 8 x 0 box has a half-diagonal of 5 and distance 15, which puts depths between 10 and 20. The
    // minimum of 1 keeps the division valid for a model that is a single point.
    const double distance = kDistancePerHalfDiagonal * std::max(1.0, halfDiagonal);
    // Whole turns are taken off first, so that 2 pi gives exactly the picture of 0.
    const double turn = std::isfinite(angle) ? std::fmod(angle, 2 * std::numbers::pi) : 0.0;
    const double cosTurn = std::cos(turn), sinTurn = std::sin(turn);
    const double cosTilt = std::cos(kTilt), sinTilt = std::sin(kTilt);
    const double focal = kFocalPerSide * std::min(width, height);

    std::vector<ProjectedVertex> projected;
    projected.reserve(model.vertices.size());
    for (const auto& v : model.vertices) {
        const double dx = v[0] - centre[0], dy = v[1] - centre[1], dz = v[2] - centre[2];
        // The turn comes before the tilt; the other way round, the model would spin about a
        // leaning axis.
        const double x1 = dx * cosTurn + dz * sinTurn;
        const double z1 = dz * cosTurn - dx * sinTurn;
        const double y2 = dy * cosTilt - z1 * sinTilt;
        const double depth = dy * sinTilt + z1 * cosTilt + distance;
        // Screen rows grow downwards, hence the minus for y. In a 64 x 64 picture focal is 80, so
        // a point 5 units to the side at depth 15 lands about 26.7 pixels from the centre.
        projected.push_back({width / 2.0 + focal * x1 / depth, height / 2.0 - focal * y2 / depth, depth});
    }
    return projected;
}

std::vector<std::uint32_t> InventoryModels::render(std::uint32_t id, bool optionSet, int width, int height,
                                                   double angle) const {
    const InventoryModelMap& models = optionSet ? optionModels : pickupModels;
    const TextureSet& textures = optionSet ? optionTextures : pickupTextures;
    const auto found = models.find(id);
    // Sizes are checked before they are cast to size_t, where a negative one would become huge.
    if (found == models.end() || width <= 0 || height <= 0) return {};
    const InventoryModel& model = found->second;

    const std::vector<ProjectedVertex> projected = projectInventoryModel(model, width, height, angle);
    const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    Raster raster{width, height, std::vector<std::uint32_t>(pixels, 0u), std::vector<double>(pixels, kFarDepth)};

    for (const InventoryFace& face : model.faces) {
        // A face whose rectangle is not in the set is left out; the others are still drawn.
        if (textures.rectangles.empty() || face.rectangle < 0 ||
            static_cast<std::size_t>(face.rectangle) >= textures.rectangles.size()) {
            continue;
        }
        const TextureRect& rect = textures.rectangles[static_cast<std::size_t>(face.rectangle)];
        // The right and bottom edges are the last texels inside the rectangle: x 32 with width 16
        // runs from 32 to 47. Without the - 1, the far corners would sample the neighbouring
        // texels.
        const double left = rect.x, right = rect.x + rect.width - 1.0;
        const double top = rect.y, bottom = rect.y + rect.height - 1.0;
        const bool mirrored = face.mapping == InventoryFace::kMirrored;
        // Corners a and b take the bottom of the rectangle, c and d the top, going round the face.
        // Mirroring swaps only left and right.
        const TexturePoint texA{mirrored ? right : left, bottom};
        const TexturePoint texB{mirrored ? left : right, bottom};
        const TexturePoint texC{mirrored ? left : right, top};
        const TexturePoint texD{mirrored ? right : left, top};
        const Corner a{projected[face.a], texA}, b{projected[face.b], texB}, c{projected[face.c], texC};
        drawTriangle(raster, textures, rect.key, a, b, c);
        // The second triangle reuses the diagonal from a to c, so the halves of a quad meet along
        // identical coordinates and leave no gap.
        if (face.d != -1) drawTriangle(raster, textures, rect.key, a, c, Corner{projected[face.d], texD});
    }
    // A member of a local object is not moved implicitly on return, so without std::move the
    // picture would be copied.
    return std::move(raster.colour);
}

void InventoryModels::draw(Canvas& canvas, std::uint32_t id, bool optionSet, int x, int y, int width, int height,
                           double angle) const {
    const std::vector<std::uint32_t> picture = render(id, optionSet, width, height, angle);
    if (picture.empty()) return;
    canvas.blitOpaque(ImageView::of(picture, width, height), {x, y});
}

}  // namespace morvath
