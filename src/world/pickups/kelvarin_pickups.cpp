/*
 * Runs the level's pickups on records held in the game image, and keeps the queue of messages for
 * items taken. load() clears and repopulates the pool; after that tick() runs the gear timers,
 * moves or settles the active pickups, lets the original update award and free them, and compares
 * the active list before and after to learn what was taken. Placements, enemy drops and objects
 * add records between ticks, each checking for a free record first. The message queue lives here
 * and is mirrored into the image's line records after changes, so both sides show the same state.
 */
#include "world/pickups/kelvarin_pickups.h"

#include <algorithm>
#include <bitset>
#include <array>
#include <stdexcept>

#include "original/enemies/enemy_movement.h"
#include "original/enemies/enemy_record.h"
#include "original/image/image_layout.h"
#include "original/level/level_grid.h"
#include "original/level/object_record.h"
#include "original/pickups/pickup_motion.h"
#include "original/pickups/pickup_pool.h"
#include "original/pickups/pickup_population.h"
#include "original/pickups/pickup_record.h"
#include "original/pickups/triggered_drop.h"
#include "original/pickups/pickup_update.h"
#include "original/player/carried_loot.h"
#include "original/runtime/hook_chain.h"
#include "original/runtime/random_state.h"
#include "original/runtime/routine_ids.h"
#include "original/runtime/task_record.h"

namespace morvath {

namespace {

using original::CarriedLoot;
using original::CarriedLootLayout;
using original::PickupPlacementView;
using original::PickupPoolLayout;
using original::PickupRecordLayout;
using original::PickupRecordView;
using original::PlayerControlMemory;
using original::PlayerControlResult;
namespace layout = original::layout;
namespace kind = original::pickup_kind;
using Lines = PickupMessageLineLayout;

// Added to a cell's corner position to put a pickup at the middle of the cell.
constexpr std::uint32_t kHalfCell = original::kCellSize / 2;
constexpr std::uint32_t kPoolBytes = PickupRecordLayout::kSize * PickupRecordLayout::kPoolCapacity;
constexpr std::uint32_t kPoolEnd = PickupPoolLayout::kPool + kPoolBytes;
constexpr std::uint16_t kSpinStep = 16;
// Angles wrap at 4096, so a step of 16 brings a pickup round once in 256 ticks.
constexpr std::uint16_t kAngleMask = 0xFFF;
constexpr std::int16_t kLaunchUpward = 64;
constexpr std::int16_t kLaunchBounce = 32;

// Indexed by pickup kind, so the order matters. Kind 5 has an empty name, and tick() queues no
// message for it.
const wchar_t* const kItemNames[] = {
    L"Pistol", L"Shotgun", L"Carbine", L"Flamethrower", L"Autogun", L"", L"Seismic charges", L"Battery",
    L"Night vision goggles", L"9mm ammunition clip", L"Shotgun cartridges", L"Carbine clip", L"Grenades",
    L"Flamethrower fuel", L"Autogun ammunition", L"Identity tag", L"Auto mapper", L"Hypo pack", L"Acid vest",
    L"Body suit", L"Medikit", L"DermPatch", L"Boots", L"Adrenaline", L"DermPatch", L"Shoulder lamp",
    L"Shotgun cartridges", L"9mm ammunition clip"};
constexpr std::uint32_t kKindCount = sizeof kItemNames / sizeof kItemNames[0];
static_assert(kKindCount == 28);

// The pickup routines' calls out while the component runs them: sounds go to the sound hook;
// the message, draw and non-campaign routines are ignored.
original::OriginalHook soundOnlyHandler(const std::function<void(std::uint32_t)>& soundHook) {
    // The hook is captured by reference, so the returned handler must not outlive the
    // std::function passed in. The test for an empty hook is needed because calling an empty
    // std::function throws.
    return [&soundHook](PlayerControlMemory&, std::uint32_t routine, std::uint32_t a0, std::uint32_t,
                        std::uint32_t) -> PlayerControlResult {
        if (routine == original::kRoutinePlaySound && soundHook) soundHook(a0);
        return 0;
    };
}

std::uint16_t placementCount(PlayerControlMemory mem) { return mem.read16(PickupPoolLayout::kPlacementCount); }
std::uint32_t freeHead(PlayerControlMemory mem) { return mem.read32(PickupPoolLayout::kFreeHead); }

// Counts a timer word down; true when it reached 0 now.
bool countDown(const CarriedLoot& loot, std::uint32_t field) {
    const std::uint16_t t = loot.word(field);
    // A timer already at 0 reports false, so the expiry is seen once, on the step from 1 to 0.
    if (t == 0) return false;
    loot.setWord(field, static_cast<std::uint16_t>(t - 1));
    return t == 1;
}

// Which way a thrown pickup flies on x and z for each eighth of a turn, from -z clockwise.
struct ThrowSigns {
    std::int8_t x, z;
};
constexpr std::array<ThrowSigns, 8> kThrowSigns = {
    {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}}};

// A launch speed of 16..31 in the sign's direction; no draw for a sign of 0.
std::int16_t launchSpeed(PlayerControlMemory mem, int sign) {
    if (sign == 0) return 0;
    // The low four bits of one draw are added to 16: with sign -1 and bits of 5 the speed is -21.
    return static_cast<std::int16_t>(sign * static_cast<int>(16 + (original::nextRandom(mem) & 15)));
}
// A jitter: -8..7.
std::int16_t launchJitter(PlayerControlMemory mem) {
    return static_cast<std::int16_t>(static_cast<std::int32_t>(original::nextRandom(mem) & 15) - 8);
}

}  // namespace

