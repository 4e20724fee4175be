// The enemy component's sprites: bundles loaded once per level, each frame group matched to the
// bundle section that holds its pixels, frames decoded and cached by frame key.

#include <stdexcept>
#include <string>

#include "enemies/sprites/enemy_kind_names.h"
#include "enemies/kelvarin_enemies.h"
#include "enemies/sprites/nme_bundle.h"
#include "enemies/sprites/rle_frame.h"
#include "enemies/sprites/sprite_failure_reports.h"
#include "enemies/sprites/sprite_frame_record.h"
#include "original/animation/animation_state.h"
#include "original/enemies/enemy_record.h"

namespace morvath {

using namespace original;

// The function-local static gives callers one shared object that outlives the call, so the lookups
// below can return it by reference.
const SpriteImage& emptySprite() {
    static const SpriteImage empty;
    return empty;
}

namespace {

// Mixes the kind into the top byte so that one address used by two kinds gets two cache entries:
// address 0x80012345 with kind 2 gives 0x82012345. Keys stay distinct as long as the addresses
// share their top byte.
std::uint32_t kindKey(std::uint32_t address, std::uint32_t kind) { return address ^ (kind << 24); }

std::string context(std::uint32_t group, std::uint32_t program, std::uint32_t frame) {
    return " group=" + std::to_string(group) + " program=" + std::to_string(program) + " frame=" + std::to_string(frame);
}

// The frame records of a group, each read from the image when a section test first reaches it
// (a test stops at the first record that fails, so records after it are never read).
class GroupRecords {
public:
    GroupRecords(PlayerControlMemory mem, std::uint32_t group, std::uint32_t program)
        : mem_(mem), group_(group), count_(spriteFrameGroupSize(group, program)) {}

