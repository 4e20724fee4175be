// The closures the level load puts into the components' hook slots: each captures only the Scene
// and reaches the audio engine, the banner, the lights, the texture groups or another component.
//
// Slots filled, by component:
//   level-loading chain  innermost function        countUnhandledRoutine
//   KelvarinAudio        cueHook                   recordReplayCue
//   KelvarinEnemies      soundAtObjectHook         playSoundAtObject
//                        dropItemHook              dropEnemyItem
//                        cellTriggerHook           enterCellTrigger
//                        actionHook                runLevelAction
//                        emitterHook               updateObjectEmitter
//                        messageHook               showBanner
//                        explosionHook             addExplosion
//   LevelObjects         pickupHook                spawnPickupAtObject
//                        enemySpawnHook            spawnEnemyAtObject
//                        routineHook               runObjectRoutine
//                        textureHook               (KelvarinLogic's textureCommandHook)
//                        soundHook                 playObjectSound
//   KelvarinLogic        soundHook                 playLogicSound
//                        exitHook                  exitAllowed
//                        enemyCommandHook          advanceEnemyTrigger
//                        lightCommandHook          stepLightState
//                        textureCommandHook        advanceTextureGroup
//                        pickupCommandHook         advancePickupPlacement
//   KelvarinPickups      soundHook                 playPickupSound
#include "scene/scene.h"

#include "original/enemies/enemy_record.h"
#include "original/image/image_layout.h"

namespace morvath {

namespace {

constexpr std::uint32_t kBannerTicks = 90;
constexpr std::uint32_t kExplosionSound = 41;
// The cue list holds at most 4096 bytes between two clearings.
constexpr std::size_t kCueListBytes = 4096;
constexpr std::uint32_t kEnemyPoolFirst = original::layout::kEnemyPool;
constexpr std::uint32_t kEnemyPoolLast =
    original::layout::kEnemyPool + original::EnemyRecordLayout::kSize * original::EnemyRecordLayout::kPoolCount - 1;

}  // namespace

void Scene::playCentred(std::uint32_t sound) {
    if (audio) audio->playSound(sound, 1.0f, 0.0f);
}

void Scene::recordReplayCue(const KelvarinAudio::ReplayCue& cue) {
    if (!replayRecording || replayPlayingBack || menu.menuOpen) return;
    if (replayCues.size() * sizeof(KelvarinAudio::ReplayCue) > kCueListBytes - 1) return;
    replayCues.push_back(cue);
}

void Scene::playSoundAtObject(std::uint32_t sound, std::uint32_t object) {
    if (object < kEnemyPoolFirst || object > kEnemyPoolLast) {
        playCentred(sound);
        return;
    }
    const original::PlayerControlMemory mem = image();
    const float x = mem.readI16(object);
    const float z = mem.readI16(object + 4);
    if (audio) audio->playSoundAt(sound, x, z);
}

void Scene::spawnPickupAtObject(std::uint32_t object, std::uint32_t entry) {
    if (survival.isDirovRavoder()) return;
    pickups.spawnAtObject(object, entry);
}

void Scene::spawnEnemyAtObject(std::uint32_t object, std::uint32_t entry) {
    if (enemies) enemies->spawnAtObject(object, entry);
}

void Scene::runObjectRoutine(std::uint32_t object, std::uint32_t argument) {
    if (enemies) enemies->runGuardedRoutine(object, argument);
}

void Scene::playObjectSound(std::uint32_t sound) { playCentred(sound); }

bool Scene::exitAllowed() { return tryExitLevel(false); }

void Scene::playPickupSound(std::uint32_t sound) { playCentred(sound); }

void Scene::dropEnemyItem(std::uint32_t enemy) {
    if (survival.isDirovRavoder()) return;
    pickups.dropEnemyItem(enemy);
}

void Scene::advancePickupPlacement(std::uint32_t amount, std::uint32_t entry) {
    if (survival.isDirovRavoder()) return;
    pickups.advancePlacement(amount, entry);
}

void Scene::playLogicSound(std::uint32_t sound) { playCentred(sound); }

void Scene::advanceEnemyTrigger(std::uint32_t amount, std::uint32_t entry) {
    if (enemies) enemies->advanceTrigger(static_cast<std::int32_t>(amount), entry);
}

void Scene::advanceTextureGroup(std::uint32_t amount, std::uint32_t group) {
    if (group >= textureAnimationGroups.size()) return;
    TextureAnimationGroup& g = textureAnimationGroups[group];
    // The state is a byte: the sum wraps before it is capped at the limit.
    g.state = std::min<std::int32_t>(static_cast<std::int32_t>((static_cast<std::uint32_t>(g.state) + amount) & 0xFF),
                                     g.limit);
}

void Scene::enterCellTrigger(std::uint32_t entity) { logic.enterCellTrigger(image(), doors, entity); }

void Scene::runLevelAction(std::uint32_t action) { logic.runAction(image(), doors, action); }

void Scene::updateObjectEmitter(std::uint32_t object, std::uint32_t sound, float volume, float pan, bool on) {
    // No range test on the object: an address outside the image throws from the accessors.
    const original::PlayerControlMemory mem = image();
    const float x = mem.readI16(object);
    const float z = mem.readI16(object + 4);
    if (audio) audio->updateAmbientEmitter(object, sound, volume, pan, on, x, z, true);
}

void Scene::showBanner(const std::wstring& text) {
    banner.text = text;
    banner.countdown = kBannerTicks;
}

void Scene::addExplosion(int x, int y, int z) {
    levelObjects.explosions.push_back(ExplosionRecord{x, y, z, 0, 1, {0, 0, 0}});
    if (audio) audio->playSoundAt(kExplosionSound, static_cast<float>(x), static_cast<float>(z));
}

void Scene::stepLightState(std::uint32_t amount, std::uint32_t light) {
    levelLights.stepState(static_cast<std::uint8_t>(amount), light);
}

void Scene::installLevelHooks() {
    // The load's last batch of slots, in this order; the cue hook, the enemy sound hook and the
    // level objects' slots are filled at their own steps of the load.
    logic.exitHook = [this] { return exitAllowed(); };
    pickups.soundHook = [this](std::uint32_t sound) { playPickupSound(sound); };
    if (enemies) enemies->dropItemHook = [this](std::uint32_t enemy) { dropEnemyItem(enemy); };
    logic.pickupCommandHook = [this](std::uint32_t a, std::uint32_t b) { advancePickupPlacement(a, b); };
    logic.soundHook = [this](std::uint32_t sound) { playLogicSound(sound); };
    logic.enemyCommandHook = [this](std::uint32_t a, std::uint32_t b) { advanceEnemyTrigger(a, b); };
    logic.textureCommandHook = [this](std::uint32_t amount, std::uint32_t group) { advanceTextureGroup(amount, group); };
    if (enemies) {
        enemies->cellTriggerHook = [this](std::uint32_t entity) { enterCellTrigger(entity); };
        enemies->actionHook = [this](std::uint32_t action) { runLevelAction(action); };
        enemies->emitterHook = [this](std::uint32_t object, std::uint32_t sound, float volume, float pan, bool on) {
            updateObjectEmitter(object, sound, volume, pan, on);
        };
        enemies->messageHook = [this](const std::wstring& text) { showBanner(text); };
        enemies->explosionHook = [this](int x, int y, int z) { addExplosion(x, y, z); };
    }
    levelObjects.textureHook = logic.textureCommandHook;
    logic.lightCommandHook = [this](std::uint32_t a, std::uint32_t b) { stepLightState(a, b); };
}

}  // namespace morvath
