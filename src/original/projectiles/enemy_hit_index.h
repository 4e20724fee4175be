#pragma once
// The enemies a projectile at a given point may touch, found without walking the whole active
// list. The projectile hit test walks every active enemy for every sub-step of every swept shot;
// on a busy level that walk was most of a tick. The index is the same list sorted into buckets of
// the level's plane by each enemy's box, so a query looks at the one bucket the point lies in.
//
// It is built from the records at the first query after any write to the enemy records (see
// EnemyRecordWatch), so it never answers from stale records, whatever ran in between. It answers
// only where its answer equals the walk's: outside the non-campaign mode, with every record of
// the list inside the pool and every record's cell visibility word inside the image; otherwise
// the hit test walks the list as before.

#include <array>
#include <cstdint>
#include <span>

#include "original/enemies/enemy_record.h"
#include "original/image/player_control_memory.h"

namespace morvath::original {

class EnemyHitIndex {
public:
    // An enemy near the point: its record and its position on the active list (0 first).
    struct Entry {
        std::uint32_t address;
        std::uint32_t listPosition;
    };

    // Forgets what was built, so the next query builds afresh (a projectile pass starts with it).
    void reset() { state_ = State::Empty; }

    // The enemies whose box may hold the point (x, z) for a shot whose reach is up to twice the
    // box, in list order, into `out` (which holds at least the pool's 128). Every other enemy of
    // the list misses the point (a held QUEEN and the dead miss everywhere). Returns the count,
    // or -1 when the index cannot answer (the caller then walks the list).
    int near(PlayerControlMemory mem, std::int16_t x, std::int16_t z, std::span<Entry> out);

private:
    enum class State : std::uint8_t { Empty, Usable, Unusable };

    static constexpr int kBucketShift = 11;               // 2048 world units a side
    static constexpr int kBucketsPerAxis = 65536 >> kBucketShift;
    static constexpr int kBuckets = kBucketsPerAxis * kBucketsPerAxis;
    static constexpr int kMaxBucketsPerEnemy = 16;        // larger boxes go on the list of wide ones
    static constexpr std::uint32_t kMaxEnemies = EnemyRecordLayout::kPoolCount;

    bool current(PlayerControlMemory mem) const {
        return state_ != State::Empty && mem.data == data_ && mem.size == size_ && writes_ == enemyRecordWrites;
    }
    void build(PlayerControlMemory mem);
    bool collect(PlayerControlMemory mem);

    State state_ = State::Empty;
    const std::uint8_t* data_ = nullptr;
    std::uint64_t size_ = 0;
    std::uint64_t writes_ = 0;

    // The points (x, z) the enemy's box may hold: x in [loX, hiX], z in [loZ, hiZ]; empty when
    // loX > hiX (a box no shot can hit).
    struct Box {
        std::int32_t loX, hiX, loZ, hiZ;
        std::uint8_t firstColumn, lastColumn, firstRow, lastRow;  // its buckets, unless it is wide
        bool bucketed;                                            // false: wide, or holding no point
    };
    std::uint32_t count_ = 0;
    std::array<Entry, kMaxEnemies> enemies_{};
    std::array<Box, kMaxEnemies> boxes_{};
    std::array<std::uint8_t, kMaxEnemies> wide_{};  // indices into enemies_, ascending
    std::uint32_t wideCount_ = 0;
    // Bucket b holds members_[starts_[b] .. starts_[b + 1]), indices into enemies_, ascending.
    std::array<std::uint16_t, kBuckets + 1> starts_{};
    std::array<std::uint8_t, kMaxEnemies * kMaxBucketsPerEnemy> members_{};
};

}  // namespace morvath::original