    std::uint32_t size() const { return count_; }
    // Fills the list in order up to i, so testing many sections reads each record from the image
    // once. The reference holds only until a call that reads a further record, since the vector
    // may then move. The index is not checked against size().
    const SpriteFrameRecord& operator[](std::uint32_t i) {
        while (read_.size() <= i) {
            const auto n = static_cast<std::uint32_t>(read_.size());
            read_.push_back(readSpriteFrameRecord(mem_, group_ + n * SpriteFrameRecordLayout::kSize));
        }
        return read_[i];
    }

private:
    PlayerControlMemory mem_;
    std::uint32_t group_;
    std::uint32_t count_;
    std::vector<SpriteFrameRecord> read_;
};

// Refuses frames without pixels, and its upper bound keeps the later narrowing to 32 bits exact.
// The side limits are checked only when a frame is decoded.
bool pixelCountFits(const SpriteFrameRecord& r) {
    const std::uint64_t pixels = r.pixelCount();
    return pixels >= 1 && pixels <= kSpritePixelLimit;
}

// The frames lie back to back as raw bytes (later ones may start inside earlier ones) and end
// within the section's last three pad bytes.
bool sectionHoldsRawGroup(const std::vector<std::uint8_t>& section, GroupRecords& records) {
    std::uint64_t end = 0;
    for (std::uint32_t i = 0; i < records.size(); ++i) {
        const SpriteFrameRecord& r = records[i];
        // With end starting at 0, the first frame must start at offset 0 and no later one may
        // leave a gap. Frames of 100 pixels at 0 and 50 at 100 give end 150, which fits sections
        // of 150 to 153 bytes; a second frame at 101 fails.
        if (!pixelCountFits(r) || r.dataOffset > end) return false;
        end = std::max<std::uint64_t>(end, std::uint64_t{r.dataOffset} + r.pixelCount());
    }
    return end <= section.size() && section.size() <= end + 3;
}

// Tests a section by decoding every frame of the group and discarding the pixels. This is costly,
// which is why the caller remembers the section it finds.
bool sectionHoldsRleGroup(const std::vector<std::uint8_t>& section, GroupRecords& records) {
    for (std::uint32_t i = 0; i < records.size(); ++i) {
        const SpriteFrameRecord& r = records[i];
        if (!pixelCountFits(r)) return false;
        // A decoding failure here only means that the group lies elsewhere, so it becomes a plain
        // "no" and the search goes on.
        try {
            decodeRleFrame(section, r.dataOffset, static_cast<std::uint32_t>(r.pixelCount()));
        } catch (const std::exception&) {
            return false;
        }
    }
    return true;
}

std::vector<std::uint8_t> rawFrame(const std::vector<std::uint8_t>& section, std::uint32_t offset, std::uint32_t size) {
    // The frame asked for need not be one of the records tested in the match, so its range is
    // checked here. Subtracting instead of adding offset and size avoids 32-bit wraparound.
    if (offset > section.size() || size > section.size() - offset) {
        throw std::runtime_error("Raw sprite frame outside section");
    }
    return std::vector<std::uint8_t>(section.begin() + offset, section.begin() + offset + size);
}

}  // namespace

void KelvarinEnemies::loadEnemyBundle(const std::string& name) {
    // The sections entry marks a bundle as loaded and is stored last, so a bundle whose reading
    // threw is read again at the next request.
    if (bundleSections.contains(name)) return;
    NmeBundle bundle = readNmeBundle(nmeBundlePath(dataRoot, name));
    if (bundle.palette) bundlePalettes[name] = std::move(*bundle.palette);
    bundleSections[name] = std::move(bundle.sections);
}

void KelvarinEnemies::loadKindBundle(std::uint32_t kind) {
    // Kinds outside this range have no bundle and are ignored without an error.
    if (kind >= 1 && kind <= kLastBundleKind) loadEnemyBundle(enemyKindName(kind));
}

// Goes from the frame cache to the bundle, then to the group's section, the decoded indices and
// finally the colours. Failures are thrown and leave no sprite in the cache, so the same frame is
// tried afresh next time, while a section already matched for its group is kept.
const SpriteImage& KelvarinEnemies::matchSpriteFrame(std::uint32_t kind, std::uint32_t group, std::uint32_t program,
                                                     std::uint32_t frame) {
    const std::uint32_t frameKey = kindKey(frame, kind);
    if (const auto cached = spriteCache.find(frameKey); cached != spriteCache.end()) return cached->second;

    std::string bundleName = enemyKindName(kind);
    // The two grip groups are recognised by comparing the group address with two addresses held in
    // the image. Only the bundle changes; the cache keys keep the LEAPER kind.
    if (kind == static_cast<std::uint32_t>(EnemyKind::Leaper) &&
        (group == image.read32(EnemyComponentLayout::kFingersGroupA) ||
         group == image.read32(EnemyComponentLayout::kFingersGroupB))) {
        bundleName = kFingersBundle;
    }
    loadEnemyBundle(bundleName);
    const auto& sections = bundleSections.at(bundleName);

    const std::uint32_t groupKey = kindKey(group, kind);
    auto matched = groupSections.find(groupKey);
    if (matched == groupSections.end()) {
        GroupRecords records(image, group, program);
        for (std::uint32_t i = 0; i < sections.size() && matched == groupSections.end(); ++i) {
            // The raw test must come first: a raw section with a single frame also passes the
            // run-length test, through the decoder's fallback for raw bytes, and would then be
            // marked as run-length coded.
            if (sectionHoldsRawGroup(sections[i], records)) {
                // Only raw matches are noted; a group without an entry is decoded as run-length
                // data below.
                rawGroups[groupKey] = true;
                matched = groupSections.emplace(groupKey, i).first;
            } else if (sectionHoldsRleGroup(sections[i], records)) {
                matched = groupSections.emplace(groupKey, i).first;
            }
        }
        if (matched == groupSections.end()) {
            throw std::runtime_error("Cannot match original sprite frames to " + enemyKindName(kind) +
                                     context(group, program, frame));
        }
    }
    const std::uint32_t sectionIndex = matched->second;
    const std::vector<std::uint8_t>& section = sections[sectionIndex];

    const SpriteFrameRecord record = readSpriteFrameRecord(image, frame);
    // Both the sides and the product need checking: 2048 by 128 is exactly 262144 pixels and
    // passes, while 2048 by 2048 has valid sides but too many pixels.
    if (record.width < 1 || record.width > kSpriteSideLimit || record.height < 1 || record.height > kSpriteSideLimit ||
        record.pixelCount() > kSpritePixelLimit) {
        throw std::runtime_error("PS1 sprite dimensions exceed limits");
    }
    const auto size = static_cast<std::uint32_t>(record.pixelCount());
    std::vector<std::uint8_t> indices;
    try {
        const auto raw = rawGroups.find(groupKey);
        indices = raw != rawGroups.end() && raw->second ? rawFrame(section, record.dataOffset, size)
                                                        : decodeRleFrame(section, record.dataOffset, size);
    } catch (const std::exception& e) {
        throw std::runtime_error(e.what() + std::string(" kind=") + std::to_string(kind) +
                                 context(group, program, frame) + " section=" + std::to_string(sectionIndex));
    }

    const auto palette = bundlePalettes.find(bundleName);
    // A bundle without a palette chunk has no entry here, so its frames fail even though their
    // indices decoded.
    if (palette == bundlePalettes.end()) throw std::out_of_range("map::at:  key not found");
    SpriteImage sprite;
    sprite.width = record.width;
    sprite.height = record.height;
    sprite.x = record.x;
    sprite.y = record.y;
    sprite.pixels.resize(size);
    // Index 0 is transparent whatever colour the palette gives it. The other entries are opaque
    // ARGB and so never 0, and a byte index cannot leave the 256 entries.
    for (std::uint32_t i = 0; i < size; ++i) sprite.pixels[i] = indices[i] == 0 ? 0 : palette->second[indices[i]];

    ++decodedSpriteFrames;
    return spriteCache.emplace(frameKey, std::move(sprite)).first->second;
}

// Finds the frame through the enemy's current animation sequence and turns any exception from the
// lookup into a report and the empty sprite, so one broken frame does not stop the caller.
const SpriteImage& KelvarinEnemies::enemySprite(std::uint32_t enemy) {
    const EnemyRecord r(image, enemy);
    const std::uint32_t frame = r.animation().frameRecord();
    if (frame == 0) return emptySprite();
    std::uint32_t kind = r.kind();
    if (kind < 1 || kind > kLastBundleKind) return emptySprite();
    // The ceiling variants of DOG and WAR run on animation tables of their own.
    const std::uint32_t table = r.sequenceTable();
    // The replaced kind selects both the bundle and the cache keys, so it must be settled before
    // the lookup.
    if (table == EnemyComponentLayout::kDogCeilSequences) kind = static_cast<std::uint32_t>(EnemyKind::DogCeil);
    if (table == EnemyComponentLayout::kWarCeilSequences) kind = static_cast<std::uint32_t>(EnemyKind::WarCeil);
    const std::uint32_t entry = table + AnimationSequenceLayout::kSize * r.sequenceNumber();
    try {
        const std::uint32_t group = image.read32(entry + AnimationSequenceLayout::kFrameTable);
        const std::uint32_t program = image.read32(entry + AnimationSequenceLayout::kProgram);
        return matchSpriteFrame(kind, group, program, frame);
    } catch (const std::exception& e) {
        const std::string message = "sprite kind " + std::to_string(kind) + " frame " + std::to_string(frame) + ": " + e.what();
        // Uses the same key as the sprite cache, so a frame failing under two kinds is reported
        // for each.
        spriteFailureReports().report(dataRoot, kindKey(frame, kind), message);
        return emptySprite();
    }
}

const SpriteImage& KelvarinEnemies::overlaySprite(std::uint32_t slot) {
    static constexpr std::uint32_t kSlots[] = {EnemyComponentLayout::kGripOverlaySlot0,
                                               EnemyComponentLayout::kGripOverlaySlot1};
    // The slot test guards both array accesses below.
    if (slot > 1 || latchedLeaper == 0) return emptySprite();
    const AnimationStateView overlay(image, kSlots[slot]);
    const std::uint32_t frame = overlay.frameRecord();
    if (frame == 0) return emptySprite();
    // Here overlayFrames[slot] serves as the program address, which together with the frame table
    // sets how many records are matched. Exceptions are not caught as in enemySprite but reach the
    // caller.
    return matchSpriteFrame(static_cast<std::uint32_t>(EnemyKind::Leaper), overlay.frameTable(), overlayFrames[slot],
                            frame);
}

}  // namespace morvath
