/*
 * Turns level data into the structures used to display and enter a level. findLevelDefinition
 * locates the MAP0 chunk in a level file and has checkLevelDefinition validate it. Once the level
 * is in the image, readDisplayVertices and readDisplayFaces extract its geometry, and buildSectors
 * groups those faces and gives the groups bounding spheres. The image readers expect face
 * references already linked to addresses, whereas readEggSacs works on raw chunk bytes, where they
 * are plain vertex indices. findPlayerStart and startYaw settle where the player stands and looks.
 */
#include "world/level/level_map.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "core/form_chunks.h"
#include "core/little_endian.h"
#include "original/enemies/spawn_entry.h"
#include "original/image/image_layout.h"
#include "original/level/level_definition.h"
#include "original/level/level_grid.h"
#include "original/level/level_header.h"

namespace morvath {

namespace layout = original::layout;
using original::LevelDefinitionLayout;
using original::cell_type::isSolidShape;

namespace {

constexpr std::size_t kMinimumLevelFile = kFormHeaderSize + kFormChunkHeaderSize;  // one chunk header
constexpr std::uint16_t kCountTopBit = 0x8000;
// At 512 units a cell, 127 cells span 65024 units, so coordinates centred on the grid reach 32512
// at most and fit an i16.
constexpr std::uint16_t kMaxGridSide = 127;
// Set in a face's fourth vertex reference when the face has three corners.
constexpr std::uint32_t kTriangleBit = 0x80000000u;
constexpr std::uint8_t kAttributeMask = 0x7F;

// The vertices follow the definition header directly, and the faces follow the vertices.
constexpr std::uint32_t kVertexTable = layout::kLevelDefinition + LevelDefinitionLayout::kHeaderSize;

constexpr std::int32_t kStartHeadroom = 31;  // ceiling - floor, in units of 32

// Neither reader checks bounds, so the caller must have established that the bytes exist.
std::uint16_t readU16(std::span<const std::uint8_t> b, std::size_t at) { return le::u16(b.data() + at); }
std::uint32_t readU32(std::span<const std::uint8_t> b, std::size_t at) { return le::u32(b.data() + at); }

// The bytes [at, at + n) of a chunk, or std::out_of_range.
std::span<const std::uint8_t> chunkBytes(std::span<const std::uint8_t> chunk, std::uint64_t at, std::uint64_t n) {
    // The sum is taken in 64 bits and compared before the casts, so an offset built from large
    // counts is refused rather than cut short.
    if (at + n > chunk.size()) throw std::out_of_range("Lair record outside its chunk");
    return chunk.subspan(static_cast<std::size_t>(at), static_cast<std::size_t>(n));
}

// The vertex index of a linked reference, or -1 when it is not the address of one of the
// definition's vertices.
std::int32_t linkedVertex(std::uint32_t address, std::uint32_t vertexCount) {
    // The lower bound comes first because the subtraction is unsigned. The remainder test refuses
    // an address inside a vertex record.
    if (address < kVertexTable || (address - kVertexTable) % LevelDefinitionLayout::kVertexSize != 0) return -1;
    const std::uint32_t index = (address - kVertexTable) / LevelDefinitionLayout::kVertexSize;
    // The address just past the last vertex yields index vertexCount and is refused.
    return index < vertexCount ? static_cast<std::int32_t>(index) : -1;
}

}  // namespace

// Throws std::runtime_error unless the chunk has a plausible size, counts within limits and
// exactly the length those counts imply. The readers further down loop over these counts, so this
// has to pass before a level is used.
void checkLevelDefinition(std::span<const std::uint8_t> map0) {
    // The size test must precede fromHeader, which takes the counts from the header bytes.
    if (map0.size() < LevelDefinitionLayout::kHeaderSize || map0.size() > kMaxMap0Length) {
        throw std::runtime_error("Unsupported MAP0 extent");
    }
    const auto counts = original::LevelDefinitionCounts::fromHeader(map0);
    if (counts.faces == 0 || (counts.vertices & kCountTopBit) || (counts.faces & kCountTopBit) || counts.width == 0 ||
        counts.width > kMaxGridSide || counts.height == 0 || counts.height > kMaxGridSide) {
        throw std::runtime_error("Level dimensions/counts exceed exploration harness limits");
    }
    // Equality refuses trailing bytes as well as a truncated chunk.
    if (counts.definitionSize() != map0.size()) throw std::runtime_error("Level region layout is incomplete");
}

// Walks the chunks until the first MAP0 and returns its validated contents. The result is a view
// into `file`, so the file's bytes must outlive it.
std::span<const std::uint8_t> findLevelDefinition(std::span<const std::uint8_t> file) {
    // The minimum size guarantees that the first chunk header can be read before the loop's own
    // end test has run.
    if (file.size() < kMinimumLevelFile || std::memcmp(file.data(), "FORM", 4) != 0) {
        throw std::runtime_error("Level has no FORM container");
    }
    std::uint64_t header = kFormHeaderSize;
    for (;;) {
        const std::uint64_t data = header + kFormChunkHeaderSize;
        const std::uint64_t length = formChunkLength(file.data() + header);
        // Checked for skipped chunks too, so a damaged length stops the walk instead of leading it
        // astray.
        if (data + length > file.size()) throw std::runtime_error("Bad level chunk bounds");
        if (std::memcmp(file.data() + header, "MAP0", 4) == 0) {
            const auto map0 = file.subspan(static_cast<std::size_t>(data), static_cast<std::size_t>(length));
            checkLevelDefinition(map0);
            return map0;
        }
        // Chunks are padded to an even length: one of 5 bytes occupies 6 after its header. The
        // header size is added even for an empty chunk, so the walk advances and ends.
        header = header + length + (length & 1) + kFormChunkHeaderSize;
        // The next header must fit completely before the loop reads it. Running out of chunks
        // means there was no MAP0.
        if (header + kFormChunkHeaderSize > file.size()) throw std::runtime_error("Unsupported MAP0 extent");
    }
}

// Keeps the table's order without gaps, because the face corners index this vector.
std::vector<RenderVertex> readDisplayVertices(original::PlayerControlMemory mem, std::uint32_t vertexCount) {
    std::vector<RenderVertex> vertices;
    vertices.reserve(vertexCount);
    for (std::uint32_t i = 0; i < vertexCount; ++i) {
        const std::uint32_t at = kVertexTable + LevelDefinitionLayout::kVertexSize * i;
        RenderVertex v;
        v.x = mem.readI16(at + original::VertexRecordLayout::kX);
        v.y = mem.readI16(at + original::VertexRecordLayout::kY);
        v.z = mem.readI16(at + original::VertexRecordLayout::kZ);
        vertices.push_back(v);
    }
    return vertices;
}

// Converts the linked vertex addresses of each face back to indices. A face with a reference that
// matches no vertex is dropped, so the result can be shorter than the table.
std::vector<DisplayFace> readDisplayFaces(original::PlayerControlMemory mem, std::uint32_t vertexCount,
                                          std::uint32_t faceCount) {
    using F = original::FaceRecordLayout;
    std::vector<DisplayFace> faces;
    if (faceCount < 2) return faces;
    const std::uint32_t table = kVertexTable + LevelDefinitionLayout::kVertexSize * vertexCount;
    // The last record of the face table is left out: a count of 5 reads faces 0 to 3. The early
    // return above covers counts of 0 and 1.
    for (std::uint32_t k = 0; k + 1 < faceCount; ++k) {
        const std::uint32_t at = table + LevelDefinitionLayout::kFaceSize * k;
        const std::int32_t i0 = linkedVertex(mem.read32(at + F::kVertex0), vertexCount);
        const std::int32_t i1 = linkedVertex(mem.read32(at + F::kVertex1), vertexCount);
        const std::int32_t i2 = linkedVertex(mem.read32(at + F::kVertex2), vertexCount);
        const std::uint32_t ref3 = mem.read32(at + F::kVertex3);
        // Here -1 can mean a triangle or a bad reference; the test below looks at the bit again to
        // tell them apart.
        const std::int32_t i3 = (ref3 & kTriangleBit) ? -1 : linkedVertex(ref3, vertexCount);
        if (i0 < 0 || i1 < 0 || i2 < 0 || (i3 < 0 && !(ref3 & kTriangleBit))) continue;
        DisplayFace face;
        face.a = i0, face.b = i1, face.c = i2, face.d = i3;
        // The level routines swapped bytes 18 and 19 in the image: byte 18 here is the file's byte 19.
        face.extraWord = mem.read8(at + F::kShade) & kAttributeMask;
        face.textureRect = mem.read16(at + F::kSurface);
        face.faceType = mem.read8(at + F::kLight) & kAttributeMask;
        face.alternativeOrientation = 0;
        face.textureSet = 0;
        // The index in the face table, not the position in `faces`, so it stays right after
        // dropped faces.
        face.lightRecord = static_cast<std::int32_t>(k);
        faces.push_back(face);
    }
    return faces;
}

// Assigns each face to the sector holding the mean of its corners and builds a sphere around each
// sector's faces. faceSectors runs parallel to `faces`, and spheres are indexed by column + row *
// columns.
LevelSectors buildSectors(const std::vector<RenderVertex>& vertices, const std::vector<DisplayFace>& faces,
                          std::uint32_t width, std::uint32_t height) {
    // Rounded up, so a remainder at the grid's edge still gets a sector.
    const std::int64_t columns = (std::int64_t{width} * 512 + kSectorSize - 1) / kSectorSize;
    const std::int64_t rows = (std::int64_t{height} * 512 + kSectorSize - 1) / kSectorSize;
    struct Box {
        // An inverted box: the first corner replaces both limits, and a sector without faces stays
        // recognisable by min > max.
        std::array<double, 3> min{1e30, 1e30, 1e30};
        std::array<double, 3> max{-1e30, -1e30, -1e30};
    };
    std::vector<Box> boxes(static_cast<std::size_t>(columns * rows));
    LevelSectors sectors;
    sectors.faceSectors.reserve(faces.size());
    for (const DisplayFace& face : faces) {
        const std::int32_t corners[4] = {face.a, face.b, face.c, face.d};
        const int count = face.d < 0 ? 3 : 4;
        double sumX = 0, sumZ = 0;
        for (int i = 0; i < count; ++i) {
            // `at` throws on a bad corner index, which is why the second loop over the same
            // corners can use plain indexing.
            sumX += vertices.at(static_cast<std::size_t>(corners[i])).x;
            sumZ += vertices.at(static_cast<std::size_t>(corners[i])).z;
        }
        // Vertices are centred on the grid, so half its extent moves the low edge to 0: with width
        // 10, x = -2560 falls in column 0. Clamping catches faces beyond the edge and needs a
        // limit of at least 1, which nonzero grid sides give.
        auto sectorOf = [](double halfExtent, double mean, std::int64_t limit) {
            const auto cell = static_cast<std::int64_t>(std::trunc((halfExtent + mean) / kSectorSize));
            return std::clamp<std::int64_t>(cell, 0, limit - 1);
        };
        const std::int64_t column = sectorOf(width * 256.0, sumX / count, columns);
        const std::int64_t row = sectorOf(height * 256.0, sumZ / count, rows);
        const std::int64_t sector = column + row * columns;
        sectors.faceSectors.push_back(static_cast<std::int32_t>(sector));
        // The box takes in whole faces, including corners that reach into neighbouring sectors, so
        // culling by the sphere does not lose them.
        Box& box = boxes[static_cast<std::size_t>(sector)];
        for (int i = 0; i < count; ++i) {
            const RenderVertex& v = vertices[static_cast<std::size_t>(corners[i])];
            const double p[3] = {v.x, v.y, v.z};
            for (int axis = 0; axis < 3; ++axis) {
                box.min[axis] = std::min(box.min[axis], p[axis]);
                box.max[axis] = std::max(box.max[axis], p[axis]);
            }
        }
    }
    sectors.spheres.resize(boxes.size());
    for (std::size_t s = 0; s < boxes.size(); ++s) {
        const Box& box = boxes[s];
        // A sector without faces keeps its default sphere.
        if (box.min[0] > box.max[0]) continue;
        SectorSphere& sphere = sectors.spheres[s];
        sphere.centre.x = (box.min[0] + box.max[0]) / 2;
        sphere.centre.y = (box.min[1] + box.max[1]) / 2;
        sphere.centre.z = (box.min[2] + box.max[2]) / 2;
        // Half the box's diagonal plus a margin of 1: a flat box of 600 by 800 gives 501.
        sphere.radius = std::hypot(box.max[0] - box.min[0], box.max[1] - box.min[1], box.max[2] - box.min[2]) / 2 + 1;
    }
    return sectors;
}

// Column and row pairs, in the order of the spawn table.
std::vector<std::pair<std::int32_t, std::int32_t>> readSpawnCells(original::PlayerControlMemory mem) {
    const original::LevelHeaderView header(mem);
    const std::uint32_t count = header.spawnCount();
    const std::uint32_t table = header.spawnTable();
    std::vector<std::pair<std::int32_t, std::int32_t>> cells;
    cells.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t at = table + LevelDefinitionLayout::kSpawnSize * i;
        cells.emplace_back(mem.read8(at + original::SpawnEntryLayout::kColumn),
                           mem.read8(at + original::SpawnEntryLayout::kRow));
    }
    return cells;
}

