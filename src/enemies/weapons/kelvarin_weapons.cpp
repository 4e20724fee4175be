/*
 * Keeps the selected weapon's ammunition, reload countdown and on-screen animation in step.
 * Ammunition, ownership and the animation object live in the image, while rounds is a copy that
 * has to be refreshed from there. Each tick moves the tracker, the reload and then the animation,
 * which drops back to idle, where an empty weapon starts its own reload. setAnimation picks the
 * frame group from which currentFrameImage decodes and caches sprites, so a weapon change must
 * replace chunks, palette and both caches together. loadPanelGraphics has to run first, since it
 * sets the image and data root the rest uses.
 */
#include "enemies/weapons/kelvarin_weapons.h"

#include <stdexcept>

#include "enemies/weapons/weapon_bundle.h"
#include "enemies/weapons/weapon_table.h"
#include "original/animation/animation_state.h"
#include "original/pickups/pickup_award.h"

namespace morvath {

namespace {

using original::AnimationSequenceLayout;
using original::AnimationStateView;
using L = WeaponComponentLayout;

const WeaponInfo& info(std::uint32_t weapon) { return kWeaponTable.at(weapon); }

// A zero magazine marks a weapon that does not reload and reports no spare clips.
bool reloads(std::uint32_t weapon) { return info(weapon).magazine != 0; }

}  // namespace

void KelvarinWeapons::loadPanelGraphics(original::PlayerControlMemory view, const std::filesystem::path& root,
                                        bool alternative) {
    loadPanelTextures(root, alternative);
    loadTrackerFrames(root, alternative);

    // The weapon part: every file is read before the image and the state change.
    auto chunks = WeaponBundle::read(root, info(kPistol).bundle);
    auto palette = morvath::weaponPalette(chunks);

    image = view;
    dataRoot = root;
    soundQueue.clear();
    flameLoop = 0;
    weapon = kPistol;
    animationTable = info(kPistol).animationTable;
    trackerStep = 0;
    tickCount = 0;
    trackerPause = 0;
    trackerDelay = 0;
    trackerSweepPending = 0;
    weaponChunks = std::move(chunks);
    weaponPalette = std::move(palette);
    groupChunks.clear();

    image.write8(L::kOwnership, 0);
    for (std::uint32_t w = L::kFirstClearedWord; w <= L::kLastClearedWord; w += 2) image.write16(w, 0);
    original::resetWeaponSlots(image);
    image.write16(L::kSelectedWeapon, 0);
    image.write16(L::kWeaponSelectState, 0);
    original::givePickup(image, kPistolPickup, kStartRounds, kStartClips);

    rounds = roundsWord();
    reloadTicks = 0;
    // Sprites are keyed by frame address, so those from an earlier image or bundle must go before
    // the first frame is decoded.
    frameCache.clear();
    setAnimation(kWeaponIdle);
    currentFrameImage();
}

std::uint16_t KelvarinWeapons::roundsWord() const { return image.read16(info(weapon).roundsWord); }

std::uint16_t KelvarinWeapons::clipsWord() const {
    const std::uint32_t word = info(weapon).clipsWord;
    return word == 0 ? 0 : image.read16(word);
}

void KelvarinWeapons::collectAnimationSound() {
    const AnimationStateView animation(image, L::kAnimationObject);
    if (animation.hasFlag(original::kAnimationEvent)) soundQueue.push_back(animation.eventArgument());
}

// One step of the animation object. Its event flag is cleared only when the program advances, so
// the sound is collected only on a step at which the timer ran out.
void KelvarinWeapons::stepAnimationObject(bool collect) {
    const AnimationStateView animation(image, L::kAnimationObject);
    const bool advances = animation.timer() == 1;
    original::stepAnimation(image, L::kAnimationObject);
    if (collect && advances) collectAnimationSound();
}

bool KelvarinWeapons::animationEnded() const {
    const AnimationStateView animation(image, L::kAnimationObject);
    return animation.hasFlag(original::kAnimationStopped | original::kAnimationStoppedOther);
}

// Starts an animation from its beginning, even if it is already the current one. The state indexes
// the weapon's table without a range check, so callers must pass one the table has.
void KelvarinWeapons::setAnimation(std::uint32_t state) {
    animationState = state;
    const std::uint32_t entry = animationTable + state * AnimationSequenceLayout::kSize;
    frameGroup = image.read32(entry + AnimationSequenceLayout::kFrameTable);
    animationProgram = image.read32(entry + AnimationSequenceLayout::kProgram);

    const AnimationStateView animation(image, L::kAnimationObject);
    animation.setFrameTable(frameGroup);
    animation.setProgramCounter(animationProgram + 2);
    animation.setLoopStart(animationProgram + 4);
    // Makes the step below advance at once, so the sound can be collected without a timer test.
    animation.setTimer(1);
    animation.setFrameDuration(image.read16(animationProgram));
    // Drops the stop flags of the previous animation, which animationEnded could otherwise still
    // see.
    animation.setFlags(0);
    animation.setLoopCounter(0);

    original::stepAnimation(image, L::kAnimationObject);
    collectAnimationSound();
}

// A cached sprite is returned by reference into frameCache and holds until the cache is cleared,
// as selectWeapon does. Sprites are looked up by frame address and chunk names by frame group, so
// the chunk search is not repeated for further frames of a group.
const SpriteImage& KelvarinWeapons::currentFrameImage() {
    const std::uint32_t frame = AnimationStateView(image, L::kAnimationObject).frameRecord();
    if (frame == 0) return emptySprite();
    if (const auto cached = frameCache.find(frame); cached != frameCache.end()) return cached->second;

    const SpriteFrameRecord record = readSpriteFrameRecord(image, frame);
    checkWeaponFrameSize(record);

    auto chunk = groupChunks.find(frameGroup);
    if (chunk == groupChunks.end()) {
        const auto group = WeaponFrameGroup::read(image, frameGroup, animationProgram);
        chunk = groupChunks.emplace(frameGroup, findWeaponFrameChunk(weaponChunks, group)).first;
    }
    auto sprite = decodeWeaponFrame(weaponChunks.at(chunk->second), record, weaponPalette);
    return frameCache.insert_or_assign(frame, std::move(sprite)).first->second;
}

void KelvarinWeapons::tick(bool fast) {
    advanceTracker();

    if (reloadTicks != 0) {
        --reloadTicks;
        // A reload pays out only when its countdown ends: one clip goes and the rounds word is set
        // to a full magazine, so rounds still in the old one are lost. A pistol without clips gets
        // a single round instead.
        if (reloadTicks == 0 && reloads(weapon)) {
            const std::uint16_t clips = clipsWord();
            if (clips != 0) {
                image.write16(info(weapon).clipsWord, static_cast<std::uint16_t>(clips - 1));
                image.write16(info(weapon).roundsWord, static_cast<std::uint16_t>(info(weapon).magazine));
            } else if (weapon == kPistol) {
                image.write16(info(weapon).roundsWord, 1);
            }
        }
    }
    // Read after the reload has paid out, so the empty test at the end does not start another one.
    rounds = roundsWord();

    stepAnimationObject(true);
    // An unfinished idle animation falls through, so the empty test below runs on each idle tick.
    // Any other unfinished animation ends the tick here, after a second step if it is firing fast.
    if (!animationEnded()) {
        if (animationState == kWeaponFiring && fast) {
            stepAnimationObject(true);
            if (!animationEnded()) return;
        } else if (animationState != kWeaponIdle) {
            return;
        }
    }
    if (animationState != kWeaponIdle) setAnimation(kWeaponIdle);
    if (rounds == 0 && reloadTicks == 0) startReload();
}

std::uint16_t KelvarinWeapons::refreshRounds() {
    rounds = roundsWord();
    return static_cast<std::uint16_t>(rounds);
}

void KelvarinWeapons::startReload() {
    if (reloadTicks != 0 || !reloads(weapon) || rounds >= info(weapon).magazine) return;
    // An empty pistol may reload without clips; tick gives it one round when the countdown ends.
    const bool emptyPistol = weapon == kPistol && rounds == 0;
    if (clipsWord() == 0 && !emptyPistol) return;
    reloadTicks = kReloadTicks;
    setAnimation(kWeaponReloading);
    if (weapon != kAutogun) soundQueue.push_back(info(weapon).sound);
}

// With spend, a shot needs a round, no running reload and the idle animation, the last waived for
// the flamethrower. Without it nothing is tested or deducted: rounds is read again and the firing
// animation follows.
void KelvarinWeapons::consumeRound(bool spend) {
    if (spend) {
        if (rounds == 0 || reloadTicks != 0 || (animationState != kWeaponIdle && weapon != kFlamethrower)) return;
        --rounds;
        image.write16(info(weapon).roundsWord, static_cast<std::uint16_t>(rounds));
    } else {
        rounds = roundsWord();
    }
    if (weapon == kFlamethrower) {
        flameLoop = 1;
        // A flame already burning keeps its animation; restarting it with each round would throw
        // it back to its beginning.
        if (animationState == kWeaponFiring) return;
    }
    setAnimation(kWeaponFiring);
}

std::uint32_t KelvarinWeapons::spareClips() const { return reloads(weapon) ? clipsWord() : 0; }

std::int32_t KelvarinWeapons::reloadSound() const { return static_cast<std::int32_t>(info(weapon).sound); }

bool KelvarinWeapons::ownsWeapon(std::uint32_t w) const {
    if (w >= kWeaponCount) return false;
    return (image.read8(L::kOwnership) & info(w).ownershipBit) != 0;
}

const std::wstring& KelvarinWeapons::weaponName() const {
    static const std::array<std::wstring, kWeaponCount> names = {
        kWeaponTable[0].name, kWeaponTable[1].name, kWeaponTable[2].name, kWeaponTable[3].name, kWeaponTable[4].name};
    return names.at(weapon);
}

void KelvarinWeapons::resetAnimation() {
    // Does nothing unless the flame loop is on, so it can be called whichever weapon is selected.
    if (flameLoop != 1) return;
    flameLoop = 0;
    setAnimation(kWeaponIdle);
    soundQueue.push_back(kFlameStopSound);
}

bool KelvarinWeapons::selectWeapon(std::uint32_t w) {
    if (w >= kWeaponCount) return false;
    const std::uint8_t owned = image.read8(L::kOwnership);
    if ((owned & info(w).ownershipBit) == 0 || w == weapon) return false;

    // Read into temporaries first: a bundle that cannot be read leaves the previous weapon whole,
    // its chunks and its selection together.
    auto chunks = WeaponBundle::read(dataRoot, info(w).bundle);
    auto palette = morvath::weaponPalette(chunks);

    soundQueue.clear();
    // Runs after the queue is cleared, so the flame's stop sound survives, and before
    // animationTable changes, so idle is still looked up in the old weapon's table.
    resetAnimation();

    weapon = w;
    animationTable = info(w).animationTable;
    image.write16(L::kSelectedWeapon, static_cast<std::uint16_t>(w));
    // Abandons a running reload at no cost, since the clip is taken only when the countdown ends.
    reloadTicks = 0;
    weaponChunks = std::move(chunks);
    weaponPalette = std::move(palette);
    groupChunks.clear();
    frameCache.clear();

    rounds = roundsWord();
    setAnimation(kWeaponIdle);
    soundQueue.push_back(info(w).sound);
    currentFrameImage();
    return true;
}

bool KelvarinWeapons::cycleWeapon(std::int32_t direction) {
    const auto count = static_cast<std::int32_t>(kWeaponCount);
    for (std::int32_t step = 1; step < count; ++step) {
        // The second remainder keeps the index from going negative when stepping back: with five
        // weapons, one step back from 0 gives -1, then 4.
        const std::int32_t candidate = ((static_cast<std::int32_t>(weapon) + step * direction) % count + count) % count;
        if (ownsWeapon(static_cast<std::uint32_t>(candidate))) return selectWeapon(static_cast<std::uint32_t>(candidate));
    }
    return false;
}

CoopWeaponHudState KelvarinWeapons::coopHudState() const {
    CoopWeaponHudState h;
    h.weapon = weapon;
    h.animationState = animationState;
    h.frameGroup = frameGroup;
    h.animationProgram = animationProgram;
    h.rounds = rounds;
    h.reloadTicks = reloadTicks;
    h.trackerStep = trackerStep;
    h.tickCount = tickCount;
    h.trackerPause = trackerPause;
    h.trackerDelay = trackerDelay;
    h.flameLoop = flameLoop;
    return h;
}

void KelvarinWeapons::checkCoopHudState(const CoopWeaponHudState& h, original::PlayerControlMemory mappedImage) const {
    // Must come first: it bounds the weapon number that indexes the table below.
    h.validate();
    const WeaponInfo& sent = info(h.weapon);
    if (h.rounds > sent.roundsCap || h.trackerPause > kTrackerRest || h.trackerDelay > kTrackerStepDelay ||
        h.flameLoop > 1 || (h.flameLoop != 0 && h.weapon != kFlamethrower)) {
        throw std::runtime_error("Invalid co-op HUD state");
    }
    if ((mappedImage.read8(L::kOwnership) & sent.ownershipBit) == 0) {
        throw std::runtime_error("Co-op HUD state names a weapon this player does not own");
    }
    // The frame group and the program are image addresses that frames are decoded from: only the
    // pair of the state's own entry in the weapon's table is taken.
    const std::uint32_t entry = sent.animationTable + h.animationState * AnimationSequenceLayout::kSize;
    // The state is compared first, so an entry past the weapon's own states is not read; validate
    // applies the same limit of 3 to all weapons.
    if (h.animationState >= sent.animationStates ||
        mappedImage.read32(entry + AnimationSequenceLayout::kFrameTable) != h.frameGroup ||
        mappedImage.read32(entry + AnimationSequenceLayout::kProgram) != h.animationProgram) {
        throw std::runtime_error("Co-op HUD animation is not in the weapon's tables");
    }
}

void KelvarinWeapons::applyCoopHudState(const CoopWeaponHudState& h) {
    // Everything is checked before anything changes; the host is a peer, not a part of this program.
    checkCoopHudState(h, image);

    // Has to come before the copies below, because it sets rounds, reload and animation to the new
    // weapon's starting values.
    if (h.weapon != weapon) selectWeapon(h.weapon);
    weapon = h.weapon;
    animationState = h.animationState;
    frameGroup = h.frameGroup;
    animationProgram = h.animationProgram;
    rounds = h.rounds;
    reloadTicks = h.reloadTicks;
    trackerStep = h.trackerStep;
    tickCount = h.tickCount;
    trackerPause = h.trackerPause;
    trackerDelay = h.trackerDelay;
    flameLoop = h.flameLoop;
    // Also drops the sounds selectWeapon may have just queued.
    soundQueue.clear();
}

}  // namespace morvath