std::wstring pickupItemName(std::uint32_t kind) { return kind < kKindCount ? kItemNames[kind] : L"Item"; }

void KelvarinPickups::load(PlayerControlMemory mem) {
    memory = mem;
    takenCount = 0;
    lastTakenKind = 255;
    messages.clear();
    // Needs `memory` from above; it blanks the line records in the image to match the emptied
    // queue.
    syncMessageLines();

    mem.write32(PickupPoolLayout::kPoolBase, PickupPoolLayout::kPool);
    // Zeroes the whole pool before the reset below works on it, so no record keeps fields from an
    // earlier level.
    mem.fill(PickupPoolLayout::kPool, kPoolBytes, 0);
    mem.write32(kTask + original::TaskRecordLayout::kNext, 0);
    // Serves two of the routines the reset can call out to, by running their native versions.
    // Other routine numbers do nothing and return 0.
    const original::OriginalHook population = [](PlayerControlMemory& m, std::uint32_t routine, std::uint32_t a0,
                                                 std::uint32_t a1, std::uint32_t) -> PlayerControlResult {
        if (routine == original::kRoutineResetPickupPlacement) original::resetPickupPlacement(m);
        if (routine == original::kRoutinePopulateLevelPickups) {
            original::populateLevelPickups(m, a0, static_cast<std::uint16_t>(a1));
        }
        return 0;
    };
    original::resetPickupPool(mem, population);
}

