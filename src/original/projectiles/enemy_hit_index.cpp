#include "original/projectiles/enemy_hit_index.h"

#include <algorithm>

#include "original/level/level_grid.h"

namespace morvath::original {
namespace {

constexpr std::int32_t kLowest = -32768;  // projectile positions are i16
constexpr std::int32_t kHighest = 32767;

}  // namespace

int EnemyHitIndex::near(PlayerControlMemory mem, std::int16_t x, std::int16_t z, std::span<Entry> out) {
    if (!current(mem)) build(mem);
    if (state_ != State::Usable) return -1;

    const auto holds = [&](std::uint8_t i) {
        const Box& b = boxes_[i];
        return x >= b.loX && x <= b.hiX && z >= b.loZ && z <= b.hiZ;
    };
    const int bucket = ((z - kLowest) >> kBucketShift) * kBucketsPerAxis + ((x - kLowest) >> kBucketShift);
    const std::uint8_t* inBucket = members_.data() + starts_[bucket];
    const std::uint8_t* bucketEnd = members_.data() + starts_[bucket + 1];
    const std::uint8_t* inWide = wide_.data();
    const std::uint8_t* wideEnd = wide_.data() + wideCount_;
    int found = 0;
    // Both lists ascend in list order, and an enemy is on one of them at most: merge them.
    while (inBucket != bucketEnd || inWide != wideEnd) {
        const bool fromBucket = inWide == wideEnd || (inBucket != bucketEnd && *inBucket < *inWide);
        const std::uint8_t i = fromBucket ? *inBucket++ : *inWide++;
        if (holds(i)) out[static_cast<std::size_t>(found++)] = enemies_[i];
    }
    return found;
}

void EnemyHitIndex::build(PlayerControlMemory mem) {
    data_ = mem.data;
    size_ = mem.size;
    writes_ = enemyRecordWrites;
    state_ = collect(mem) ? State::Usable : State::Unusable;
}

bool EnemyHitIndex::collect(PlayerControlMemory mem) {
    count_ = 0;
    wideCount_ = 0;
    if (!mem.fits(EnemyRecordWatch::kActiveHead, 4) || !mem.fits(EnemyRecordWatch::kPool, EnemyRecordWatch::kPoolBytes)) {
        return false;
    }
    const auto bucketOf = [](std::int32_t v) { return static_cast<std::uint8_t>((v - kLowest) >> kBucketShift); };
    std::fill(starts_.begin(), starts_.end(), 0);
    for (std::uint32_t address = mem.read32(EnemyRecordWatch::kActiveHead); address != 0;) {
        // Records outside the pool would change unseen; a longer list is a cycle the walk would
        // follow for ever. Either way the walk answers.
        if (count_ == kMaxEnemies || !EnemyRecordWatch::insidePool(address, EnemyRecordLayout::kSize)) return false;
        const EnemyRecord e(mem, address);
        // The test skips a held QUEEN and the dead before it reads anything outside the record;
        // of the rest, a shot that is not aimed reads the cell's visibility word first. Were that
        // word outside the image, the walk would throw where the index skips.
        const bool skipped = (e.isKind(EnemyKind::Queen) && e.recoveryTimer() == 0xFFFF) ||
                             e.aiState() > static_cast<std::uint8_t>(EnemyAiState::LastAlive);
        if (!skipped && !mem.fits(e.cell() + GridCellLayout::kVisibility, 2)) return false;

        // A shot hits when |dx| < halfX << shift with shift 0 or 1 (and so for z): the box may hold
        // points up to 2 × half - 1 away. A half of 0 or below holds none.
        const std::int32_t halfX = static_cast<std::int16_t>(e.halfWidthX());
        const std::int32_t halfZ = static_cast<std::int16_t>(e.halfWidthZ());
        Box box{1, 0, 1, 0, 0, 0, 0, 0, false};
        if (!skipped && halfX > 0 && halfZ > 0) {
            box.loX = std::max(e.x() - 2 * halfX + 1, kLowest);
            box.hiX = std::min(e.x() + 2 * halfX - 1, kHighest);
            box.loZ = std::max(e.z() - 2 * halfZ + 1, kLowest);
            box.hiZ = std::min(e.z() + 2 * halfZ - 1, kHighest);
            box.firstColumn = bucketOf(box.loX);
            box.lastColumn = bucketOf(box.hiX);
            box.firstRow = bucketOf(box.loZ);
            box.lastRow = bucketOf(box.hiZ);
            const int buckets = (box.lastColumn - box.firstColumn + 1) * (box.lastRow - box.firstRow + 1);
            box.bucketed = buckets <= kMaxBucketsPerEnemy;
            if (!box.bucketed) wide_[wideCount_++] = static_cast<std::uint8_t>(count_);
            for (int row = box.firstRow; box.bucketed && row <= box.lastRow; ++row) {
                for (int c = box.firstColumn; c <= box.lastColumn; ++c) ++starts_[row * kBucketsPerAxis + c];
            }
        }
        boxes_[count_] = box;
        enemies_[count_] = {address, count_};
        ++count_;
        address = e.next();
    }

    // Bucket counts to bucket ends, then each enemy, last first, into the places below the ends:
    // each bucket ends up in list order and its start where its end was counted down to.
    std::uint16_t total = 0;
    for (std::uint16_t& start : starts_) {
        total = static_cast<std::uint16_t>(total + start);
        start = total;
    }
    for (std::uint32_t i = count_; i-- > 0;) {
        const Box& box = boxes_[i];
        for (int row = box.firstRow; box.bucketed && row <= box.lastRow; ++row) {
            for (int c = box.firstColumn; c <= box.lastColumn; ++c) {
                members_[--starts_[row * kBucketsPerAxis + c]] = static_cast<std::uint8_t>(i);
            }
        }
    }
    return true;
}

}  // namespace morvath::original