// Uses the requested cell if it lies inside the border and is not solid; otherwise moves the start
// to the centre of the nearest interior cell with enough headroom. Throws when there is no such
// cell.
PlayerStart findPlayerStart(const original::LevelGrid& grid, std::uint16_t column, std::uint16_t row,
                            std::uint16_t originX, std::uint16_t originZ) {
    constexpr std::int64_t kCell = original::kCellSize;
    const std::int64_t width = grid.width;
    const std::int64_t height = grid.height;

    // World coordinates are grid coordinates minus the origin. The requested start is the cell's
    // low corner, while the search below yields cell centres.
    std::int64_t x = std::int64_t{column} * kCell - originX;
    std::int64_t z = std::int64_t{row} * kCell - originZ;
    const std::int64_t gx = x + originX;
    const std::int64_t gz = z + originZ;
    // True for the outermost cells and beyond: with width 10, columns 1 to 8 pass. It is evaluated
    // first, which keeps the cell lookup in the next condition inside the grid.
    const bool onBorder = gx < kCell || gz < kCell || gx + kCell >= width * kCell || gz + kCell >= height * kCell;
    if (onBorder || isSolidShape(grid.cells[static_cast<std::size_t>((gz / kCell) * width + gx / kCell)].type)) {
        bool found = false;
        std::int64_t bestDistance = 0, bestX = 0, bestZ = 0;
        // A grid narrower than three cells has no interior to search.
        if (width > 2 && height > 2) {
            for (std::int64_t r = 1; r <= height - 2; ++r) {
                for (std::int64_t c = 1; c <= width - 2; ++c) {
                    const original::GridCell& cell = grid.cells[static_cast<std::size_t>(r * width + c)];
                    // A difference of 31 is refused and 32 passes, which is 1024 units of height.
                    if (isSolidShape(cell.type) || std::int32_t{cell.ceiling} - cell.floor <= kStartHeadroom) continue;
                    const std::int64_t cx = c * kCell + kCell / 2;
                    const std::int64_t cz = r * kCell + kCell / 2;
                    const std::int64_t distance = (gx - cx) * (gx - cx) + (gz - cz) * (gz - cz);
                    // Squared distances suffice for comparison. On a tie the cell found first, in
                    // row order, stays.
                    if (!found || distance < bestDistance) {
                        found = true;
                        bestDistance = distance, bestX = cx, bestZ = cz;
                    }
                }
            }
        }
        if (!found) throw std::runtime_error("No valid player start in level");
        x = bestX - originX;
        z = bestZ - originZ;
    }
    // The player's coordinates are i16 in the image; the grid limits keep them in range.
    PlayerStart start;
    start.x = static_cast<std::int16_t>(x);
    start.z = static_cast<std::int16_t>(z);
    // Computed from the stored i16 values, so the floor height and cell index belong to the
    // position the player really gets.
    const auto gridX = static_cast<std::uint32_t>(start.x + originX);
    const auto gridZ = static_cast<std::uint32_t>(start.z + originZ);
    start.y = grid.floorHeight(gridX, gridZ);
    start.cellIndex = grid.cellIndex(gridX, gridZ);
    return start;
}

