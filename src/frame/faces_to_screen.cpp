// The level's faces and the frame's own onto the screen: sector culling, camera space (each vertex
// once a frame), texture corners, translucency, corner light, then either straight to the GPU
// renderer or cut at the near plane into a draw item.
#include <algorithm>
#include <cmath>

#include "frame/frame_work.h"
#include "render/gpu/gpu_renderer.h"

namespace morvath {
namespace {

constexpr double kLampReach = 3584.0;
constexpr double kLampGain = 150.0;
constexpr double kNightVisionFloor[3] = {170, 235, 170};

// Face types whose texture rectangle runs through the texture-animation table.
bool animatedType(std::int32_t type) {
    // Odd types are never animated. The even ones that pass are 8, 10, 26, 28, 30 and 32.
    if (type % 2 != 0) return false;
    const std::int32_t n = (type >> 1) - 4;
    return n == 0 || n == 1 || (n >= 9 && n <= 12);
}

bool translucentType(std::int32_t type) {
    return type == 12 || type == 13 || type == 14 || type == 30 || type == 32 || type == 34;
}

// The texel corners of a face's rectangle, in corner order.
void textureCorners(const DisplayFace& face, std::size_t corners, const TextureRect& rect, double u[4], double v[4]) {
    const double x = rect.x, y = rect.y;
    // The far corners name the last texel inside the rectangle: x = 64 with width 32 runs from 64
    // to 95.
    const double x1 = x + rect.width - 1.0, y1 = y + rect.height - 1.0;
    const auto set = [&](std::initializer_list<double> us, std::initializer_list<double> vs) {
        std::copy(us.begin(), us.end(), u);
        std::copy(vs.begin(), vs.end(), v);
    };
    const bool alternative = face.alternativeOrientation == 1;
    // Has to come before the next test, which would otherwise claim a four-cornered type 2 face
    // with the alternative orientation.
    if (alternative && face.faceType == 2) {
        set({x, x1, x, x}, {y1, y, y, y});
    } else if ((alternative && face.faceType == 11) || (corners == 4 && face.faceType == 2)) {
        set({x1, x, x, x1}, {y1, y1, y, y});
    } else if (corners == 3) {
        set({x, x1, x, 0}, {y, y, y1, 0});
    } else {
        set({x, x1, x1, x}, {y1, y1, y, y});
    }
}

// The lamp's gain on a camera-space corner.
double lampGain(const RenderVertex& c) {
    // Light falls off linearly with depth and with distance from the view axis, inside a cone of
    // radius 0.95 z + 256. At z = 1792 the gain is 75 on the axis and 37.5 halfway out to the
    // radius of 1958.4.
    if (!(c.z > 0 && c.z < kLampReach)) return 0;
    const double r = std::sqrt(c.x * c.x + c.y * c.y);
    const double along = std::min(1.0, 1.0 - c.z / kLampReach);
    const double across = std::min(1.0, 1.0 - r / (0.95 * c.z + 256.0));
    return kLampGain * std::max(0.0, along) * std::max(0.0, across);
}

}  // namespace

// The position in byNumber is the set number a face carries. The sets keep pointers and spans into
// the scene's textures, so this must run before any find, and again whenever those textures
// change.
void FrameTextures::begin(const Scene& scene) {
    const TextureSet* byNumber[5] = {&scene.levelTextures, &scene.panelTextures0, &scene.pickupTextures,
                                     &scene.panelTextures1, &scene.explosionTextures};
    for (std::size_t n = 0; n < sets.size(); ++n) {
        // The pages of the set's rectangles, an image the set lacks left empty.
        Set& set = sets[n];
        set.textures = byNumber[n];
        const std::vector<TextureRect>& rectangles = set.textures->rectangles;
        set.pages.resize(rectangles.size());
        for (std::size_t i = 0; i < rectangles.size(); ++i) {
            // An image with too few pixels is treated as absent, so a page is either empty or
            // holds at least kPixels.
            const auto image = set.textures->images.find(rectangles[i].key);
            set.pages[i] = image == set.textures->images.end() || image->second.size() < TextureSet::kPixels
                               ? std::span<const std::uint32_t>{}
                               : std::span<const std::uint32_t>(image->second);
        }
    }
}

const TextureRect* FrameTextures::find(std::int32_t set, std::int32_t index, std::span<const std::uint32_t>& page) const {
    // Cleared first so that a failed lookup cannot leave the caller with an earlier page. A
    // rectangle can still be found with an empty page.
    page = {};
    if (set < 0 || set >= static_cast<std::int32_t>(sets.size())) return nullptr;
    const Set& s = sets[static_cast<std::size_t>(set)];
    const std::vector<TextureRect>& rectangles = s.textures->rectangles;
    if (index < 0 || static_cast<std::size_t>(index) >= rectangles.size()) return nullptr;
    page = s.pages[static_cast<std::size_t>(index)];
    return &rectangles[static_cast<std::size_t>(index)];
}

// Leaves the corners and their count alone, which lets routeFace call it after projection has
// filled them in.
void resetItemFlags(DrawItem& item) {
    item.precise = false;
    item.perVertexShading = false;
    item.untexturedShading = false;
    item.fog = false;
    item.additive = false;
    item.translucent = false;
    item.flatLight = 0x808080;
    item.texture = {};
}

DrawItem& FrameComposer::nextItem() {
    // Slots are reused and the list grows only when all are taken. After facesToScreen, new items
    // follow the slots of the faces.
    if (itemCount_ == items_.size()) items_.emplace_back();
    DrawItem& item = items_[itemCount_++];
    resetItemFlags(item);
    return item;
}

void FrameComposer::facesToScreen(GameFrame& frame) {
    Scene& scene = frame.scene;
    textures_->begin(scene);
    BandWorkers& workers = rasteriser_.workers();
    const std::size_t chunks = workers.threads() * 4;

    // Every vertex into camera space once.
    const std::size_t vertexCount = geometry_.vertices.size();
    cameraVertices_.resize(vertexCount);
    workers.run(chunks, [&](std::size_t chunk) {
        // One chunk's end is the next one's start, so each vertex is transformed exactly once: 10
        // vertices in 4 chunks split at 2, 5 and 7. Threads write separate elements and need no
        // lock.
        const std::size_t end = vertexCount * (chunk + 1) / chunks;
        for (std::size_t n = vertexCount * chunk / chunks; n < end; ++n) {
            const RenderVertex& world = geometry_.vertices[n];
            cameraVertices_[n] = frame.transform.apply(world.x, world.y, world.z);
        }
    });

    // Sector spheres against the view, once a frame.
    const std::vector<DisplayFace>& levelFaces = scene.displayFaces;
    // Culling needs a sector for each level face, because the same index is used in both lists.
    const bool cull = scene.regionCulling && scene.faceSectors.size() == levelFaces.size();
    if (cull) {
        const double f = frame.camera.focalLength;
        const double halfW = frame.width / 2.0 + 1.0;
        const double halfH = frame.height / 2.0 + 1.0;
        // Length of a side plane's normal. Scaling the radius by it avoids a division: with f =
        // 300, halfW = 400 and r = 10 at depth 100, the sphere is outside once |x| exceeds 150.
        const double spreadX = std::sqrt(f * f + halfW * halfW);
        const double spreadY = std::sqrt(f * f + halfH * halfH);
        regionVisible_.resize(scene.sectorSpheres.size());
        for (std::size_t i = 0; i < scene.sectorSpheres.size(); ++i) {
            const SectorSphere& sphere = scene.sectorSpheres[i];
            const double r = sphere.radius;
            const RenderVertex c = frame.transform.apply(sphere.centre.x, sphere.centre.y, sphere.centre.z);
            // A negative radius marks a sector as never visible. Otherwise the sphere must lie
            // wholly nearer than the near plane or wholly beyond one side to fail.
            const bool fails = r < 0 || c.z + r < kNearPlane || std::abs(c.x) * f - halfW * c.z > r * spreadX ||
                               std::abs(c.y) * f - halfH * c.z > r * spreadY;
            regionVisible_[i] = fails ? 0 : 1;
        }
    }

    // One slot of the item list per face, in face order: the level's faces, then the frame's.
    // A face that draws nothing leaves its slot empty (no corners), so the faces can be worked on
    // all threads at once and the list still stands in the same order.
    const std::size_t levelCount = levelFaces.size();
    const std::size_t total = levelCount + geometry_.faces.size();
    // Grows but never shrinks, so slots can hold items of an earlier frame; each count is zeroed
    // below before its face is routed.
    if (items_.size() < total) items_.resize(total);
    itemCount_ = total;
    const auto work = [&](std::size_t first, std::size_t end) {
        for (std::size_t i = first; i < end; ++i) {
            DrawItem& slot = items_[i];
            slot.count = 0;
            if (i >= levelCount) {
                // The frame's own faces have no sector and skip the culling.
                routeFace(frame, geometry_.faces[i - levelCount], slot);
                continue;
            }
            if (cull) {
                // A sector number outside the sphere list cannot be judged: the face is drawn.
                const std::int32_t sector = scene.faceSectors[i];
                if (sector >= 0 && static_cast<std::size_t>(sector) < regionVisible_.size() &&
                    regionVisible_[static_cast<std::size_t>(sector)] == 0)
                    continue;
            }
            routeFace(frame, levelFaces[i], slot);
        }
    };
    if (frame.renderer != nullptr) {
        work(0, total);  // the renderer takes its polygons on this thread only
    } else {
        workers.run(chunks, [&](std::size_t chunk) { work(total * chunk / chunks, total * (chunk + 1) / chunks); });
    }
}

void FrameComposer::routeFace(GameFrame& frame, const DisplayFace& face, DrawItem& item) {
    const std::int32_t index[4] = {face.a, face.b, face.c, face.d};
    // A negative fourth index marks a triangle.
    const std::size_t corners = face.d < 0 ? 3 : 4;
    const std::size_t vertexCount = geometry_.vertices.size();
    std::array<RenderVertex, 4> polygon;
    bool anyInFront = false;
    for (std::size_t k = 0; k < corners; ++k) {
        // A corner that names no vertex makes the face unusable; it is left out.
        if (index[k] < 0 || static_cast<std::size_t>(index[k]) >= vertexCount) return;
        // A copy, because neighbouring faces share the vertex and the texture corners and colours
        // written below belong to this face alone.
        polygon[k] = cameraVertices_[static_cast<std::size_t>(index[k])];
        if (polygon[k].z >= kNearPlane) anyInFront = true;
    }
    if (!anyInFront) return;

    Scene& scene = frame.scene;
    std::int32_t rectIndex = face.textureRect;
    // The face's number picks an entry of the animation table, which names the rectangle to show
    // now. A number outside the table is used unchanged.
    if (animatedType(face.faceType) && rectIndex >= 0 &&
        static_cast<std::size_t>(rectIndex) < scene.textureAnimationFrames.size())
        rectIndex = static_cast<std::int32_t>(scene.textureAnimationFrames[static_cast<std::size_t>(rectIndex)]);
    std::span<const std::uint32_t> page;
    const TextureRect* rect = textures_->find(face.textureSet, rectIndex, page);
    double u[4] = {0, 0, 0, 0}, v[4] = {0, 0, 0, 0};
    // Without a rectangle the face is still drawn, with all its texture corners at 0 and an empty
    // page.
    if (rect != nullptr) textureCorners(face, corners, *rect, u, v);
    const bool translucent = translucentType(face.faceType);

    const LevelLights& lights = face.secondaryLightSet != 0 ? scene.lairLights : scene.levelLights;
    // An active light set replaces the vertices' own colours, but not on faces with the
    // alternative orientation.
    const bool lightSetOn = lights.active == 1 && face.alternativeOrientation == 0;
    for (std::size_t k = 0; k < corners; ++k) {
        RenderVertex& c = polygon[k];
        c.u = u[k];
        c.v = v[k];
        const RenderVertex& world = geometry_.vertices[static_cast<std::size_t>(index[k])];
        double shade[3] = {world.r, world.g, world.b};
        if (lightSetOn) {
            const LightColour colour =
                lights.vertexColour(static_cast<std::uint32_t>(face.lightRecord), static_cast<std::uint32_t>(k));
            shade[0] = colour.r, shade[1] = colour.g, shade[2] = colour.b;
        }
        // The floor is applied before the lamp, so the lamp adds to the raised value: a red of 100
        // becomes 170, and a gain of 75 then makes it 245.
        if (frame.nightVision)
            for (int ch = 0; ch < 3; ++ch) shade[ch] = std::max(shade[ch], kNightVisionFloor[ch]);
        if (frame.lampOn) {
            const double gain = lampGain(c);
            for (int ch = 0; ch < 3; ++ch) shade[ch] = std::min(255.0, shade[ch] + gain);
        }
        c.r = shade[0], c.g = shade[1], c.b = shade[2];
    }
    const bool perVertex = lightSetOn || frame.lampOn || frame.nightVision;
    const FaceLighting lighting{frame.image, &face, &lights, frame.lampOn, frame.nightVision, &lightFaults_};

    std::array<RenderVertex, kMaxDrawItemCorners> clipped;
    // Looks at the used corners only; a triangle's fourth entry holds no vertex.
    const bool behind = std::any_of(polygon.begin(), polygon.begin() + static_cast<std::ptrdiff_t>(corners),
                                    [](const RenderVertex& c) { return c.z < kNearPlane; });
    std::span<const RenderVertex> shape(polygon.data(), corners);
    if (behind) {
        // Comes after lighting and texturing, so the corners handed to the clipper already carry
        // their colours and texel positions. Fewer than three left enclose no area.
        const std::size_t kept = clipNearPlane(shape, clipped);
        if (kept < 3) return;
        shape = std::span<const RenderVertex>(clipped.data(), kept);
    }

    // Faces sent this way leave their slot empty. Translucent ones go into the item list even when
    // there is a renderer, as do all faces when fastOpaque is off.
    if (frame.renderer != nullptr && !translucent && scene.fastOpaque) {
        projectPolygon(frame.projection, perVertex, lighting, *frame.renderer, page, frame.nightVision, shape);
        return;
    }
    if (!projectDrawItem(frame.projection, shape, item)) {
        // Marks the slot as empty again, whatever the failed projection wrote to it.
        item.count = 0;
        return;
    }
    resetItemFlags(item);
    item.perVertexShading = perVertex;
    item.fog = !frame.nightVision;
    item.translucent = translucent;
    item.texture = page;
    // Needs the mean depth, so it must follow projectDrawItem. With per-vertex shading the flat
    // light stays at its reset value.
    if (!perVertex) item.flatLight = depthLightFactor(lighting, item.meanDepth);
}

}  // namespace morvath
