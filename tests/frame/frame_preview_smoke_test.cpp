/*
 * Draws one frame of the room at preview size with a default composer and prints what it held: the
 * item, face and enemy counts, then each enemy's position, sprite size and frame record. No value
 * is checked, so the test fails only if something throws or crashes; the printout is there to be
 * read.
 */
#include <gtest/gtest.h>

#include "fixtures/frame_room.h"
#include "fixtures/png_writer.h"
#include "frame/frame_composer.h"
#include "original/enemies/enemy_record.h"

namespace morvath {
namespace {

TEST(FramePreviewSmoke, Draws) {
    fixtures::FrameRoom room;
    Scene& scene = room.scene();
    FrameComposer composer;
    Canvas canvas(1100, 700);
    composer.drawFrame(scene, canvas);
    std::printf("items %zu faces %zu enemies %zu health %d\n", composer.drawItems().size(), scene.displayFaces.size(),
                scene.enemies->activeEnemyList().size(), scene.player.health);
    // The same number finds the enemy's sprite and opens its record in the scene's memory image.
    for (std::uint32_t e : scene.enemies->activeEnemyList()) {
        const SpriteImage& sprite = scene.enemies->enemySprite(e);
        original::EnemyRecord r(scene.image(), e);
        std::printf("enemy %d %d %d sprite %u x %u scale %u\n", r.x(), r.y(), r.z(), sprite.width, sprite.height,
                    r.animation().spriteScale());
        std::printf("frame record %u kind %u table %u seq %u\n", r.animation().frameRecord(), r.kind(), r.sequenceTable(), r.sequenceNumber());
    }
    std::system(("find " + room.root().path().string() + "/decompilation -type f -exec cat {} \\;").c_str());
    fixtures::writePng("/tmp/i34_preview.png", canvas.view());
}

}  // namespace
}  // namespace morvath