// Directions are eighths of a turn in 12-bit yaw, 512 apart. The negative entries continue the
// sequence, since -1024 equals 3072 and -512 equals 3584. A direction above 7 gives 0.
std::int32_t startYaw(std::uint16_t direction) {
    static constexpr std::array<std::int32_t, 8> kYaw = {2048, 2560, -1024, -512, 0, 512, 1024, 1536};
    return direction < kYaw.size() ? kYaw[direction] : 0;
}

// Extracts the faces built entirely from one fixed range of vertices, centres them on the queen's
// cell and shrinks them. Throws when the chunk does not have the expected content.
EggSacGeometry readEggSacs(std::span<const std::uint8_t> map0) {
    constexpr std::uint8_t kQueenKind = 7;
    constexpr std::uint32_t kFirstEggVertex = 4773;
    constexpr std::uint32_t kLastEggVertex = 5424;
    constexpr double kShrink = 0.85;
    constexpr double kFloorLine = 768.0;
    using L = LevelDefinitionLayout;
    using F = original::FaceRecordLayout;
    using S = original::SpawnEntryLayout;

    // The counts up to the waypoint count locate the first spawn entry; a lair chunk may stop there.
    chunkBytes(map0, 0, L::kWaypointCount + 1);
    const auto counts = original::LevelDefinitionCounts{
        readU16(map0, L::kVertexCount), readU16(map0, L::kFaceCount), readU16(map0, L::kGridWidth),
        readU16(map0, L::kGridHeight), map0[L::kWaypointCount]};
    // Offsets are added up in the chunk's own order: header, vertices, faces, cells, waypoints,
    // then the spawn entries.
    const std::uint64_t faceTable = L::kHeaderSize + std::uint64_t{L::kVertexSize} * counts.vertices;
    const std::uint64_t marker = faceTable + std::uint64_t{L::kFaceSize} * counts.faces +
                                 std::uint64_t{L::kCellSize} * counts.width * counts.height +
                                 std::uint64_t{L::kWaypointSize} * counts.waypoints;
    const auto queen = chunkBytes(map0, marker, S::kRow + 1);
    if (queen[S::kKind] != kQueenKind) throw std::runtime_error("Queen missing from PS1 lair");
    // Ensures that the whole vertex range exists before a face can refer to it.
    if (counts.vertices <= kLastEggVertex) throw std::runtime_error("Egg sac vertices missing from PS1 lair");
    // The negated centre of the queen's cell in grid-centred coordinates. Width 40 and column 10
    // give 10240 - 5120 - 256 = 4864, and that cell's centre at -4864 moves to 0.
    const double shiftX = counts.width * 256.0 - queen[S::kColumn] * 512.0 - 256.0;
    const double shiftZ = counts.height * 256.0 - queen[S::kRow] * 512.0 - 256.0;

    EggSacGeometry eggs;
    // Maps an original vertex to its index in the output; -1 means not copied yet.
    std::vector<std::int32_t> mapped(kLastEggVertex - kFirstEggVertex + 1, -1);
    // Copies a vertex on first use and returns the same index afterwards, so faces keep sharing
    // corners. The index must lie in the egg range, as it selects the slot unchecked.
    auto mapVertex = [&](std::uint32_t index) {
        std::int32_t& slot = mapped[index - kFirstEggVertex];
        if (slot < 0) {
            using V = original::VertexRecordLayout;
            const auto v = chunkBytes(map0, L::kHeaderSize + std::uint64_t{L::kVertexSize} * index, 6);
            RenderVertex out;
            out.x = (le::i16(v.data() + V::kX) + shiftX) * kShrink;
            // Height shrinks about the floor line, so a vertex at 768 stays put and one at 1768
            // comes to 1618.
            out.y = (le::i16(v.data() + V::kY) - kFloorLine) * kShrink + kFloorLine;
            out.z = (le::i16(v.data() + V::kZ) + shiftZ) * kShrink;
            slot = static_cast<std::int32_t>(eggs.vertices.size());
            eggs.vertices.push_back(out);
        }
        return slot;
    };
    auto isEggVertex = [](std::uint32_t index) { return index >= kFirstEggVertex && index <= kLastEggVertex; };

    // Leaves out the last face record, as readDisplayFaces does.
    for (std::uint32_t k = 0; k + 1 < counts.faces; ++k) {
        const auto f = chunkBytes(map0, faceTable + std::uint64_t{L::kFaceSize} * k, L::kFaceSize);
        const std::uint32_t refs[4] = {readU32(f, F::kVertex0), readU32(f, F::kVertex1), readU32(f, F::kVertex2),
                                       readU32(f, F::kVertex3)};
        // A triangle's fourth reference is no vertex index, so it is kept out of the range test.
        const int corners = (refs[3] & kTriangleBit) ? 3 : 4;
        // One corner outside the range drops the face, which also protects mapVertex's table.
        if (!std::all_of(refs, refs + corners, isEggVertex)) continue;
        DisplayFace face;
        face.a = mapVertex(refs[0]);
        face.b = mapVertex(refs[1]);
        face.c = mapVertex(refs[2]);
        face.d = corners == 4 ? mapVertex(refs[3]) : -1;
        // Read from the file as it stands (bytes 18 and 19 not swapped).
        face.extraWord = f[F::kShade] & kAttributeMask;
        face.textureRect = readU16(f, F::kSurface);
        face.faceType = f[F::kLight] & kAttributeMask;
        face.alternativeOrientation = 1;
        face.textureSet = 0;
        face.lightRecord = static_cast<std::int32_t>(k);
        eggs.faces.push_back(face);
    }
    // The count must match exactly, so both missing and surplus faces are refused.
    if (eggs.faces.size() != kEggSacFaces) throw std::runtime_error("Incomplete egg sac geometry in PS1 lair");
    return eggs;
}

}  // namespace morvath