std::wstring KelvarinPickups::tick(int x, int y, int z) {
    const PlayerControlMemory mem = memory;
    // Stored before the original routines run, so they work with this tick's position. The casts
    // keep the low 16 bits, which preserves negative coordinates in a signed word.
    mem.write16(layout::kPlayerPosition, static_cast<std::uint16_t>(x));
    mem.write16(layout::kPlayerPosition + 2, static_cast<std::uint16_t>(y));
    mem.write16(layout::kPlayerPosition + 4, static_cast<std::uint16_t>(z));

    const CarriedLoot loot(mem);
    // These two results are ignored because no flag is cleared here when the timers end; the lamp
    // and goggles below also switch off a flag and play a sound.
    countDown(loot, CarriedLootLayout::kHypoTimer);
    countDown(loot, CarriedLootLayout::kBootsTimer);
    if (countDown(loot, CarriedLootLayout::kShoulderLampTimer)) {
        loot.setFlags(loot.flags() & ~CarriedLootLayout::kShoulderLampOn);
        if (soundHook) soundHook(kGearOffSound);
    }
    if (countDown(loot, CarriedLootLayout::kNightVisionTimer)) {
        loot.setFlags(loot.flags() & ~CarriedLootLayout::kNightVisionOn);
        if (soundHook) soundHook(kGearOffSound);
    }

    // `before` is another name for the member tickBefore, filled on the next line. It must stay
    // unchanged until the comparison at the end of the tick, which is why the second listing goes
    // to tickAfter.
    const std::vector<std::uint32_t>& before = tickBefore;
    activePickups(tickBefore);
    // With no active pickups there is nothing to move or award, but the message on show still has
    // to age.
    if (before.empty()) return currentMessage();

    // Resting pickups sit on the floor of the grid as it is now; moving ones take a step.
    const original::OriginalHook handler = soundOnlyHandler(soundHook);
    original::copyLevelGrid(mem, tickGrid);
    const original::LevelGrid grid = tickGrid.grid();
    const original::ImageGrid origin(mem);
    for (const std::uint32_t address : before) {
        const PickupRecordView r(mem, address);
        if (r.velocityX() != 0 || r.velocityY() != 0 || r.velocityZ() != 0) {
            original::movePickup(mem, address, handler);
        } else {
            // The height is worked out afresh each tick, so a resting pickup follows a floor that
            // rises or sinks.
            r.setY(static_cast<std::int16_t>(grid.floorHeight(origin.gridX(r.x()), origin.gridZ(r.z())) +
                                             original::pickupKindHeight(mem, r.kind())));
        }
        r.setAngle(1, static_cast<std::uint16_t>((r.angle(1) + kSpinStep) & kAngleMask));
    }

    // With the render gate at 0 the update neither moves the pickups again nor draws them: it
    // tests, awards and frees them.
    const std::uint8_t gate = mem.read8(layout::kRenderGate);
    mem.write8(layout::kRenderGate, 0);
    try {
        original::updatePickups(mem, kTask, handler);
    } catch (...) {
        // Without this an exception from the update would leave the render gate at 0 in the image.
        mem.write8(layout::kRenderGate, gate);
        throw;
    }
    mem.write8(layout::kRenderGate, gate);

    const std::vector<std::uint32_t>& after = tickAfter;
    // The update does not report what it awarded, so an address listed before it and missing now
    // counts as taken.
    activePickups(tickAfter);
    for (const std::uint32_t address : before) {
        if (std::find(after.begin(), after.end(), address) != after.end()) continue;
        const PickupRecordView r(mem, address);  // freed, but its fields are still there
        const std::uint8_t taken = r.kind();
        lastTakenKind = taken;
        lastTakenX = r.x();
        lastTakenZ = r.z();
        ++takenCount;
        if (taken == kind::kNightVisionGoggles) {
            // A second pair taken while the first still runs sets the timer back to kGearTicks
            // rather than adding to it. The countdown at the top of tick() clears the flag again
            // when the timer ends.
            loot.setWord(CarriedLootLayout::kNightVisionTimer, kGearTicks);
            loot.setFlags(loot.flags() | CarriedLootLayout::kNightVisionOn);
        } else if (taken == kind::kShoulderLamp) {
            loot.setWord(CarriedLootLayout::kShoulderLampTimer, kGearTicks);
            loot.setFlags(loot.flags() | CarriedLootLayout::kShoulderLampOn);
        }
        std::wstring text = pickupItemName(taken);
        // When the queue is full the message is dropped, but the item has already been counted and
        // recorded as last taken.
        if (!text.empty() && messages.size() < kMaxMessages) {
            // The length is read before the text is moved into the queue, since the moved-from
            // string no longer has a dependable size. "Shotgun" gets a hold of 7.
            const auto hold = static_cast<std::uint32_t>(text.size());
            messages.push_back({std::move(text), hold, 0});
        }
    }
    return currentMessage();
}

std::wstring KelvarinPickups::currentMessage() {
    // Ages the front message alone; those behind it wait with their age unchanged. A message of
    // hold 7 with age 0 is returned for 7 + kMessageLinger - 1 calls. On the call where it expires
    // it is removed and the loop goes straight on to the next one, so there is no blank tick
    // between messages.
    while (!messages.empty()) {
        PickupMessage& front = messages.front();
        ++front.age;
        if (front.age < front.hold + kMessageLinger) {
            syncMessageLines();
            return front.text;
        }
        messages.erase(messages.begin());
    }
    syncMessageLines();
    return {};
}

