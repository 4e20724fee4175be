#pragma once
// The co-op snapshot fuzz program's inputs: the generated level behind the object flags (a small
// grid with level objects of every catalogued kind, written straight into the image as the level
// routines leave it; only the parts the level uses are cleared, so one image serves every run),
// and the byte form of a pickup message list.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "core/little_endian.h"

#include "original/image/image_layout.h"
#include "original/image/player_control_memory.h"
#include "original/level/level_definition.h"
#include "original/level/level_header.h"
#include "original/level/object_record.h"
#include "world/pickups/kelvarin_pickups.h"

namespace morvath::fuzz {

inline constexpr std::uint32_t kMaxObjects = 64;

inline void writeObjectLevel(original::PlayerControlMemory mem, std::uint32_t objects) {
    using H = original::LevelHeaderLayout;
    using E = original::ObjectEntryLayout;
    constexpr std::uint16_t kSide = 8;
    constexpr std::uint32_t kCells = 0x100000;
    constexpr std::uint32_t kEntries = kCells + kSide * kSide * 16;
    constexpr std::uint8_t kTypes[] = {20, 21, 23, 25, 28, 29, 30, 31, 33, 37};
    const original::LevelHeaderView header(mem);
    mem.fill(header.address(), H::kSize, 0);
    mem.fill(kCells, kSide * kSide * 16 + kMaxObjects * original::LevelDefinitionLayout::kObjectSize, 0);
    mem.fill(original::layout::kObjectTable, kMaxObjects * original::ObjectRecordLayout::kSize, 0);
    mem.fill(original::layout::kTallies, 2 * H::kTotalCount, 0);
    header.setU16(H::kGridWidth, kSide);
    header.setU16(H::kGridHeight, kSide);
    header.setU16(H::kGridOriginX, kSide * 256);
    header.setU16(H::kGridOriginZ, kSide * 256);
    header.setU32(H::kCellTable, kCells);
    header.setU32(H::kObjectTable, kEntries);
    header.setU16(H::kObjectCount, static_cast<std::uint16_t>(objects));
    mem.write32(original::layout::kObjectTableAddress, original::layout::kObjectTable);
    for (std::uint32_t n = 0; n < objects; ++n) {
        const std::uint32_t e = kEntries + original::LevelDefinitionLayout::kObjectSize * n;
        mem.write8(e + E::kColumn, static_cast<std::uint8_t>(n % kSide));
        mem.write8(e + E::kRow, static_cast<std::uint8_t>(n / kSide % kSide));
        mem.write8(e + E::kType, kTypes[n % sizeof kTypes]);
        mem.write8(e + E::kHitPoints, 1);
        mem.write8(e + E::kContents, static_cast<std::uint8_t>(n));
        mem.write8(e + E::kSecondContents, 255);
        mem.write8(e + E::kWidthCells, 2);
        mem.write8(e + E::kDepthCells, 2);
    }
}

// The first object's hit points have run out, as the damage routine leaves it, one tick from
// its destruction.
inline void spendFirstObject(original::PlayerControlMemory mem) {
    const original::ObjectRecordView o(mem, original::layout::kObjectTable);
    o.setFlags(o.flags() | original::kObjectFlagDestroyed);
    o.setCountdown(1);
}

// A message list: a count byte, then per message a u8 text length, that many u16 characters, a
// u32 hold and a u32 age, all little-endian. Decoding stops at the count or where the data runs
// out; a message cut short is left out.
inline std::vector<PickupMessage> decodeMessages(std::span<const std::uint8_t> in) {
    std::vector<PickupMessage> list;
    if (in.empty()) return list;
    const std::size_t count = in[0];
    std::size_t at = 1;
    while (list.size() < count && at < in.size()) {
        const std::size_t length = in[at++];
        if (in.size() - at < 2 * length + 8) break;
        PickupMessage m;
        for (std::size_t i = 0; i < length; ++i, at += 2) m.text.push_back(static_cast<wchar_t>(le::u16(in.data() + at)));
        m.hold = le::u32(in.data() + at);
        m.age = le::u32(in.data() + at + 4);
        at += 8;
        list.push_back(std::move(m));
    }
    return list;
}

inline std::vector<std::uint8_t> encodeMessages(const std::vector<PickupMessage>& list) {
    std::vector<std::uint8_t> out{static_cast<std::uint8_t>(list.size())};
    auto word = [&out](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    for (const PickupMessage& m : list) {
        out.push_back(static_cast<std::uint8_t>(m.text.size()));
        for (wchar_t c : m.text) word(static_cast<std::uint32_t>(c), 2);
        word(m.hold, 4);
        word(m.age, 4);
    }
    return out;
}

}  // namespace morvath::fuzz
