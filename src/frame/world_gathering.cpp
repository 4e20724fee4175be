// The frame's world beyond the level's own faces, appended to the frame's vertex and face lists
// in a fixed order: doors, the arena's decoration, Extermination's panels, props and ID-tag
// containers, the level's objects, lifts, panels and switches, pickups, thrown explosives, and
// the camera-facing quads of shots and explosions.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "frame/frame_work.h"
#include "original/image/image_layout.h"
#include "original/level/object_record.h"
#include "original/pickups/pickup_record.h"
#include "original/projectiles/projectile_record.h"
#include "world/collision/player_collision.h"

namespace morvath {
namespace {

using original::PlayerControlMemory;

constexpr double kPi = std::numbers::pi;
constexpr double kArenaDoorWidth = 37.0 / 28.0;
constexpr double kDoorLift = 16.0;
constexpr double kLiftRaise = 16.0;
// The byte read here is the key into the Scene's door models.
constexpr std::uint32_t kDoorModelByte = 7;  // of the door's entry in the image
constexpr std::uint32_t kDoorAlongZ = 0x02;  // KelvarinDoor::flags

// A facing in eighths of a turn as the yaw of a model: direction × (−π/4) + π.
double eighthsYaw(double direction) { return direction * (-kPi / 4.0) + kPi; }

// An item's scale from the pickups' draw table: the 4.12 value, at most 2, and 0.1 below 0.1.
double pickupScale(PlayerControlMemory image, std::uint32_t item) {
    using L = original::PickupPoolLayout;
    // 4096 in the table stands for 1.0: 6144 gives 1.5, 200 gives about 0.05 and is raised to 0.1,
    // and 12288 gives 3 and is cut to 2.
    const double scale = image.read32(L::kDrawEntries + L::kDrawEntrySize * item) / 4096.0;
    if (scale < 0.1) return 0.1;
    return std::min(scale, 2.0);
}

// The pointer leads into the map itself, so it holds only while that entry stays there. Callers
// take null as "leave this item out".
const ObjModel* findModel(const std::map<int, ObjModel>& models, std::uint32_t key) {
    const auto found = models.find(static_cast<int>(key));
    return found == models.end() ? nullptr : &found->second;
}

// The centre of a grid cell in world units, standing on its floor.
struct CellPoint {
    double x = 0, y = 0, z = 0;
    // Stays false for a cell that is not on the grid, so callers test it before using the
    // coordinates.
    bool valid = false;
};

// Cells are numbered row by row. On a grid 10 cells wide, index 23 is column 3, row 2, so x is 3 ×
// 512 + 256 = 1792 and z is 1280 before the player's offsets are taken off.
CellPoint cellCentre(const Scene& scene, std::uint32_t cellIndex) {
    const original::LevelGrid& grid = scene.grid;
    // The width test also keeps the remainder and the division below from dividing by zero.
    if (grid.width == 0 || cellIndex >= scene.gridCells.size()) return {};
    const std::uint32_t column = cellIndex % grid.width;
    const std::uint32_t row = cellIndex / grid.width;
    CellPoint p;
    p.x = column * 512.0 + 256.0 - scene.player.offsetX;
    p.z = row * 512.0 + 256.0 - scene.player.offsetZ;
    p.y = scene.gridCells[cellIndex].floorHeight();
    p.valid = true;
    return p;
}

// Stretches the vertices from `first` on so that their bounding box has exactly the given
// extents, standing on `floor` and centred on (x, z).
void fitBox(FrameGeometry& geometry, std::size_t first, double width, double height, double depth, double x,
            double floor, double z) {
    // Nothing was appended since `first`, so there is no box to measure.
    if (first >= geometry.vertices.size()) return;
    // The bounds start inside out, so the first vertex sets both the low and the high of each
    // axis.
    double low[3] = {1e300, 1e300, 1e300}, high[3] = {-1e300, -1e300, -1e300};
    for (std::size_t i = first; i < geometry.vertices.size(); ++i) {
        const RenderVertex& v = geometry.vertices[i];
        const double p[3] = {v.x, v.y, v.z};
        for (int a = 0; a < 3; ++a) low[a] = std::min(low[a], p[a]), high[a] = std::max(high[a], p[a]);
    }
    const double want[3] = {width, height, depth};
    double factor[3];
    // A model that is flat along an axis keeps factor 1 there, which avoids a division by zero; it
    // is still moved into place.
    for (int a = 0; a < 3; ++a) factor[a] = high[a] > low[a] ? want[a] / (high[a] - low[a]) : 1.0;
    for (std::size_t i = first; i < geometry.vertices.size(); ++i) {
        RenderVertex& v = geometry.vertices[i];
        v.x = x + (v.x - (low[0] + high[0]) / 2) * factor[0];
        // Height is measured from the lowest vertex and not from the middle, so the model stands
        // on the floor. With heights from 10 to 110 and 480 wanted, the factor is 4.8 and the top
        // lands at floor + 480.
        v.y = floor + (v.y - low[1]) * factor[1];
        v.z = z + (v.z - (low[2] + high[2]) / 2) * factor[2];
    }
}

// A quad that faces the camera: four corners (bottom-left, bottom-right, top-right, top-left as
// seen) and one face on the explosion textures.
void appendFacingQuad(FrameGeometry& geometry, double cx, double bottom, double cz, double halfWidth, double height,
                      double yaw, std::int32_t texture) {
    // Taken before the corners are pushed, so it is the index of the first of them.
    const auto n = static_cast<std::int32_t>(geometry.vertices.size());
    // Along +(cos ψ, sin ψ) the camera's right falls: that way is the left of the picture.
    const double ax = std::cos(yaw) * halfWidth;
    const double az = std::sin(yaw) * halfWidth;
    const auto corner = [](double x, double y, double z) {
        RenderVertex v;
        v.x = x, v.y = y, v.z = z;
        return v;
    };
    // The order of these four pushes must match the face's a, b, c and d below; swapping two would
    // cross the quad's edges.
    geometry.vertices.push_back(corner(cx + ax, bottom, cz + az));
    geometry.vertices.push_back(corner(cx - ax, bottom, cz - az));
    geometry.vertices.push_back(corner(cx - ax, bottom + height, cz - az));
    geometry.vertices.push_back(corner(cx + ax, bottom + height, cz + az));
    DisplayFace face;
    face.a = n, face.b = n + 1, face.c = n + 2, face.d = n + 3;
    face.textureRect = texture;
    face.faceType = 0;
    face.alternativeOrientation = 1;
    face.textureSet = kExplosionTextureSet;
    face.lightRecord = -1;
    geometry.faces.push_back(face);
}

// Turns and places the vertices itself, because an arena door is stretched in width alone. Doors
// are matched against the arena's list by their position in `doors`, so that order must agree with
// `groupDoors`.
void appendDoors(GameFrame& frame, FrameGeometry& geometry) {
    Scene& scene = frame.scene;
    const std::vector<KelvarinDoor>& doors = scene.doors.doors;
    for (std::size_t i = 0; i < doors.size(); ++i) {
        const KelvarinDoor& door = doors[i];
        const ObjModel* model = findModel(scene.doorModels, frame.image.read8(door.entry + kDoorModelByte));
        if (model == nullptr) continue;
        const bool arenaDoor =
            scene.survival.runActive &&
            std::find(scene.survival.groupDoors.begin(), scene.survival.groupDoors.end(), i) !=
                scene.survival.groupDoors.end();
        const double widthScale = arenaDoor ? kArenaDoorWidth : 1.0;
        const double lift = arenaDoor ? 0.0 : kDoorLift;
        // Direction 2 gives a yaw of π/2 and direction 0 gives π, so the flag decides between two
        // headings a quarter turn apart.
        const double yaw = eighthsYaw((door.flags & kDoorAlongZ) != 0 ? 2 : 0);
        // Blends the last two steps' openness so that doors move smoothly between steps: from 0.25
        // to 0.5 at t = 0.5 gives 0.375.
        const double open = frame.interpolate ? door.previousOpenness + (door.openness - door.previousOpenness) * frame.t
                                              : door.openness;
        // Openness 0 puts the door at its closed height and 1 at its open height. With heights 0
        // and 400, openness 0.375 gives 150, plus the lift of 16 for an ordinary door.
        const double raise = lift + door.closedHeight + (door.openHeight - door.closedHeight) * open;
        const double c = std::cos(yaw), s = std::sin(yaw);
        const auto base = static_cast<std::int32_t>(geometry.vertices.size());
        for (const RenderVertex& m : model->vertices) {
            RenderVertex v;
            // Stretched before the turn, so the door widens along its own x axis whichever way it
            // faces.
            const double x = m.x * widthScale;
            v.x = x * c + m.z * s + door.x;
            v.y = m.y + raise;
            v.z = m.z * c - x * s + door.z;
            geometry.vertices.push_back(v);
        }
        // Taken by value: the corner indices are shifted in the copy, and the shared model keeps
        // its own numbering for the next door.
        for (DisplayFace face : model->faces) {
            // The model counts its vertices from 0, so each index moves up by the vertices already
            // in the list. A negative corner is no index and stays as it is.
            for (std::int32_t* corner : {&face.a, &face.b, &face.c, &face.d})
                if (*corner >= 0) *corner += base;
            geometry.faces.push_back(face);
        }
    }
}

void appendArenaDecoration(GameFrame& frame, FrameGeometry& geometry) {
    const Scene& scene = frame.scene;
    const SurvivalState& run = scene.survival;
    if (!run.runActive || !run.decorationShown || scene.eggSacFaces.empty()) return;
    const ObjModel decoration{scene.eggSacVertices, scene.eggSacFaces};
    // This yaw is what eighthsYaw gives for direction 1.
    appendModelInstance(geometry, decoration, run.decorationX, run.decorationY, run.decorationZ, 3.0 * kPi / 4.0, 1.0,
                        0, 0.0);
}

// A box with a second, smaller one on top of it.
void appendStackedBoxes(FrameGeometry& geometry, const CellPoint& at, const double lower[3], const BoxTextures& lowerTex,
                        const double upper[3], const BoxTextures& upperTex, bool swap) {
    appendBox(geometry, at.x, at.y, at.z, lower[0], lower[1], lower[2], lowerTex, swap);
    // The lower box's height is the upper one's floor, so the two meet without a gap.
    appendBox(geometry, at.x, at.y + lower[1], at.z, upper[0], upper[1], upper[2], upperTex, swap);
}

// Walks three lists of the Scene: access panels, props and tag containers. Each entry is stood at
// the centre of its grid cell, and one with an invalid cell is skipped. Stage 0 means no
// Extermination level, and nothing is added.
void appendExtermination(GameFrame& frame, FrameGeometry& geometry) {
    Scene& scene = frame.scene;
    if (scene.exterminationStage == 0) return;
    const std::array<std::int32_t, 3>& prop = scene.exterminationPropTextures;
    // Shared by props of kind 4 and tag containers of kind 1, so the two look alike.
    const BoxTextures lockerLower{prop[0], prop[1], prop[1]};
    const BoxTextures lockerUpper{prop[2], prop[1], prop[1]};
    const double lockerLowerSize[3] = {400, 820, 320};
    const double lockerUpperSize[3] = {400, 400, 320};

    for (const AccessPanel& panel : scene.accessPanels) {
        const CellPoint at = cellCentre(scene, panel.cellIndex);
        if (!at.valid) continue;
        // The range test comes first, so a panel whose door number lies past the list shows as
        // locked and does not read beyond it.
        const bool unlocked = panel.door < scene.logic.doorUnlocked.size() && scene.logic.doorUnlocked[panel.door];
        const double stand[3] = {260, 640, 220};
        const double sign[3] = {330, 355, 250};
        // The stand is 640 high, so the sign spans 640 to 995 above the floor. Its first texture
        // shows the lock: 139 when open, 140 when locked.
        appendStackedBoxes(geometry, at, stand, {122, 125, 122}, sign, {unlocked ? 139 : 140, 152, 125}, false);
    }
    for (const ExterminationProp& p : scene.exterminationProps) {
        const CellPoint at = cellCentre(scene, p.cellIndex);
        if (!at.valid) continue;
        if (p.kind == 5) {
            const double lower[3] = {460, 550, 380}, upper[3] = {400, 490, 300};
            appendStackedBoxes(geometry, at, lower, {228, 237, 122}, upper, {140, 152, 125}, false);
        } else if (p.kind == 4) {
            // The locker pair: 820 for the lower box and 400 for the upper, 1220 in all.
            appendStackedBoxes(geometry, at, lockerLowerSize, lockerLower, lockerUpperSize, lockerUpper, false);
        } else {
            const double lower[3] = {470, 280, 345}, upper[3] = {470, 125, 345};
            appendStackedBoxes(geometry, at, lower, {304, 305, 129}, upper, {51, 51, 46}, false);
        }
    }
    // Maps a tag's direction to eighths of a turn. Through eighthsYaw, direction 1 becomes yaw 0,
    // 3 becomes π/2, 4 becomes −π/2, and 0 and 2 both become π.
    static constexpr int kOctantByDirection[5] = {0, 4, 0, 2, 6};
    constexpr std::uint32_t kLastContainerKind = 8;
    constexpr std::uint32_t kContainerModel = 1;
    constexpr std::uint32_t kTagItem = 15;
    for (const ExterminationTag& tag : scene.exterminationTags) {
        if (tag.kind > kLastContainerKind) continue;  // crates and lockers of the object catalogue
        const CellPoint at = cellCentre(scene, tag.cellIndex);
        if (!at.valid) continue;
        // Directions 3 and 4 stand a quarter turn round, so width and depth change places along
        // the world's axes.
        const bool swap = tag.direction >= 3;
        if (tag.kind == 1) {
            appendStackedBoxes(geometry, at, lockerLowerSize, lockerLower, lockerUpperSize, lockerUpper, swap);
            continue;
        }
        const ObjModel* model = findModel(scene.propModels, kContainerModel);
        if (model == nullptr) continue;
        // A direction above 4 is held at 4, which keeps the lookup inside the table.
        const int octant = kOctantByDirection[std::min<std::uint32_t>(tag.direction, 4)];
        const double yaw = eighthsYaw(octant);
        const double width = tag.kind == 2 ? 520 : 448;
        const double height = tag.kind == 2 ? 560 : 480;
        const double depth = tag.kind == 2 ? 360 : 448;
        // Must be read before the model is appended: fitBox stretches the vertices from here to
        // the end, and an earlier start would deform what was drawn before.
        const std::size_t first = geometry.vertices.size();
        appendModelInstance(geometry, *model, at.x, at.y, at.z, yaw, 1.0, kPickupTextureSet, 0.0);
        // fitBox works along the world's axes after the model has been turned, so it needs the
        // swapped sizes and not the model's own.
        const double boxWidth = swap ? depth : width;
        const double boxDepth = swap ? width : depth;
        // Against the wall behind it: the box's back on the cell's edge.
        const double backX = -std::round(std::sin(yaw)), backZ = -std::round(std::cos(yaw));
        // Half a cell is 256. For kind 2 with direction 1, backZ is −1 and the depth 360, so z
        // moves by −(256 − 180) = −76 and the box's back lies at −256, right on the edge. The
        // rounding above removes the tiny remainders of sine and cosine.
        const double x = at.x + backX * (256.0 - boxWidth / 2);
        const double z = at.z + backZ * (256.0 - boxDepth / 2);
        fitBox(geometry, first, boxWidth, height, boxDepth, x, at.y, z);
        // The tag floats 40 above its container until it has been recovered.
        if (tag.kind == 2 && tag.recovered == 0) {
            if (const ObjModel* tagModel = findModel(scene.pickupModels, kTagItem))
                appendModelInstance(geometry, *tagModel, x, at.y + height + 40.0, z, 0.0, 1.0, kPickupTextureSet, 0.0);
        }
    }
}

void appendObjects(GameFrame& frame, FrameGeometry& geometry) {
    Scene& scene = frame.scene;
    const bool alternate = scene.alternatePropModels;
    for (const std::uint32_t n : scene.levelObjects.catalogue) {
        // Objects that are no longer intact are left out of the frame.
        if (!scene.levelObjects.isIntact(n)) continue;
        const original::ObjectRecordView object(frame.image,
                                                original::objectRecordAddress(original::layout::kObjectTable, n));
        const std::uint8_t type = object.type();
        if (type == 21 || type == 28 || type == 29) continue;  // walls are part of the level's faces
        // Types without a case below are drawn with model 1 and the pickup textures.
        std::uint32_t key = 1;
        std::int32_t set = kPickupTextureSet;
        switch (type) {
            case 23: key = 0; break;
            case 33: key = 35, set = kPanelTextureSet; break;
            case 25: key = 2; break;
            // The alternate look changes the model and also sets the low bit of the texture set,
            // so both must be switched together.
            case 20: key = alternate ? 41 : 1, set = kPickupTextureSet | (alternate ? 1 : 0); break;
            default: break;
        }
        const ObjModel* model = findModel(scene.propModels, key);
        if (model == nullptr) continue;
        const double direction = frame.image.read16(object.address() + original::ObjectRecordLayout::kDirection);
        appendModelInstance(geometry, *model, object.x(), object.y(), object.z(), eighthsYaw(direction),
                            type == 23 ? 1.0 : 0.875, set, 0.0);
    }
}

void appendLifts(GameFrame& frame, FrameGeometry& geometry) {
    const Scene& scene = frame.scene;
    for (const LiftRecord& lift : scene.logic.lifts) {
        // `kept` serves as the key of the lift's model; a lift without one is not drawn.
        const ObjModel* model = findModel(scene.levelModels, lift.kept);
        if (model == nullptr) continue;
        // Blended between the last two steps in the same way as the doors' openness.
        const double height =
            frame.interpolate ? lift.previousHeight + (lift.height - lift.previousHeight) * frame.t : lift.height;
        appendModelInstance(geometry, *model, lift.x, height + kLiftRaise, lift.z, 0.0, 1.0, 0, 0.0);
    }
}

void appendProps(GameFrame& frame, FrameGeometry& geometry) {
    const Scene& scene = frame.scene;
    const bool alternate = scene.alternatePropModels;
    for (const PropEntry& prop : scene.props) {
        const original::ObjectRecordView object(
            frame.image, original::objectRecordAddress(original::layout::kObjectTable, prop.objectIndex));
        const bool turning = prop.propType == kTurningPropType;
        std::uint32_t key = propModelId(prop.propType, alternate);
        if (!turning && object.hitPoints() != 0) key += 1;  // the used panel's model
        // Unlike the other lists here, a prop without a model is not skipped: the exception ends
        // the gathering.
        const auto found = scene.propModels.find(static_cast<int>(key));
        // Standard libraries word map::at's error differently; reports expect this one everywhere.
        if (found == scene.propModels.end()) throw std::out_of_range("map::at:  key not found");
        // Rotation counts 4096 to a full turn, so 1024 tilts the model by π/2. Props that do not
        // turn get no tilt.
        const double tilt = turning ? object.rotation() * 2.0 * kPi / 4096.0 : 0.0;
        const std::int32_t set = turning ? kPickupTextureSet : kPanelTextureSet + 2 * (alternate ? 1 : 0);
        appendModelInstance(geometry, found->second, prop.x, prop.baseHeight, prop.z, eighthsYaw(prop.direction),
                            turning ? 1.0 : 0.875, set, tilt);
    }
}

void appendPickups(GameFrame& frame, FrameGeometry& geometry, std::vector<std::uint32_t>& list) {
    const Scene& scene = frame.scene;
    // The list is the composer's own and is lent for this call. It holds record addresses, and the
    // fields are then read straight from the image.
    scene.pickups.activePickups(list);
    using L = original::PickupRecordLayout;
    for (const std::uint32_t record : list) {
        const std::uint8_t item = frame.image.read8(record + L::kKind);
        const ObjModel* model = findModel(scene.pickupModels, item);
        if (model == nullptr) continue;
        // Positions are read as signed 16-bit values, so coordinates below zero come out right.
        appendModelInstance(geometry, *model, frame.image.readI16(record + L::kX), frame.image.readI16(record + L::kY),
                            frame.image.readI16(record + L::kZ), consoleAngleRadians(frame.image.read16(record + L::kAngleY)),
                            pickupScale(frame.image, item), kPickupTextureSet, 0.0);
    }
}

void appendFlyingObjects(GameFrame& frame, FrameGeometry& geometry) {
    const Scene& scene = frame.scene;
    const double yaw = consoleAngleRadians(frame.camera.yaw);
    std::uint32_t address = frame.image.read32(original::layout::kProjectileActiveHead);
    // A list longer than the pool has looped; what was drawn stays drawn.
    for (std::uint32_t n = 0; address != 0 && n < original::ProjectileRecordLayout::kPoolCapacity; ++n) {
        const original::ProjectileRecordView object(frame.image, address);
        const std::uint8_t type = object.type();
        // These types are drawn as pickup models, with the scale that item has in the pickups'
        // draw table.
        if (type == 12 || type == 13 || type == 19) {
            const std::uint32_t item = type == 19 ? 6 : 12;
            if (const ObjModel* model = findModel(scene.pickupModels, item)) {
                const original::ProjectileVectorView at = object.position();
                appendModelInstance(geometry, *model, at.x(), at.y(), at.z(), consoleAngleRadians(object.orientation(1)),
                                    pickupScale(frame.image, item), kPickupTextureSet, 0.0);
            }
        } else if (type == 14 || type == 16 || type == 17 || type == 18) {
            const int age = object.life();
            // Grows as the life runs down: 33 or more gives 0, 20 gives 12, 2 gives 30. The quad's
            // size and its picture both follow from it.
            const int d = age >= 33 ? 0 : 32 - age;
            // Moves on one picture for every 5 of `d` and stops at 5: `d` = 12 shows picture 2,
            // and `d` = 30 would be 6 but is held at 5.
            const int picture = std::min(d / 5, 5);
            const original::ProjectileVectorView at = object.position();
            const bool wide = type == 14 || type == 18;
            // At `d` = 30 a wide quad has half sizes 154 by 100 and a tall one 124 by 186.
            const double halfWidth = wide ? 3 * d + 64 : 2 * d + 64;
            const double halfHeight = wide ? 2 * d + 40 : 3 * d + 96;
            // The object's position is the quad's centre, so half the height is taken off to find
            // the bottom. Wide quads use textures 24 to 29, the others 11 to 16.
            appendFacingQuad(geometry, at.x(), at.y() - halfHeight, at.z(), halfWidth, 2 * halfHeight, yaw,
                             (wide ? 24 : 11) + picture);
        }
        // Runs for types that draw nothing as well, or the walk would stay on such an object until
        // the count ran out.
        address = object.next();
    }
}

void appendExplosions(GameFrame& frame, FrameGeometry& geometry) {
    const double yaw = consoleAngleRadians(frame.camera.yaw);
    for (const ExplosionRecord& blast : frame.scene.levelObjects.explosions) {
        std::int32_t texture;
        if (blast.blast != 0) {
            // One picture for every 2 of age, from 11 up to 17: age 5 gives 13, and from age 12 on
            // it stays at 17.
            texture = 11 + std::min(blast.age / 2, 6);
        } else {
            // Ages 0 to 5 show picture 32, 6 to 11 show 33, and later ages stay on 34.
            texture = blast.age / 6 < 2 ? 32 + blast.age / 6 : 34;
        }
        // Here `y` is the quad's bottom and not its centre, unlike the flying objects above. The
        // quad is 1024 on both sides.
        appendFacingQuad(geometry, blast.x, blast.y, blast.z, 512.0, 1024.0, yaw, texture);
    }
}

}  // namespace

// Starts the lists from the level's display vertices, then lets the helpers append in turn. The
// start must come first, since appended faces take their indices from the number of vertices
// already present. A helper that put vertices in front of others would break the faces made
// earlier.
void FrameComposer::gatherWorld(GameFrame& frame) {
    geometry_.begin(frame.scene.displayVertices);
    appendDoors(frame, geometry_);
    appendArenaDecoration(frame, geometry_);
    appendExtermination(frame, geometry_);
    appendObjects(frame, geometry_);
    appendLifts(frame, geometry_);
    appendProps(frame, geometry_);
    appendPickups(frame, geometry_, list_);
    appendFlyingObjects(frame, geometry_);
    appendExplosions(frame, geometry_);
}

}  // namespace morvath