void KelvarinPickups::syncMessageLines() {
    // Before load() there is no image to write to, so the queue stays on this side.
    if (memory.data == nullptr) return;
    // Goes over all the line slots, not just the used ones, so a line whose message has gone is
    // reset to zero hold, age and text id. Text ids follow the slot, in steps of 4, not the item.
    for (std::uint32_t i = 0; i < kMaxMessages; ++i) {
        const std::uint32_t line = Lines::kLines + Lines::kLineSize * i;
        const bool used = i < messages.size();
        memory.write16(line + Lines::kX, Lines::kLineX);
        memory.write16(line + Lines::kY, Lines::kLineY);
        memory.write16(line + Lines::kHold, used ? static_cast<std::uint16_t>(messages[i].hold) : 0);
        memory.write16(line + Lines::kAge, used ? static_cast<std::uint16_t>(messages[i].age) : 0);
        memory.write32(line + Lines::kTextId, used ? Lines::kFirstTextId + 4 * i : 0);
    }
    memory.write32(Lines::kFirstLine, messages.empty() ? 0 : Lines::kLines);
    memory.write16(Lines::kLineCount, static_cast<std::uint16_t>(messages.size()));
}

void KelvarinPickups::reset() {
    messages.clear();
    syncMessageLines();
    // Both list heads are cleared before the loop, so records are released into empty lists
    // instead of being joined to old links. The taken count and the last taken item are left as
    // they were.
    memory.write32(PickupPoolLayout::kActiveHead, 0);
    memory.write32(PickupPoolLayout::kFreeHead, 0);
    for (std::uint32_t i = 0; i < PickupRecordLayout::kPoolCapacity; ++i) {
        original::freePickupRecord(memory, PickupPoolLayout::kPool + PickupRecordLayout::kSize * i);
    }
}

std::vector<std::uint32_t> KelvarinPickups::activePickups() const {
    std::vector<std::uint32_t> list;
    activePickups(list);
    return list;
}

void KelvarinPickups::activePickups(std::vector<std::uint32_t>& list) const {
    list.clear();
    std::bitset<PickupRecordLayout::kPoolCapacity> listed;  // by pool index: a record seen twice is a cycle
    std::uint32_t r = memory.read32(PickupPoolLayout::kActiveHead);
    // Follows the links in the image from the active head, newest state each call. A link outside
    // the pool, or one that does not fall on a record start, throws, as does a repeated record,
    // which would otherwise loop for ever.
    for (; r != 0; r = PickupRecordView(memory, r).next()) {
        const bool inPool = r >= PickupPoolLayout::kPool && r < kPoolEnd &&
                            (r - PickupPoolLayout::kPool) % PickupRecordLayout::kSize == 0;
        const std::uint32_t index = (r - PickupPoolLayout::kPool) / PickupRecordLayout::kSize;
        // The order of the two tests matters: for an address outside the pool `index` can be out
        // of range, and bitset::test would throw its own error.
        if (!inPool || listed.test(index)) throw std::runtime_error("Invalid active pickup list");
        listed.set(index);
        list.push_back(r);
    }
}

// The callers check that a free record exists and, for placeItem(), that the cell lies inside the
// grid; nothing is checked here.
void KelvarinPickups::placeRecord(std::uint8_t itemKind, std::uint8_t a, std::uint8_t b, std::uint32_t column,
                                  std::uint32_t row) {
    const PlayerControlMemory mem = memory;
    const original::ImageGrid grid(mem);
    const std::uint32_t record = original::takeFreePickupRecord(mem);
    // Clears what the record's last use left behind, including its speeds, so the new pickup
    // starts at rest. This has to come before the fields are set and the record is linked.
    mem.fill(record, PickupRecordLayout::kSize, 0);
    const PickupRecordView r(mem, record);
    r.setKind(itemKind);
    r.setAmountA(a);
    r.setAmountB(b);
    // Grid columns become world positions by subtracting the grid origin: column 0 gives kHalfCell
    // - originX.
    r.setX(static_cast<std::int16_t>(column * original::kCellSize + kHalfCell - grid.originX));
    r.setZ(static_cast<std::int16_t>(row * original::kCellSize + kHalfCell - grid.originZ));
    const std::uint32_t cell = grid.cellAddress(column, row);
    r.setY(static_cast<std::int16_t>(original::readGridCell(mem, cell).floorHeight() +
                                     original::pickupKindHeight(mem, itemKind)));
    r.setCell(cell);
    r.setGraphic(original::pickupKindGraphic(mem, itemKind));
    // Linked last, once the fields are filled in.
    original::linkActivePickup(mem, record);
}

