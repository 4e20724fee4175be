/*
 * Decodes an OBJ1 chunk into vertices and faces. The two counts in the header fix the one chunk
 * length that is accepted, and that check precedes every allocation and record read. Vertices are
 * stored after the faces but read first; the indices of each face are then checked against the
 * vertex count, so a returned model holds no index outside its list.
 */
#include "world/assets/obj_model.h"

#include <stdexcept>

#include "core/little_endian.h"

namespace morvath {

namespace {
constexpr std::size_t kHeaderSize = 20;
constexpr std::size_t kFaceSize = 20;
constexpr std::size_t kVertexSize = 8;
}  // namespace

ObjModel readObjModel(std::span<const std::uint8_t> chunk) { return readObjModel(chunk, kDoorModelErrors); }

ObjModel readObjModel(std::span<const std::uint8_t> chunk, const ObjModelErrors& errors) {
    if (chunk.size() < kHeaderSize || chunk[0] != 'O' || chunk[1] != 'B' || chunk[2] != 'J' || chunk[3] != '1') {
        throw std::runtime_error(errors.header);
    }
    // Two faces and four vertices need 20 + 40 + 32 = 92 bytes.
    const std::uint64_t faceCount = le::u32(chunk.data() + 12);
    const std::uint64_t vertexCount = le::u32(chunk.data() + 16);
    // In 64 bits: counts near 2^32 must not wrap to a size that matches.
    if (chunk.size() != kHeaderSize + kFaceSize * faceCount + kVertexSize * vertexCount) {
        throw std::runtime_error(errors.extent);
    }
    // The exact size makes every read below land inside the chunk.
    ObjModel model;
    model.vertices.resize(vertexCount);
    const std::uint8_t* vertex = chunk.data() + kHeaderSize + kFaceSize * faceCount;
    for (auto& v : model.vertices) {
        v.x = le::i16(vertex);
        v.y = le::i16(vertex + 2);
        v.z = le::i16(vertex + 4);
        // Only the first six of the eight bytes are used; the last two are skipped.
        vertex += kVertexSize;
    }
    const auto outside = [&](std::int32_t index) { return index < 0 || static_cast<std::uint64_t>(index) >= vertexCount; };
    model.faces.resize(faceCount);
    const std::uint8_t* face = chunk.data() + kHeaderSize;
    for (auto& f : model.faces) {
        f.a = le::i32(face);
        f.b = le::i32(face + 4);
        f.c = le::i32(face + 8);
        const std::int32_t d = le::i32(face + 12);
        if (outside(f.a) || outside(f.b) || outside(f.c) || (d >= 0 && outside(d))) {
            throw std::runtime_error(errors.vertexOutside);
        }
        // Any negative fourth index means a triangle and becomes -1, which is why the range check
        // above lets it pass.
        f.d = d < 0 ? -1 : d;
        f.textureRect = le::u16(face + 16);
        f.faceType = face[18] & 0x7F;
        f.extraWord = face[19] & 0x7F;
        face += kFaceSize;
    }
    return model;
}

}  // namespace morvath