void KelvarinPickups::advancePlacement(std::uint32_t amount, std::uint32_t entry) {
    const PlayerControlMemory mem = memory;
    if (entry >= placementCount(mem)) return;
    const PickupPlacementView e = PickupPlacementView::entry(mem, mem.read32(PickupPoolLayout::kPlacementTable), entry);
    const auto counted = static_cast<std::uint8_t>(e.counter() + amount);
    // The counter stops at the entry's limit, and reaching it places the item: with limit 3, a
    // counter of 2 and an amount of 1 places it. At the limit, a further step of 1 places another
    // one. If no record is free, the counter still advances but nothing appears.
    e.setCounter(std::min(e.limit(), counted));
    if (e.counter() != e.limit() || freeHead(mem) == 0) return;
    placeRecord(kind::placedKind(e.kind()), e.amountA(), e.amountB(), e.column(), e.row());
}

void KelvarinPickups::placeItem(std::uint32_t itemKind, int a, int b, std::uint32_t column, std::uint32_t row) {
    const original::ImageGrid grid(memory);
    // Rejects unknown kinds, a full pool and cells outside the grid without an error. The kind
    // test also ensures that the cast to 8 bits below loses nothing.
    if (itemKind >= kKindCount || freeHead(memory) == 0 || column >= grid.width || row >= grid.height) return;
    placeRecord(static_cast<std::uint8_t>(itemKind), static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b), column,
                row);
}

void KelvarinPickups::dropEnemyItem(std::uint32_t enemy) {
    const original::EnemyRecord e(memory, enemy);
    // An enemy whose drop entry lies beyond the placement table drops nothing.
    if (e.dropEntry() >= placementCount(memory) || freeHead(memory) == 0) return;
    original::dropTriggeredPickup(memory, enemy);
}

void KelvarinPickups::spawnAtObject(std::uint32_t object, std::uint32_t entry) {
    const PlayerControlMemory mem = memory;
    if (entry >= placementCount(mem) || freeHead(mem) == 0) return;
    // advancePlacement() does not say whether it placed anything, so the list length is compared
    // before and after. An unchanged length means the entry's limit is not reached yet, and the
    // object throws nothing.
    const std::size_t before = activePickups().size();
    advancePlacement(1, entry);
    const std::vector<std::uint32_t> after = activePickups();
    if (after.size() == before) return;

    const original::ObjectRecordView o(mem, object);
    // Takes the front of the list as the new pickup, which relies on linkActivePickup() inserting
    // at the head.
    const PickupRecordView r(mem, after.front());
    // Replaces the position from the placement entry with the object's own, cell and floor height
    // included, so the three stay consistent.
    r.setX(o.x());
    r.setZ(o.z());
    r.setCell(o.cell());
    r.setY(static_cast<std::int16_t>(original::readGridCell(mem, o.cell()).floorHeight() +
                                     original::pickupKindHeight(mem, r.kind())));

    // Thrown the way the object faces; the x speed is drawn before the z speed.
    const std::uint16_t direction = o.direction();
    // A direction of 8 or more gets no signs and so no launch speed; the jitter below is then its
    // whole sideways speed.
    const ThrowSigns signs = direction < kThrowSigns.size() ? kThrowSigns[direction] : ThrowSigns{0, 0};
    const std::int16_t bx = launchSpeed(mem, signs.x);
    const std::int16_t bz = launchSpeed(mem, signs.z);
    // The jitters are drawn after both speeds, x first. Draws advance the random state in the
    // image, so reordering these statements would change the results. A speed of 21 with a jitter
    // of -8 leaves 13.
    r.setVelocityX(static_cast<std::int16_t>(bx + launchJitter(mem)));
    r.setVelocityZ(static_cast<std::int16_t>(bz + launchJitter(mem)));
    r.setVelocityY(kLaunchUpward);
    r.setBounce(kLaunchBounce);
}

void KelvarinPickups::restoreMessages(const std::vector<PickupMessage>& list) {
    // Checked before the assignment, so a bad list throws and the current queue stays.
    checkMessages(list);
    messages = list;
    syncMessageLines();
}

void KelvarinPickups::checkMessages(const std::vector<PickupMessage>& list) {
    // The same cap as in tick(); syncMessageLines() has just this many slots to write.
    if (list.size() > kMaxMessages) throw std::runtime_error("Invalid co-op pickup messages");
    for (const PickupMessage& m : list) {
        // The hold is checked against the length before the age against the hold, so the sum
        // cannot wrap.
        if (m.text.size() > kMaxMessageLength || m.hold != m.text.size() || m.age > m.hold + kMessageLinger) {
            throw std::runtime_error("Invalid co-op pickup message age");
        }
    }
}

}  // namespace morvath
